// A local project's table large enough to be ordered and counted off the main thread: what the
// grid shows and what an edit acts on while the order is still being worked out, and the count
// of its records with data once it is in. The project lives in a real library file.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

constexpr qint64 recordsWithData = StoreVisibleGrid::backgroundOrderRecords + 4;
constexpr qint64 emptyRecords = 40;

// Name "Item i" and Amount i for each record with data, then records without cells.
SpreadsheetSheet itemsTable()
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Amount")));
    for (qint64 record = 1; record <= recordsWithData; ++record) {
        cells.insert(CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(record)));
        cells.insert(CellAddress(record + 1, 2), Cell::fromRawValue(QString::number(record)));
    }
    return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("Items"), cells, recordsWithData + emptyRecords + 1, 2,
        {}, { { 2, SheetColumnType::number } }, {}, {}, {}, true, {}, std::nullopt);
}

class LargeTableOrderingTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        projectID = repository->createProject(Workbook(1, QStringLiteral("Large"), { itemsTable() }, 0, {}, {}));
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil([&] { return shownRows() > 0; }, 30000));
    }

    qsizetype shownRows() const
    {
        const std::optional<TableDataWindow> window = store->activeTableDataWindow();
        return window ? window->rows.size() : 0;
    }

    QUuid fieldID(qint64 column) const { return store->workbook().activeSheet().fieldIDs().at(column - 1); }

    QUuid projectID;
};

TEST_F(LargeTableOrderingTest, ASortShowsNoRecordUntilItsOrderIsInAndAnEditMeanwhileLandsOnANewRecord)
{
    const SpreadsheetSheet before = store->workbook().activeSheet();
    const qint64 lastRecordRow = before.firstRecordRow() + before.recordIDs().size() - 1;
    // The sorted window waits for the file while the order is worked out.
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(repository->projectLocation(projectID).dbPath);
    gate.lock();
    store->views().sortByColumn(2, ViewSortDirection::descending);
    const VisibleGridCache waiting = store->visibleGrid().visibleGridCache();
    ASSERT_EQ(waiting.grid.rows.size(), 1);
    EXPECT_GT(waiting.grid.rows.first(), lastRecordRow);
    EXPECT_TRUE(waiting.rowsWithData.isEmpty());

    // Typed into the one row shown: a row past every record, never a record out of sight.
    const CellAddress typedAt = store->visibleGrid().actualPosition(1, 1);
    store->editing().setCellValue(QStringLiteral("Typed"), ViewCell(typedAt));
    gate.unlock();

    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<TableDataWindow> window = store->activeTableDataWindow();
            return window && !window->rows.isEmpty() && window->rows.first().displayIndex == 0;
        },
        30000));
    const TableDataRow top = store->activeTableDataWindow()->rows.first();
    EXPECT_EQ(top.cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("Item %1").arg(recordsWithData));
    EXPECT_EQ(top.cellsByFieldID.value(fieldID(2)).rawValue, QString::number(recordsWithData));

    const SpreadsheetSheet after = store->workbook().activeSheet();
    qsizetype typed = 0;
    for (auto cell = after.cells().cbegin(); cell != after.cells().cend(); ++cell) {
        if (cell->rawValue == QStringLiteral("Typed")) {
            ++typed;
            EXPECT_GT(cell.key().row, lastRecordRow);
        }
    }
    EXPECT_EQ(typed, 1);
    for (qint64 record = 1; record <= recordsWithData; ++record)
        ASSERT_EQ(after.rawValue(record + 1, 1), QStringLiteral("Item %1").arg(record));
}

// The selected record stays selected while the sorted order is worked out: the formula bar
// keeps its text, a text typed into the selection meanwhile lands on it, and once the rows are
// in the selection shows it at its place of the view.
TEST_F(LargeTableOrderingTest, TheSelectedRecordStaysSelectedWhileItsOrderIsWorkedOut)
{
    const SpreadsheetSheet before = store->workbook().activeSheet();
    const qint64 header = before.firstRecordRow() - 1;
    const qint64 record = 1500;
    store->selection().selectCell(ViewCell(record + header, 1), ViewCell(record + header, 1));
    const QUuid recordID = *before.recordID(record + header);
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(repository->projectLocation(projectID).dbPath);
    gate.lock();
    store->views().sortByColumn(2, ViewSortDirection::descending);
    ASSERT_EQ(store->visibleGrid().visibleGridCache().grid.rows.size(), 1);
    ASSERT_TRUE(store->gridSession().selectedCellKey());
    EXPECT_EQ(store->gridSession().selectedCellKey()->recordID, recordID);
    EXPECT_EQ(store->gridSession().formulaText(), QStringLiteral("Item %1").arg(record));
    store->editing().setCellValue(QStringLiteral("Typed meanwhile"), store->selectedCell());
    gate.unlock();

    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<TableDataWindow> window = store->activeTableDataWindow();
            return window && !window->rows.isEmpty() && window->rows.first().displayIndex == 0;
        },
        30000));
    const SpreadsheetSheet after = store->workbook().activeSheet();
    EXPECT_EQ(after.rawValue(record + header, 1), QStringLiteral("Typed meanwhile"));
    EXPECT_EQ(after.recordIDs().size(), before.recordIDs().size());
    EXPECT_EQ(store->gridSession().selectedCellKey()->recordID, recordID);
    EXPECT_EQ(store->selectedCell(), ViewCell(recordsWithData - record + 1 + header, 1));
}

// A change of the view's sorts that asks for no rows itself: the grid, finding no row to show,
// asks for them.
TEST_F(LargeTableOrderingTest, AViewReorderedWithoutARequestForItsRowsStillGetsThem)
{
    StoreContextAccess::changeActiveView(*store, [](SheetView& view) {
        view.sorts = { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending } };
    });
    EXPECT_EQ(store->visibleGrid().visibleGridCache().grid.rows.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return shownRows() > 0; }, 30000));
    EXPECT_EQ(store->activeTableDataWindow()->rows.first().cellsByFieldID.value(fieldID(2)).rawValue,
        QString::number(recordsWithData));
}

TEST_F(LargeTableOrderingTest, TheGridCountsOnlyTheRecordsThatHoldData)
{
    EXPECT_EQ(store->activeTableDataWindow()->totalRowCount, recordsWithData + emptyRecords);
    EXPECT_TRUE(waitUntil(
        [&] { return store->visibleGrid().visibleGridCache().visibleDataRowCount == recordsWithData; }, 30000));
    // A filter that passes a tenth of them is counted the same way.
    store->views().addFilter(2);
    ViewFilterRule rule = store->workbook().activeSheet().activeView().filters.first();
    rule.operation = ViewFilterOperation::lessThanOrEqual;
    rule.value = QString::number(recordsWithData / 10);
    store->views().updateFilter(rule);
    EXPECT_TRUE(waitUntil(
        [&] {
            return shownRows() > 0
                && store->visibleGrid().visibleGridCache().visibleDataRowCount == recordsWithData / 10;
        },
        30000));
    EXPECT_EQ(store->activeTableDataWindow()->totalRowCount, recordsWithData / 10);
}

// The windows of a sorted view are cut from the records' places at once, at its head and
// after a jump down the view, while the whole order is still being made behind them: every
// row shown stands for the record at its place, and a typed name lands on that record.
TEST_F(LargeTableOrderingTest, ARowOfAWindowCutBeforeTheWholeOrderIsMadeIsEditedOnItsRecord)
{
    store->views().sortByColumn(2, ViewSortDirection::descending);
    const qint64 header = store->workbook().activeSheet().firstRecordRow() - 1;
    for (const qint64 from : { qint64(0), qint64(2000) }) {
        SCOPED_TRACE(from);
        store->loadActiveTableWindow(from, from + 40);
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<TableDataWindow> window = store->activeTableDataWindow();
                return window && !window->rows.isEmpty() && window->rows.first().displayIndex <= from
                    && window->rows.last().displayIndex >= from + 39;
            },
            30000));
        const TableDataWindow window = *store->activeTableDataWindow();
        EXPECT_EQ(window.totalRowCount, recordsWithData + emptyRecords);
        for (const TableDataRow& row : window.rows)
            ASSERT_EQ(
                row.cellsByFieldID.value(fieldID(2)).rawValue, QString::number(recordsWithData - row.displayIndex));
        // The record at place from + 10 of the view: amount recordsWithData - from - 10.
        const qint64 place = from + 10;
        const QString typed = QStringLiteral("Typed %1").arg(place);
        store->editing().setCellValue(typed, ViewCell(CellAddress(place + 1 + header, 1)));
        const qint64 record = recordsWithData - place;
        ASSERT_TRUE(waitUntil([&] { return store->workbook().activeSheet().rawValue(record + header, 1) == typed; }));
        EXPECT_EQ(store->workbook().activeSheet().rawValue(record + header, 2), QString::number(record));
    }
}

class LargeTableSwitchTest : public StoreFixture { };

// A large table shown by switching to it has the orders of its columns worked out ahead of its
// views, as the table a project opens on has.
TEST_F(LargeTableSwitchTest, ALargeTableSwitchedToHasItsColumnOrdersBuilt)
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Only")));
    const SpreadsheetSheet small(
        QUuid::createUuid(), QStringLiteral("Small"), cells, 2, 1, {}, {}, {}, {}, {}, true, {}, std::nullopt);
    openLoaded(repository->createProject(Workbook(1, QStringLiteral("Two"), { small, itemsTable() }, 0, {}, {})));
    store->selection().selectSheet(1);
    const SpreadsheetSheet& shown = store->workbook().activeSheet();
    ASSERT_EQ(shown.name(), QStringLiteral("Items"));
    SheetSortIndexes::shared().waitForBuilds();
    const std::optional<std::vector<qint32>> places = SheetSortIndexes::shared().sortedPlaces(
        shown, ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending });
    ASSERT_TRUE(places.has_value());
    // The greatest amount is the last record with data.
    EXPECT_EQ(places->front(), qint32(recordsWithData - 1));
}

} // namespace
} // namespace zavovoz::testing
