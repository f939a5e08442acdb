// The visible grid of the active view: the rows of a table in memory and of a loaded row
// window, the columns and their widths, the layout table, and when the grid is built again.
#include "ViewGridFixture.h"

#include "Persistence/Window/SheetRecordOrder.h"
#include "Store/Editing/CellEditing.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using VisibleGrid = ViewGridFixture;

TEST_F(VisibleGrid, ATableInMemoryShowsItsRowsUpToASpareRow)
{
    show(table({}));
    EXPECT_EQ(grid().grid.rows, (QList<qint64> { 2 }));
    EXPECT_EQ(grid().visibleDataRowCount, 0);
    EXPECT_TRUE(grid().rowsWithData.isEmpty());
    EXPECT_EQ(grid().grid.layoutSheet.rowCountHint(), 1);
    EXPECT_FALSE(grid().grid.displayRowCount.has_value());

    // Blank text and the header row hold no data; the rows between rows with data stay.
    show(
        table({ { { 1, 1 }, "Name" }, { { 2, 1 }, "a" }, { { 5, 2 }, "b" }, { { 9, 3 }, "c" }, { { 12, 1 }, " \n" } }));
    EXPECT_EQ(grid().grid.rows, range(2, 10));
    EXPECT_EQ(grid().rowsWithData, (QSet<qint64> { 2, 5, 9 }));
    EXPECT_EQ(grid().visibleDataRowCount, 3);
    EXPECT_EQ(grid().rowDisplayIndexByActual.value(10), 9);
    EXPECT_EQ(grid().grid.layoutSheet.rowCountHint(), 9);

    // Without a header row the first record is row 1.
    show(table({ { { 1, 1 }, "a" }, { { 3, 1 }, "b" } }, false));
    EXPECT_EQ(grid().grid.rows, range(1, 4));
}

TEST_F(VisibleGrid, FiltersKeepRowsWithDataAndSortsPutThemFirst)
{
    show(table({ { { 2, 1 }, "pear" }, { { 5, 1 }, "apple" }, { { 9, 1 }, "fig" } }));
    editView([](SheetView& view) {
        view.filters = { ViewFilterRule { QUuid::createUuid(), 1, ViewFilterOperation::contains, "PP" },
            ViewFilterRule { QUuid::createUuid(), 2, ViewFilterOperation::contains, " " } }; // not in effect
    });
    EXPECT_EQ(grid().grid.rows, (QList<qint64> { 5, 10 }));
    EXPECT_EQ(grid().visibleDataRowCount, 1);

    editView([](SheetView& view) {
        view.filters.clear();
        view.sorts = { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::descending } };
    });
    EXPECT_EQ(grid().grid.rows, (QList<qint64> { 2, 9, 5, 3, 4, 6, 7, 8, 10 }));
    EXPECT_EQ(grid().visibleDataRowCount, 3);
}

// The grid of a table in memory shows the records the memory order of the row windows gives, in
// its order: for every filter and sort below, the same rows up to the spare row.
TEST_F(VisibleGrid, RowsInMemoryAreTheRecordsOfTheWindowsOrder)
{
    const QStringList names { "Beta", "alpha 10", "", "Alpha 9", "", "émile", "beta", "Gamma" };
    const QStringList amounts { "3", "10", "", "-2", "7", "2.5", "abc", "" };
    QList<std::pair<CellAddress, QString>> texts { { { 1, 1 }, "Name" }, { { 1, 2 }, "Amount" } };
    for (qsizetype i = 0; i < names.size(); ++i) {
        texts.append({ CellAddress(i + 2, 1), names.at(i) });
        texts.append({ CellAddress(i + 2, 2), amounts.at(i) });
    }
    SpreadsheetSheet sheet = table(texts, true, 2);
    sheet.setColumnTypes({ { 1, SheetColumnType::text }, { 2, SheetColumnType::number } });
    show(sheet);

    using Op = ViewFilterOperation;
    const auto filter = [](qint64 column, Op operation, const QString& value) {
        return ViewFilterRule { QUuid::createUuid(), column, operation, value };
    };
    const auto sort = [](qint64 column, ViewSortDirection direction) {
        return ViewSortRule { QUuid::createUuid(), column, direction };
    };
    constexpr auto asc = ViewSortDirection::ascending;
    constexpr auto desc = ViewSortDirection::descending;
    const QList<std::pair<QList<ViewFilterRule>, QList<ViewSortRule>>> views {
        { {}, { sort(1, asc) } },
        { {}, { sort(2, desc), sort(1, asc) } },
        { { filter(1, Op::contains, "a") }, {} },
        { { filter(2, Op::greaterThan, "2.5") }, { sort(2, asc) } },
        { { filter(1, Op::isEmpty, {}) }, {} },
        { { filter(1, Op::equals, "EMILE") }, {} },
        { { filter(1, Op::isNotEmpty, {}), filter(2, Op::lessThanOrEqual, "10") }, { sort(1, desc) } },
    };
    for (const auto& rules : views) {
        const QList<ViewFilterRule>& filters = rules.first;
        const QList<ViewSortRule>& sorts = rules.second;
        editView([&](SheetView& view) {
            view.filters = filters;
            view.sorts = sorts;
        });
        const SpreadsheetSheet shown = store->workbook().activeSheet();
        const qint64 spare = 10;
        QList<qint64> expected;
        const std::optional<TableRecordOrder> order = SheetRecordOrder::order(shown, filters, sorts);
        ASSERT_TRUE(order.has_value());
        for (const TableOrderedRecord& record : order->records) {
            const qint64 row = *shown.rowForRecordID(record.id);
            if (!filters.isEmpty() || row <= spare)
                expected.append(row);
        }
        if (!filters.isEmpty())
            expected.append(spare);
        EXPECT_EQ(grid().grid.rows, expected) << "filters " << filters.size() << ", sorts " << sorts.size();
    }
}

TEST_F(VisibleGrid, ColumnsFollowTheViewsOrderWithoutHiddenOnes)
{
    struct Case {
        qint64 columns;
        QList<qint64> order;
        QSet<qint64> hidden;
        QList<qint64> expected;
    };
    const QList<Case> cases {
        { 4, {}, {}, { 1, 2, 3, 4 } },
        { 4, { 3, 1 }, { 2 }, { 3, 1, 4 } },
        { 4, { 3, 3, 9, 0, 1 }, {}, { 3, 1, 2, 4 } }, // repeats and columns out of range are left out
        { 3, {}, { 1, 2, 3 }, { 1 } }, // all hidden: column 1 stays
        { 0, {}, {}, { 1 } },
    };
    for (const Case& c : cases) {
        SpreadsheetSheet sheet = table({}, true, std::max<qint64>(c.columns, 1));
        sheet.setColumnCountHint(c.columns);
        SheetView view = sheet.activeView();
        view.columnOrder = c.order;
        view.hiddenColumns = c.hidden;
        EXPECT_EQ(StoreVisibleGrid::visibleColumns(sheet, view), c.expected) << "case " << &c - cases.data();
    }

    SpreadsheetSheet sheet = table({}, true, 4);
    sheet.setColumnWidths({ { 1, 90.0 }, { 3, 120.0 } });
    sheet.mutableViews().first().columnWidths = { { 3, 200.0 } };
    sheet.mutableViews().first().columnOrder = { 3, 2 };
    show(sheet);
    const SpreadsheetSheet& layout = grid().grid.layoutSheet;
    EXPECT_EQ(grid().grid.columns, (QList<qint64> { 3, 2, 1, 4 }));
    EXPECT_EQ(layout.columnWidths(), (QMap<qint64, double> { { 1, 200.0 }, { 2, 172.0 }, { 3, 90.0 }, { 4, 172.0 } }));
    EXPECT_EQ(layout.columnCountHint(), 4);
    EXPECT_FALSE(layout.usesHeaderRow());
    EXPECT_TRUE(layout.cells().isEmpty());
    EXPECT_EQ(grid().columnDisplayIndexByActual.value(3), 1);
    EXPECT_EQ(grid().columnDisplayIndexByActual.value(4), 4);
}

TEST_F(VisibleGrid, ALoadedWindowGivesTheRowsOfTheViewsOrder)
{
    show(table({}, true));
    // A small table: only records with data (place 6, row 8, is empty), then a spare row.
    QSet<qint64> filled;
    for (qint64 index = 0; index < 20; ++index) {
        if (index != 6)
            filled.insert(index);
    }
    load(20, 0, 20, filled);
    QList<qint64> expected = range(2, 21);
    expected.removeOne(8);
    expected.append(22);
    EXPECT_EQ(grid().grid.rows, expected);
    EXPECT_EQ(grid().visibleDataRowCount, 19);
    EXPECT_EQ(grid().grid.displayRowCount, 20);
    EXPECT_EQ(grid().grid.layoutSheet.rowCountHint(), 20);

    // A large table: every loaded record is shown, the grid is as long as the view's order,
    // and the records counted are those of the table in memory that hold data (none here).
    load(500, 0, 320, {});
    EXPECT_EQ(grid().grid.rows, range(2, 321));
    EXPECT_EQ(grid().visibleDataRowCount, 0);
    EXPECT_EQ(grid().grid.displayRowCount, 500);
    EXPECT_EQ(grid().grid.layoutSheet.rowCountHint(), 500);

    // A window further down keeps each record at display row displayIndex + 1.
    load(500, 220, 200, {});
    EXPECT_EQ(grid().rowDisplayIndexByActual.value(222), 221);
    EXPECT_EQ(grid().grid.rows.size(), 420);
    EXPECT_EQ(grid().rowsWithData.size(), 200);
    EXPECT_FALSE(grid().rowsWithData.contains(221));
    EXPECT_EQ(store->visibleGrid().actualPosition(221, 1), CellAddress(222, 1));
    EXPECT_EQ(store->visibleGrid().actualPosition(450, 1), CellAddress(451, 1));
    EXPECT_EQ(store->visibleGrid().displayPosition(300, 1), CellAddress(299, 1));

    // An empty window of a large table shows the row after the table.
    load(500, 0, 0, {});
    EXPECT_EQ(grid().grid.rows, (QList<qint64> { 33 }));
}

TEST_F(VisibleGrid, TheGridIsBuiltAgainOnlyWhenItsKeyChanges)
{
    SpreadsheetSheet sheet = table({ { { 2, 1 }, "a" } });
    SheetView second = SheetView::makeDefault();
    second.isDefault = false;
    sheet.mutableViews().append(second);
    show(sheet);
    StoreVisibleGrid& visible = store->visibleGrid();
    const qint64 before = visible.visibleGridComputationCount();
    grid();
    grid();
    EXPECT_EQ(visible.visibleGridComputationCount(), before + 1);

    // The search text is not part of the key.
    storeContext(*store).setSuppressWorkbookMutationSideEffects(true);
    editView([](SheetView& view) { view.searchText = QStringLiteral("a"); });
    grid();
    EXPECT_EQ(visible.visibleGridComputationCount(), before + 1);

    const std::function<void()> changes[] = {
        [&] { store->editing().setCellValue(QStringLiteral("b"), ViewCell(3, 1)); },
        [&] {
            storeContext(*store).setSuppressWorkbookMutationSideEffects(true);
            editView([](SheetView& view) {
                view.filters = { ViewFilterRule { QUuid::createUuid(), 1, ViewFilterOperation::isNotEmpty, {} } };
            });
        },
        [&] {
            Workbook workbook = store->workbook();
            SpreadsheetSheet switched = workbook.activeSheet();
            switched.setActiveViewID(second.id);
            workbook.setActiveSheet(switched);
            storeContext(*store).setSuppressWorkbookMutationSideEffects(true);
            storeContext(*store).setWorkbook(workbook);
            storeContext(*store).setHasActiveDocument(true);
        },
        [&] { storeContext(*store).incrementNavigationRevision(); },
        [&] { storeContext(*store).invalidateVisibleGrid(); },
    };
    qint64 expected = before + 1;
    for (const auto& change : changes) {
        change();
        grid();
        grid();
        EXPECT_EQ(visible.visibleGridComputationCount(), ++expected);
    }
}

} // namespace
} // namespace zavovoz::testing
