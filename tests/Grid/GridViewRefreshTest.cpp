// How the grid and its host follow the store: refresh on store changes, the rows paged in
// after scrolling, and the reveal of the first search match.
#include "GridFixture.h"

#include "Grid/CellEditorField.h"
#include "Grid/GridRenderSnapshot.h"
#include "Model/Workbook.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreViews.h"
#include "TestSupport/StoreContextAccess.h"

#include <QScrollBar>
#include <QTest>

namespace zavovoz::testing {
namespace {

class GridRefreshTest : public GridFixture {
protected:
    // The first and last 0-based display rows the grid shows now.
    std::pair<qint64, qint64> shownRows() const
    {
        const QRectF visible = grid().visibleRect();
        const GridLayout& layout = grid().layout();
        const auto row = [&](double y) { return qint64((y - layout.columnHeaderHeight) / layout.rowHeight); };
        const qint64 count = grid().renderSnapshot().displayRowCount;
        return { row(visible.top() + layout.columnHeaderHeight), std::min(row(visible.bottom()), count - 1) };
    }
    // Whether the store's loaded rows hold every display row the grid shows.
    bool windowCoversShownRows() const
    {
        const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
        if (!window || window->rows.isEmpty())
            return false;
        const auto [first, last] = shownRows();
        return window->rows.first().displayIndex <= first && window->rows.last().displayIndex >= last;
    }
    // The text the loaded rows hold for a display row (0-based) in a field.
    QString loadedText(qint64 displayIndex, int field) const
    {
        const SpreadsheetSheet sheet = store->workbook().activeSheet();
        const std::optional<TableDataWindow> window = store->activeTableDataWindow();
        for (const TableDataRow& row : window->rows) {
            if (row.displayIndex == displayIndex)
                return row.cellsByFieldID.value(sheet.fieldIDs().at(field - 1)).rawValue;
        }
        return QString();
    }
};

TEST_F(GridRefreshTest, TheContentIsAsLargeAsTheTableWhileNoWidgetIs)
{
    showProject(3000);
    const GridRenderSnapshot& snapshot = grid().renderSnapshot();
    EXPECT_EQ(snapshot.displayRowCount, 3000);
    EXPECT_DOUBLE_EQ(grid().contentSize().width(), 40 + 6 * 172 + 64);
    EXPECT_DOUBLE_EQ(grid().contentSize().height(), 38 + 3000 * 36);
    EXPECT_LT(grid().viewport()->height(), 760);
    EXPECT_EQ(grid().verticalScrollBar()->maximum(), int(grid().contentSize().height()) - grid().viewport()->height());
}

TEST_F(GridRefreshTest, ARefreshWithNothingChangedInvalidatesNothing)
{
    showProject(20);
    ASSERT_TRUE(grid().lastExternalStateSignature().has_value());
    ASSERT_FALSE(grid().isUpdatePending());
    grid().refreshFromStore();
    EXPECT_FALSE(grid().isUpdatePending());

    // A new selection is part of what the grid shows.
    storeContext(*store).setSelectedCell(ViewCell(4, 2));
    ASSERT_TRUE(waitFor([&] { return grid().lastExternalStateSignature()->selectedCell == CellAddress(4, 2); }));
}

TEST_F(GridRefreshTest, TheHostLeavesTheGridAloneWhileNothingItWatchesChanged)
{
    showProject(20);
    auto* editor = new CellEditorField(grid().viewport());
    grid().editors().setCellEditor(editor, CellAddress(3, name));
    const auto before = host().lastRefreshSignature();

    host().updateView();

    EXPECT_EQ(grid().editors().editor(), editor);
    EXPECT_EQ(host().lastRefreshSignature(), before);
    EXPECT_FALSE(grid().isUpdatePending());
}

TEST_F(GridRefreshTest, AnEditOfTheDataRefreshesTheGridButKeepsAnOpenEditor)
{
    showProject(20);
    auto* editor = new CellEditorField(grid().viewport());
    editor->setText(QStringLiteral("half typed"));
    grid().editors().setCellEditor(editor, CellAddress(5, name));
    const qint64 revision = store->dataRevision();

    store->editing().setCellValue(QStringLiteral("Elsewhere"), ViewCell(2, notes));
    ASSERT_TRUE(waitFor([&] { return host().lastRefreshSignature()->dataRevision > revision; }));
    settle();

    EXPECT_EQ(grid().editors().editor(), editor);
    EXPECT_EQ(grid().lastExternalStateSignature()->dataRevision, store->dataRevision());
    EXPECT_EQ(storedText(2, notes), QStringLiteral("Elsewhere"));
}

TEST_F(GridRefreshTest, ScrollingAsksTheStoreForTheRowsScrolledIntoView)
{
    showProject(6000);
    ASSERT_TRUE(windowCoversShownRows());

    for (const int value : { 36 * 2500, 36 * 5990, 36 * 40 }) {
        grid().verticalScrollBar()->setValue(value);
        ASSERT_TRUE(waitFor([&] { return windowCoversShownRows(); })) << value;
        const qint64 first = shownRows().first;
        EXPECT_EQ(loadedText(first, name), cellText(first, name));
    }
}

TEST_F(GridRefreshTest, EditorsScrollWithTheirCellWhileTheColumnNameEditorStaysInTheHeader)
{
    showProject(200);
    auto* cellEditor = new CellEditorField(grid().viewport());
    cellEditor->setGeometry(QRect(grid().viewportPoint(cellCentre(10, notes)).toPoint(), QSize(160, 30)));
    grid().editors().setCellEditor(cellEditor, CellAddress(11, notes));
    auto* nameEditor = new CellEditorField(grid().viewport());
    grid().editors().setHeaderEditor(nameEditor, amount);
    grid().refreshFromStore();
    const QRect header = nameEditor->geometry();
    EXPECT_EQ(header.top(), 5);
    const int cellTop = cellEditor->geometry().top();

    grid().verticalScrollBar()->setValue(36 * 4);
    settle();

    EXPECT_EQ(cellEditor->geometry().top(), cellTop - 36 * 4);
    EXPECT_EQ(nameEditor->geometry(), header);
}

TEST_F(GridRefreshTest, TheSearchScrollsToItsFirstMatchAndASearchOfSpacesScrollsNowhere)
{
    showProject(300);
    store->views().setActiveViewSearchText(QStringLiteral("  item 180 "));
    ASSERT_TRUE(waitFor([&] { return grid().verticalScrollBar()->value() > 0; }));
    settle();
    const QRectF visible = grid().visibleRect();
    const double matchTop = 38 + 179 * 36.0;
    EXPECT_LE(visible.top(), matchTop);
    EXPECT_GE(visible.bottom(), matchTop + 36);

    grid().verticalScrollBar()->setValue(0);
    store->views().setActiveViewSearchText(QStringLiteral("   "));
    settle();
    EXPECT_EQ(grid().verticalScrollBar()->value(), 0);

    // A formula is found by what it computes, not by its text.
    store->editing().setCellValue(QStringLiteral("=CONCATENATE(\"ab\", \"cd\")"), ViewCell(251, notes));
    store->views().setActiveViewSearchText(QStringLiteral("ABCD"));
    ASSERT_TRUE(waitFor([&] { return grid().verticalScrollBar()->value() > 0; }));
    EXPECT_GE(grid().visibleRect().bottom(), 38 + 250 * 36.0);
    grid().verticalScrollBar()->setValue(0);
    store->views().setActiveViewSearchText(QStringLiteral("CONCATENATE"));
    settle();
    EXPECT_EQ(grid().verticalScrollBar()->value(), 0);
}

TEST_F(GridRefreshTest, TheSearchFindsARecordPastTheLoadedRowsInTheViewsOrder)
{
    // The one match is the last record of a table large enough that its views are ordered off
    // the main thread: the bottom row in the table's order, the top row of a view sorted by
    // name from Z to A.
    SpreadsheetSheet table = makeTable(QStringLiteral("Items"), 4200);
    table.mutableCells().insert(CellAddress(4201, name), Cell::fromRawValue(QStringLiteral("Zebrafish tank")));
    SheetView sorted = table.views().first();
    sorted.id = QUuid::createUuid();
    sorted.name = QStringLiteral("Z to A");
    sorted.isDefault = false;
    sorted.sorts = { ViewSortRule { QUuid::createUuid(), name, ViewSortDirection::descending } };
    table.mutableViews().append(sorted);
    openProject(repository->createProject(Workbook(1, QStringLiteral("Fish"), { table }, 0, {}, {})));
    showGrid();

    struct Case {
        const char* name;
        std::optional<QUuid> view;
        qint64 displayRow;
    };
    const Case cases[] = { { "table order", std::nullopt, 4200 }, { "sorted", sorted.id, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.view)
            store->views().selectView(*c.view);
        settle();
        store->views().setActiveViewSearchText(QString());
        settle();
        // Away from the match first, so that the search has to bring it into view.
        grid().verticalScrollBar()->setValue(c.displayRow == 1 ? 36 * 1500 : 0);
        ASSERT_TRUE(waitFor([&] {
            const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
            return window && window->tableID == store->workbook().activeSheet().id() && !window->rows.isEmpty()
                && window->totalRowCount == 4200;
        }));
        settle();
        ASSERT_LT(store->activeTableDataWindow()->rows.size(), 4200);
        store->views().setActiveViewSearchText(QStringLiteral("zebrafish"));
        ASSERT_TRUE(waitFor([&] {
            const QRectF shown = grid().visibleRect();
            return shown.top() <= 38 + double(c.displayRow - 1) * 36.0 && shown.bottom() >= 38 + c.displayRow * 36.0;
        }));
        settle();
        const QRectF visible = grid().visibleRect();
        const double matchTop = 38 + double(c.displayRow - 1) * 36.0;
        EXPECT_LE(visible.top(), matchTop);
        EXPECT_GE(visible.bottom(), matchTop + 36);
    }
}

} // namespace
} // namespace zavovoz::testing
