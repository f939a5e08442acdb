// Resizing and fitting columns, moving a column with its delayed preview and gliding drop
// line, and moving a row; checked in the store afterwards.
#include "GridPointerFixture.h"

#include "Model/Workbook.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz::testing {
namespace {

using DragState = GridDragState;

class GridMovesTest : public GridPointerFixture {
protected:
    double storedWidth(qint64 column)
    {
        return store->workbook().activeSheet().activeView().columnWidths.value(column, 0);
    }
    QList<qint64> shownColumns() { return store->visibleGrid().visibleGridCache().grid.columns; }
};

TEST_F(GridMovesTest, AResizeShowsItsWidthLiveAndStoresItInTheViewOnlyAtTheRelease)
{
    showProject(10);
    const QPointF edge = headerEdge(1);
    const auto at = [&edge](double dx) { return edge + QPointF(dx, 0); };
    press(at(4));
    dragTo(at(54));
    EXPECT_EQ(grid().snapshotCache().liveColumnWidthOverrides().value(name), 222);
    EXPECT_EQ(grid().renderSnapshot().columnWidths.at(0), 222);
    EXPECT_EQ(storedWidth(name), 0);
    // Below the least width the column stops at 56.
    dragTo(QPointF(10, edge.y()));
    EXPECT_EQ(grid().snapshotCache().liveColumnWidthOverrides().value(name), 56);
    dragTo(at(30));
    release(at(30));
    EXPECT_EQ(storedWidth(name), 198);
    EXPECT_TRUE(grid().snapshotCache().liveColumnWidthOverrides().isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Resized column in this view"));
    EXPECT_EQ(store->workbook().activeSheet().columnWidths().value(name, 0), 0);

    // Beyond the greatest manual width the column stops at 640; the edge is grabbed 5 points
    // away, not 6.
    const QPointF second = headerEdge(2);
    press(second - QPointF(5, 0));
    dragTo(second + QPointF(900, 0));
    release(second + QPointF(900, 0));
    EXPECT_EQ(storedWidth(amount), 640);
    const double before = store->views().columnWidth(due);
    const QPointF third = headerEdge(3);
    press(third + QPointF(6, 0));
    dragTo(third + QPointF(60, 0));
    release(third + QPointF(60, 0));
    EXPECT_EQ(store->views().columnWidth(due), before);
}

TEST_F(GridMovesTest, ADoubleClickOnAnEdgeFitsTheColumnToItsTextsButNeverNarrowsIt)
{
    showProject(10);
    doubleClick(headerEdge(notes));
    EXPECT_GT(storedWidth(notes), 172);
    EXPECT_LE(storedWidth(notes), 420);
    EXPECT_EQ(store->statusText(), QStringLiteral("Resized column in this view"));

    doubleClick(headerEdge(done));
    EXPECT_EQ(store->statusText(), QStringLiteral("Done already fits"));
    EXPECT_EQ(storedWidth(done), 0);
}

TEST_F(GridMovesTest, AFitMeasuresEveryRecordOfTheTableNotOnlyTheLoadedRows)
{
    // The longest name is the last record's, far below the rows the grid has loaded.
    SpreadsheetSheet table = makeTable(QStringLiteral("Items"), 3200);
    table.mutableCells().insert(CellAddress(3201, name),
        Cell::fromRawValue(QStringLiteral("Item whose name is much longer than every other name")));
    openProject(repository->createProject(Workbook(1, QStringLiteral("Long"), { table }, 0, {}, {})));
    showGrid();
    const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
    ASSERT_TRUE(window && !window->rows.isEmpty());
    ASSERT_LT(window->rows.size(), 3200);

    doubleClick(headerEdge(name));
    EXPECT_EQ(store->statusText(), QStringLiteral("Resized column in this view"));
    EXPECT_GT(storedWidth(name), 172);
}

TEST_F(GridMovesTest, AColumnDraggedAndReleasedBeforeItsPreviewShowsMovesAllTheSame)
{
    showProject(10);
    press(headerCentre(1));
    dragTo(headerCentre(3));
    const auto* moving = grid().pointerDrag().state()->as<DragState::MovingColumn>();
    ASSERT_NE(moving, nullptr);
    EXPECT_FALSE(moving->isPreviewVisible);
    release(headerCentre(3));
    EXPECT_EQ(shownColumns(), QList<qint64>({ amount, due, name, done, stage, notes }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Reordered columns in this view"));
    // The column stays selected.
    EXPECT_EQ(store->selectedCell(), ViewCell(2, name));
}

TEST_F(GridMovesTest, HoldingAColumnShowsItsPreviewAndTheDropLineGlidesToTheTarget)
{
    showProject(10);
    press(headerCentre(2));
    ASSERT_TRUE(waitFor([&] {
        const auto* moving
            = grid().pointerDrag().state() ? grid().pointerDrag().state()->as<DragState::MovingColumn>() : nullptr;
        return moving && moving->isPreviewVisible;
    }));
    EXPECT_EQ(grid().pointerDrag().targetColumnDropX(), 212);
    EXPECT_EQ(grid().pointerDrag().animatedColumnDropX(), 212);

    dragTo(headerCentre(4));
    EXPECT_EQ(grid().pointerDrag().targetColumnDropX(), 556);
    // The line covers part of the way on each tick and lands on the target.
    ASSERT_TRUE(waitFor([&] {
        return grid().pointerDrag().animatedColumnDropX() > 212 && grid().pointerDrag().animatedColumnDropX() < 556;
    }));
    EXPECT_TRUE(waitFor([&] { return grid().pointerDrag().animatedColumnDropX() == 556; }));

    release(headerCentre(4));
    EXPECT_FALSE(grid().pointerDrag().animatedColumnDropX().has_value());
    EXPECT_FALSE(grid().pointerDrag().targetColumnDropX().has_value());
    EXPECT_EQ(shownColumns(), QList<qint64>({ name, due, done, amount, stage, notes }));
}

TEST_F(GridMovesTest, APressOnAHeaderReleasedAtOnceMovesNothingAndShowsNoPreview)
{
    showProject(10);
    press(headerCentre(2));
    EXPECT_TRUE(grid().pointerDrag().isColumnDragPreviewPending());
    release(headerCentre(2));
    EXPECT_FALSE(grid().pointerDrag().state().has_value());
    // Nothing is left to show a preview later.
    EXPECT_FALSE(grid().pointerDrag().isColumnDragPreviewPending());
    EXPECT_FALSE(grid().pointerDrag().animatedColumnDropX().has_value());
    EXPECT_EQ(shownColumns(), QList<qint64>({ name, amount, due, done, stage, notes }));
    const GridRenderSnapshot snapshot = grid().renderSnapshot();
    EXPECT_EQ(store->selectedRange(), range(2, amount, grid().displayGeometry(snapshot).lastDataRow(), amount));
}

TEST_F(GridMovesTest, ARowDraggedByItsNumberMovesInTheTable)
{
    showProject(10);
    press(rowNumber(2));
    EXPECT_EQ(store->selectedRange(), range(3, 1, 3, GridFixture::fieldCount));
    dragTo(rowNumber(5));
    release(rowNumber(5));
    EXPECT_EQ(storedText(6, name), cellText(1, name));
    EXPECT_EQ(storedText(3, name), cellText(2, name));

    // A release on its own row changes nothing.
    click(rowNumber(4));
    EXPECT_EQ(storedText(5, name), cellText(4, name));
}

TEST_F(GridMovesTest, ASortedViewSelectsTheRowButRefusesToMoveIt)
{
    showProject(10);
    store->views().sortByColumn(amount, ViewSortDirection::descending);
    settle();
    const QString before = storedText(3, name);
    press(rowNumber(2));
    EXPECT_EQ(store->statusText(), QStringLiteral("Clear filters and sorts before moving rows"));
    EXPECT_FALSE(grid().pointerDrag().state().has_value());
    dragTo(rowNumber(6));
    release(rowNumber(6));
    EXPECT_EQ(storedText(3, name), before);
    EXPECT_EQ(store->selectedRange().start.column, 1);
}

} // namespace
} // namespace zavovoz::testing
