// Selecting with the pointer, Shift and Ctrl presses on cells, headers and row numbers, the
// fill handle, and picking references into a formula being typed; checked in the store.
#include "GridPointerFixture.h"

#include "Grid/CellEditorField.h"
#include "Model/Workbook.h"
#include "Store/Models/GridSessionModel.h"
#include "TestSupport/StoreContextAccess.h"

#include <QPointer>
#include <QScrollBar>

namespace zavovoz::testing {
namespace {

class GridPointerTest : public GridPointerFixture { };

TEST_F(GridPointerTest, APressSelectsADragExtendsAndShiftExtendsFromTheTopLeftCorner)
{
    showProject(20);

    press(cellCentre(2, 1));
    EXPECT_EQ(store->selectedCell(), ViewCell(3, 1));
    EXPECT_EQ(store->selectedRange(), range(3, 1, 3, 1));
    EXPECT_EQ(store->gridSession().formulaText(), cellText(1, name));
    dragTo(cellCentre(4, 3));
    EXPECT_EQ(store->selectedRange(), range(3, 1, 5, 3));
    release(cellCentre(4, 3));
    EXPECT_FALSE(grid().pointerDrag().state().has_value());
    EXPECT_EQ(store->selectedCell(), ViewCell(3, 1));

    // The corners in any order: the anchor is the range's top-left cell.
    storeContext(*store).setSelectedRange(range(6, 3, 3, 1));
    click(cellCentre(7, 3), Qt::ShiftModifier);
    EXPECT_EQ(store->selectedCell(), ViewCell(3, 1));
    EXPECT_EQ(store->selectedRange(), range(3, 1, 8, 3));
    EXPECT_EQ(store->gridSession().formulaText(), cellText(1, name));
}

TEST_F(GridPointerTest, HeaderPressesSelectWholeColumnsAndCtrlPicksThemOneByOne)
{
    showProject(20);
    const GridRenderSnapshot snapshot = grid().renderSnapshot();
    const qint64 last = grid().displayGeometry(snapshot).lastDataRow();
    ASSERT_GE(last, 21); // the header row, twenty records and the row for the next one

    click(headerCentre(2));
    EXPECT_EQ(store->selectedRange(), range(2, 2, last, 2));
    click(headerCentre(4), Qt::ControlModifier);
    EXPECT_EQ(grid().discontiguousSelection().columns, QSet<qint64>({ 2, 4 }));
    EXPECT_EQ(store->selectedRange(), range(2, 4, last, 4));
    click(headerCentre(4), Qt::ControlModifier);
    EXPECT_EQ(grid().discontiguousSelection().columns, QSet<qint64>({ 2 }));
    EXPECT_EQ(store->selectedRange(), range(2, 2, last, 2));
    click(headerCentre(2), Qt::ControlModifier);
    EXPECT_TRUE(grid().discontiguousSelection().columns.isEmpty());
    EXPECT_EQ(store->selectedRange(), range(2, 2, last, 2));

    // Shift on a header left of the selection spans back to the selection's leftmost column.
    click(headerCentre(5));
    click(headerCentre(3), Qt::ShiftModifier);
    EXPECT_EQ(store->selectedRange(), range(2, 3, last, 5));
    EXPECT_EQ(store->selectedCell(), ViewCell(2, 3));

    // Ctrl on row numbers starts a set of rows and empties the set of columns.
    click(headerCentre(2), Qt::ControlModifier);
    click(rowNumber(3), Qt::ControlModifier);
    click(rowNumber(5), Qt::ControlModifier);
    EXPECT_TRUE(grid().discontiguousSelection().columns.isEmpty());
    EXPECT_EQ(grid().discontiguousSelection().rows, QSet<qint64>({ 4, 6 }));
    EXPECT_EQ(store->selectedRange(), range(6, 1, 6, GridFixture::fieldCount));
    click(cellCentre(1, 1));
    EXPECT_TRUE(grid().discontiguousSelection().rows.isEmpty());
}

TEST_F(GridPointerTest, ScrolledSidewaysTheRowNumbersGoWithTheCells)
{
    showProject(20);
    window()->resize(600, 500);
    settle();
    grid().horizontalScrollBar()->setValue(300);
    settle();
    const double left = grid().visibleRect().left();
    ASSERT_GT(left, grid().layout().rowNumberWidth); // the numbers are out of sight
    // A press at the visible left is a press on the cell there, not on a row's number.
    const QPointF atLeft(left + 20, cellCentre(5, 1).y());
    click(atLeft);
    const CellAddress under = GridPointerDrag::cellUnder(atLeft, grid().displayGeometry(grid().renderSnapshot()));
    ASSERT_GT(under.column, 1);
    EXPECT_EQ(store->selectedRange(), range(6, under.column, 6, under.column));
    // Scrolled back, the numbers are where they were and select their rows.
    grid().horizontalScrollBar()->setValue(0);
    settle();
    click(rowNumber(5));
    EXPECT_EQ(store->selectedRange(), range(6, 1, 6, GridFixture::fieldCount));
}

TEST_F(GridPointerTest, DraggingTheFillHandleDownFillsThroughTheStoreAndUpFillsNothing)
{
    showProject(20);
    click(cellCentre(5, 1));
    press(fillHandle(5, 1));
    dragTo(cellCentre(2, 1));
    ASSERT_TRUE(grid().pointerDrag().state() && grid().pointerDrag().state()->as<GridDragState::Filling>());
    EXPECT_EQ(grid().pointerDrag().state()->as<GridDragState::Filling>()->endDisplayRow, 2);
    release(cellCentre(2, 1));
    for (qint64 record = 0; record < 5; ++record)
        EXPECT_EQ(storedText(record + 2, name), cellText(record, name));

    click(cellCentre(1, 1));
    press(fillHandle(1, 1));
    dragTo(cellCentre(4, 1));
    const auto* filling = grid().pointerDrag().state()->as<GridDragState::Filling>();
    ASSERT_NE(filling, nullptr);
    EXPECT_EQ(filling->endRow, 5);
    release(cellCentre(4, 1));
    // The store's table edit engine writes the fill in the background.
    EXPECT_TRUE(waitFor([&] { return storedText(5, name) == cellText(0, name); }));
    for (qint64 row = 3; row <= 5; ++row)
        EXPECT_EQ(storedText(row, name), cellText(0, name)) << row;
    EXPECT_EQ(storedText(6, name), cellText(4, name));
    EXPECT_FALSE(grid().pointerDrag().state().has_value());
}

TEST_F(GridPointerTest, ADoubleClickOnTheFillHandleWithNothingBesideItSaysSo)
{
    showProject(5);
    // The empty row after the records has nothing beside it.
    click(cellCentre(6, 1));
    doubleClick(fillHandle(6, 1));
    EXPECT_EQ(store->statusText(), QStringLiteral("No adjacent data to fill"));
    EXPECT_EQ(storedText(7, name), QString());
}

TEST_F(GridPointerTest, ADoubleClickOnTheFillHandleFillsDownToTheNeighboursLastRecord)
{
    showProject(40);
    click(cellCentre(1, 1));
    doubleClick(fillHandle(1, 1));
    EXPECT_TRUE(waitFor([&] { return storedText(41, name) == cellText(0, name); }));
    for (const qint64 row : { 3, 20, 41 })
        EXPECT_EQ(storedText(row, name), cellText(0, name)) << row;
}

TEST_F(GridPointerTest, PressesWhileAFormulaTakesAReferenceWriteItIntoTheFormula)
{
    showProject(10);
    doubleClick(cellCentre(2, notes));
    const QPointer<CellEditorField> editor = grid().editors().editor();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("=SUM("));

    press(cellCentre(1, amount));
    dragTo(cellCentre(4, amount));
    release(cellCentre(4, amount));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("=SUM(B2:B5"));
    EXPECT_EQ(editor->caretPosition(), 10);
    EXPECT_EQ(grid().formulaAssist().referenceRange(), range(2, 2, 5, 2));
    EXPECT_EQ(store->selectedCell(), ViewCell(3, notes));

    click(cellCentre(6, amount), Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("=SUM(B2:B7"));
    // Row numbers and headers take no reference and end nothing.
    click(rowNumber(3));
    click(headerCentre(3));
    ASSERT_TRUE(editor);
    EXPECT_EQ(grid().editors().editor(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("=SUM(B2:B7"));
    EXPECT_EQ(store->selectedCell(), ViewCell(3, notes));

    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(grid().editors().editor(), nullptr);
    EXPECT_EQ(storedText(3, notes), QStringLiteral("=SUM(B2:B7)"));
}

} // namespace
} // namespace zavovoz::testing
