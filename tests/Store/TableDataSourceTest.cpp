#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Undo/UndoManager.h"
#include "TestSupport/StoreContextAccess.h"

#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <functional>

namespace zavovoz::testing {
namespace {

constexpr qint64 sourceRecords = 400;

class TableDataSourceTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        SpreadsheetSheet::CellMap cells;
        for (qint64 row = 1; row <= sourceRecords; ++row)
            cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("R%1").arg(row)));
        SheetView view = SheetView::makeDefault();
        const QUuid viewID = view.id;
        SpreadsheetSheet table(QUuid::createUuid(), QStringLiteral("Table"), cells, sourceRecords, 2, {}, {}, {}, {},
            {}, false, { view }, viewID);
        projectID = repository->createProject(Workbook(1, QStringLiteral("Rows"), { table }, 0, {}, {}));
        workbook = repository->openProject(projectID);
        tableID = workbook.activeSheet().id();
        source = std::make_unique<TableDataSource>(*repository, projectID, tableID);
    }

    TableDataWindow read(qint64 from, qint64 to, const QList<ViewSortRule>& sorts = {},
        const std::optional<SpreadsheetSheet>& loaded = std::nullopt)
    {
        QFuture<TableDataWindow> future = source->window(from, to, {}, sorts, 80, loaded);
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }

    QUuid fieldID(qint64 column) const { return workbook.activeSheet().fieldIDs().at(column - 1); }
    QUuid recordID(qint64 row) const { return workbook.activeSheet().recordIDs().at(row - 1); }

    void writeToDatabase(qint64 row, const QString& text)
    {
        repository->applyCellValueWritesAsync({ TableCellValueWrite { recordID(row), fieldID(1), text } }, projectID)
            .waitForFinished();
    }

    QUuid projectID;
    QUuid tableID;
    Workbook workbook;
    std::unique_ptr<TableDataSource> source;
};

TEST_F(TableDataSourceTest, ReadsTheRequestedRowsWithTheirOverscan)
{
    const TableDataWindow middle = read(200, 240);
    EXPECT_EQ(middle.offset, 120);
    ASSERT_EQ(middle.rows.size(), 200); // 120..<320
    EXPECT_EQ(middle.totalRowCount, sourceRecords);
    EXPECT_EQ(middle.rows.first().displayIndex, 120);
    EXPECT_EQ(middle.rows.first().cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("R121"));

    EXPECT_EQ(TableDataSource::paddedRange(0, 0, 80), TableDataSource::RowRange(0, 80));
    EXPECT_EQ(TableDataSource::paddedRange(0, 40, 80), TableDataSource::RowRange(0, 120));
    EXPECT_EQ(TableDataSource::paddedRange(5, 5, -3), TableDataSource::RowRange(5, 6));
    EXPECT_EQ(read(0, 0).rows.size(), 80);
}

TEST_F(TableDataSourceTest, WindowsAreCachedByViewAndExactRange)
{
    read(0, 40);
    // The same range and view is served at once; the read below would otherwise see the change.
    writeToDatabase(1, QStringLiteral("Changed"));
    QFuture<TableDataWindow> again = source->window(0, 40, {}, {}, 80);
    ASSERT_TRUE(again.isFinished());
    EXPECT_EQ(again.result().rows.first().cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("R1"));
    // An overlapping range is a key of its own.
    EXPECT_EQ(read(0, 41).rows.first().cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("Changed"));
    EXPECT_EQ(source->cachedWindows().size(), 2);

    // Another sort empties the cache before it reads.
    const QList<ViewSortRule> descending { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::descending } };
    const TableDataWindow sorted = read(0, 40, descending);
    EXPECT_EQ(source->cachedWindows().size(), 1);
    EXPECT_EQ(source->cachedWindowsView(), (TableDataSourceView { {}, descending, std::nullopt }));
    EXPECT_NE(sorted.rows.first().id, recordID(1));
}

TEST_F(TableDataSourceTest, TheViewsOrderIsReadOncePerRevision)
{
    const QList<ViewSortRule> descending { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::descending } };
    const QUuid firstDescending = read(0, 40, descending).rows.first().id;
    // The first rows come from the head of the order in the text key index; the whole order
    // follows in the background.
    ASSERT_TRUE(waitUntil([&] { return source->cachedOrder().has_value(); }));
    EXPECT_EQ(source->cachedOrder()->records.size(), sourceRecords);
    EXPECT_EQ(source->cachedOrder()->records.first().id, firstDescending);

    // A saved edit that moves record 1 to the top: later windows of the same revision keep
    // the order they started with, and show the saved cell in its old place.
    writeToDatabase(1, QStringLiteral("ZZZ"));
    const TableDataWindow later = read(300, 340, descending);
    EXPECT_EQ(later.offset, 220);
    EXPECT_EQ(later.totalRowCount, sourceRecords);
    EXPECT_EQ(later.rows.first().id, source->cachedOrder()->records.at(220).id);
    EXPECT_EQ(read(0, 41, descending).rows.first().id, firstDescending);

    // The save ends the revision: the order is read again and the edit takes its place.
    source->discardOptimisticCells();
    EXPECT_FALSE(source->cachedOrder().has_value());
    const TableDataWindow resorted = read(0, 40, descending);
    EXPECT_EQ(resorted.rows.first().id, recordID(1));
    ASSERT_TRUE(waitUntil([&] { return source->cachedOrder().has_value(); }));
    EXPECT_EQ(source->cachedOrder()->records.first().id, recordID(1));

    // Another view reads its own order.
    const TableDataWindow unsorted = read(0, 40);
    EXPECT_EQ(unsorted.rows.first().id, recordID(1));
    EXPECT_EQ(unsorted.rows.at(1).id, recordID(2));
    // Its first rows come from the head of the order; the whole order follows in the background.
    ASSERT_TRUE(waitUntil([&] { return source->cachedOrder().has_value(); }));
    EXPECT_EQ(source->cachedOrder()->records.at(1).id, recordID(2));
    EXPECT_EQ(read(0, 40, descending).rows.at(1).id, firstDescending);
}

TEST_F(TableDataSourceTest, AnOrderFromMemoryLastsAsLongAsTheTablesContent)
{
    SpreadsheetSheet loaded = repository->loadWorkbook(projectID).activeSheet();
    ASSERT_TRUE(loaded.recordsLoaded());
    const QList<ViewSortRule> descending { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::descending } };
    const QUuid firstDescending = read(0, 40, descending, loaded).rows.first().id;
    // The windows are cut from the records' places, which the source holds as the whole order.
    ASSERT_TRUE(waitUntil([&] { return source->heldOrder().has_value(); }));
    ASSERT_NE(source->heldOrder()->places, nullptr);
    EXPECT_EQ(source->heldOrder()->size(), sourceRecords);
    EXPECT_EQ(source->heldOrder()->recordAt(0), firstDescending);
    EXPECT_EQ(read(0, 40, descending).rows.first().id, firstDescending);

    // A save ends the windows but not the order, and the cells shown are the ones the order was
    // computed from: the table's in memory, whatever the file holds meanwhile.
    const TableDataWindow before = read(0, 40, descending, loaded);
    // Digit runs sort by their value: R400 is the greatest name.
    ASSERT_EQ(firstDescending, recordID(400));
    ASSERT_TRUE(waitUntil([&] { return source->heldOrder().has_value(); }));
    writeToDatabase(400, QStringLiteral("AAA"));
    source->discardOptimisticCells();
    EXPECT_TRUE(source->heldOrder().has_value());
    EXPECT_TRUE(source->cachedWindows().isEmpty());
    const TableDataWindow saved = read(0, 40, descending, loaded);
    EXPECT_EQ(saved.rows.first().id, firstDescending);
    EXPECT_EQ(saved.rows.first().cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("R400"));
    EXPECT_EQ(
        saved.rows.first().cellsByFieldID.value(fieldID(1)), before.rows.first().cellsByFieldID.value(fieldID(1)));

    // A change of the table in memory is a new order at once, shown with the store's overlay.
    const Cell edited = Cell::fromRawValue(QStringLiteral("ZZZ"));
    loaded.mutableCells().insert(CellAddress(loaded.firstRecordRow(), 1), edited);
    source->applyOptimisticCells({ { TableCellKey { recordID(1), fieldID(1) }, edited } });
    const TableDataWindow changed = read(0, 40, descending, loaded);
    EXPECT_EQ(changed.rows.first().id, recordID(1));
    EXPECT_EQ(changed.rows.first().cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("ZZZ"));
    EXPECT_EQ(changed.rows.at(1).id, firstDescending);

    // A record in memory that the file does not hold yet has its place and no cells.
    QList<QUuid> ids = loaded.recordIDs();
    ids.append(QUuid::createUuid());
    loaded.setRecordIDs(ids);
    const TableDataWindow grown = read(sourceRecords - 10, sourceRecords, {}, loaded);
    EXPECT_EQ(grown.totalRowCount, sourceRecords + 1);
    EXPECT_EQ(grown.rows.last().id, ids.last());
    EXPECT_TRUE(grown.rows.last().cellsByFieldID.isEmpty());
}

// A file of 2,500 records: column 1 "N<row>", column 2 a number with ties ((row * 7) % 1000).
class NumberViewFileTest : public StoreFixture {
protected:
    static constexpr qint64 rows = 2500;

    void SetUp() override
    {
        StoreFixture::SetUp();
        SpreadsheetSheet::CellMap cells;
        for (qint64 row = 1; row <= rows; ++row) {
            cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("N%1").arg(row)));
            cells.insert(CellAddress(row, 2), Cell::fromRawValue(QString::number((row * 7) % 1000)));
        }
        SheetView view = SheetView::makeDefault();
        const QUuid viewID = view.id;
        SpreadsheetSheet table(QUuid::createUuid(), QStringLiteral("Numbers"), cells, rows, 2, {},
            { { 2, SheetColumnType::number } }, {}, {}, {}, false, { view }, viewID);
        projectID = repository->createProject(Workbook(1, QStringLiteral("Numbers"), { table }, 0, {}, {}));
        workbook = repository->openProject(projectID);
        tableID = workbook.activeSheet().id();
    }

    std::unique_ptr<TableDataSource> newSource() const
    {
        return std::make_unique<TableDataSource>(*repository, projectID, tableID);
    }

    static TableDataWindow read(TableDataSource& from, qint64 first, qint64 end, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts)
    {
        QFuture<TableDataWindow> future = from.window(first, end, filters, sorts, 80);
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }

    // What a data source shows for the same rows once it holds the view's whole order: a
    // window past the first rows makes it read that order, or start reading it.
    TableDataWindow wholeOrderWindow(
        qint64 first, qint64 end, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts) const
    {
        const std::unique_ptr<TableDataSource> whole = newSource();
        read(*whole, rows - 40, rows, filters, sorts);
        EXPECT_TRUE(waitUntil([&] { return whole->cachedOrder().has_value(); }));
        return read(*whole, first, end, filters, sorts);
    }

    // Runs `work` on the file's reading connection, where a view's whole order is read, once
    // the reads queued there before it have ended.
    void onReadingConnection(const std::function<void(sqlite3*)>& work) const
    {
        ProjectConnectionRegistry::actor(repository->projectLocation(projectID).dbPath, *repository)
            ->submitRead([&](ProjectConnectionActor::ReadContext& context) { work(context.readConnection().handle()); })
            .waitForFinished();
    }

    QUuid projectID;
    QUuid tableID;
    Workbook workbook;
};

TEST_F(NumberViewFileTest, TheFirstRowsShowBeforeTheWholeOrderAndMatchIt)
{
    const QList<ViewSortRule> byNumber { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending },
        ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::ascending } };
    const QList<ViewFilterRule> above { ViewFilterRule(
        QUuid::createUuid(), 2, ViewFilterOperation::greaterThan, QStringLiteral("900")) };
    struct Case {
        const char* name;
        QList<ViewFilterRule> filters;
        QList<ViewSortRule> sorts;
        qint64 total;
    };
    // Most records pass: the head walks the records and counts the passing ones in the index.
    const QList<ViewFilterRule> most { ViewFilterRule(
        QUuid::createUuid(), 2, ViewFilterOperation::greaterThan, QStringLiteral("10")) };
    qint64 mostCount = 0;
    for (qint64 row = 1; row <= rows; ++row)
        mostCount += (row * 7) % 1000 > 10 ? 1 : 0;
    for (const Case& c : { Case { "sorted", {}, byNumber, rows }, Case { "filtered", above, {}, 240 },
             Case { "filtered and sorted", above, byNumber, 240 }, Case { "most pass", most, {}, mostCount },
             Case { "most pass, sorted", most, byNumber, mostCount } }) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TableDataSource> source = newSource();
        const TableDataWindow first = read(*source, 0, 40, c.filters, c.sorts);
        EXPECT_EQ(first.totalRowCount, c.total);
        EXPECT_EQ(first, wholeOrderWindow(0, 40, c.filters, c.sorts));
        // The rest of the order follows in the background, and the windows further down are
        // cut from it.
        ASSERT_TRUE(waitUntil([&] { return source->cachedOrder().has_value(); }));
        EXPECT_EQ(source->cachedOrder()->records.size(), c.total);
        EXPECT_EQ(read(*source, 150, 190, c.filters, c.sorts), wholeOrderWindow(150, 190, c.filters, c.sorts));
        EXPECT_EQ(read(*source, c.total - 40, c.total, c.filters, c.sorts),
            wholeOrderWindow(c.total - 40, c.total, c.filters, c.sorts));
    }
}

TEST_F(NumberViewFileTest, ASavedEditBetweenWindowsTakesItsPlaceInTheNextRevision)
{
    const QList<ViewSortRule> byNumber { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending } };
    const std::unique_ptr<TableDataSource> source = newSource();
    const TableDataWindow before = read(*source, 0, 40, {}, byNumber);
    const QUuid record = workbook.activeSheet().recordIDs().at(1000);
    const QUuid number = workbook.activeSheet().fieldIDs().at(1);
    ASSERT_NE(before.rows.first().id, record);
    repository->applyCellValueWritesAsync({ TableCellValueWrite { record, number, QStringLiteral("5000") } }, projectID)
        .waitForFinished();
    // A save ends the revision, and any order still being read for it.
    source->discardOptimisticCells();
    const TableDataWindow after = read(*source, 0, 40, {}, byNumber);
    EXPECT_EQ(after.rows.first().id, record);
    EXPECT_EQ(after.rows.at(1).id, before.rows.first().id);
    EXPECT_EQ(after, wholeOrderWindow(0, 40, {}, byNumber));
    ASSERT_TRUE(waitUntil([&] { return source->cachedOrder().has_value(); }));
    EXPECT_EQ(source->cachedOrder()->records.first().id, record);
    EXPECT_EQ(read(*source, 1200, 1240, {}, byNumber), wholeOrderWindow(1200, 1240, {}, byNumber));
}

// Stands in for the connection's filter function on one file: the first call holds the read
// that makes it until the test lets it go; every call passes the cell.
struct HeldFilterFunction {
    std::atomic<int> calls { 0 };
    std::atomic<bool> released { false };

    static void call(sqlite3_context* context, int, sqlite3_value**)
    {
        auto* self = static_cast<HeldFilterFunction*>(sqlite3_user_data(context));
        if (self->calls.fetch_add(1) == 0) {
            QDeadlineTimer limit(10000);
            while (!self->released.load() && !limit.hasExpired())
                QThread::msleep(1);
        }
        sqlite3_result_int(context, 1);
    }
    // In place of both forms of the rule: the view statement's and the one that reads a
    // filter's index.
    void install(sqlite3* database)
    {
        for (const char* name : { "zavovoz_view_match", "zavovoz_cell_match" })
            sqlite3_create_function_v2(
                database, name, 5, SQLITE_UTF8, this, &HeldFilterFunction::call, nullptr, nullptr, nullptr);
    }
};

TEST_F(NumberViewFileTest, AViewChangeStopsTheWholeOrderStillBeingReadForTheLastView)
{
    // Every record passes; the head of the view comes from its index, the whole order after
    // it from a pass over the filter's index, which asks the filter function once a cell.
    const QList<ViewFilterRule> everyRow { ViewFilterRule(
        QUuid::createUuid(), 1, ViewFilterOperation::contains, QStringLiteral("N")) };
    const QList<ViewSortRule> byNumber { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending } };
    HeldFilterFunction held;
    auto install = [&](bool heldFunction) {
        onReadingConnection([&](sqlite3* database) {
            if (heldFunction)
                held.install(database);
            else
                SqliteConnection::registerFunctions(database);
        });
    };
    install(true);
    const std::unique_ptr<TableDataSource> source = newSource();
    EXPECT_EQ(read(*source, 0, 40, everyRow, {}).totalRowCount, rows);
    ASSERT_TRUE(waitUntil([&] { return held.calls.load() > 0; }));

    // The next view's window does not wait for that read, which stops at once instead of
    // asking for the rest of the cells.
    QFuture<TableDataWindow> next = source->window(0, 40, {}, byNumber, 80);
    ASSERT_TRUE(waitUntil([&] { return next.isFinished(); }));
    held.released = true;
    install(false);
    EXPECT_LT(held.calls.load(), rows);
    EXPECT_EQ(next.result(), wholeOrderWindow(0, 40, {}, byNumber));
    // The order taken in is the next view's, read behind its head.
    ASSERT_TRUE(waitUntil([&] { return source->cachedOrder().has_value(); }));
    EXPECT_EQ(source->cachedOrder()->records.size(), rows);
    EXPECT_EQ(source->cachedOrder()->records.first().id, next.result().rows.first().id);
    EXPECT_EQ(read(*source, 1200, 1240, {}, byNumber), wholeOrderWindow(1200, 1240, {}, byNumber));
}

TEST_F(NumberViewFileTest, AWholeOrderStillBeingReadStopsWhenItsDataSourceGoes)
{
    const QList<ViewFilterRule> everyRow { ViewFilterRule(
        QUuid::createUuid(), 1, ViewFilterOperation::contains, QStringLiteral("N")) };
    HeldFilterFunction held;
    onReadingConnection([&](sqlite3* database) { held.install(database); });
    std::unique_ptr<TableDataSource> source = newSource();
    EXPECT_EQ(read(*source, 0, 40, everyRow, {}).totalRowCount, rows);
    ASSERT_TRUE(waitUntil([&] { return held.calls.load() > 0; }));
    // Nobody can take the order in any more: the read ends instead of testing every cell.
    source.reset();
    held.released = true;
    onReadingConnection([](sqlite3* database) { SqliteConnection::registerFunctions(database); });
    EXPECT_LT(held.calls.load(), rows);
    const std::unique_ptr<TableDataSource> next = newSource();
    EXPECT_EQ(read(*next, 0, 40, everyRow, {}), wholeOrderWindow(0, 40, everyRow, {}));
}

TEST_F(NumberViewFileTest, AWindowFarDownComesFromItsIndexWhileTheWholeOrderIsStillBeingRead)
{
    const ViewSortRule byName { QUuid::createUuid(), 1, ViewSortDirection::descending };
    const ViewSortRule byNumber { QUuid::createUuid(), 2, ViewSortDirection::ascending };
    struct Case {
        const char* name;
        QList<ViewSortRule> sorts;
    };
    // The numbers tie in groups across the rows stepped over; the names order "N10" after "N9".
    const QList<Case> cases { { "the table's order", {} }, { "a number, ties by a text", { byNumber, byName } },
        { "a text, descending", { byName } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file's reading connection is busy with an earlier read until the windows are in.
        std::atomic<bool> released { false };
        ProjectConnectionRegistry::actor(repository->projectLocation(projectID).dbPath, *repository)
            ->submitRead([&](ProjectConnectionActor::ReadContext&) {
                QDeadlineTimer limit(10000);
                while (!released.load() && !limit.hasExpired())
                    QThread::msleep(1);
            });
        const std::unique_ptr<TableDataSource> source = newSource();
        read(*source, 0, 40, {}, c.sorts);
        QList<QPair<qint64, TableDataWindow>> jumped;
        for (const qint64 from : { qint64(2100), qint64(1337), rows - 40 })
            jumped.append({ from, read(*source, from, from + 40, {}, c.sorts) });
        EXPECT_FALSE(source->cachedOrder().has_value());
        released = true;
        for (const auto& [from, window] : jumped) {
            EXPECT_EQ(window.totalRowCount, rows);
            EXPECT_EQ(window, wholeOrderWindow(from, from + 40, {}, c.sorts)) << "from " << from;
        }
    }
}

TEST_F(TableDataSourceTest, ACancelledReadStopsWaitingForABusyWriterAndCachesNothing)
{
    const ProjectLocation location = repository->projectLocation(projectID);
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(location.dbPath);
    gate.lock(); // a writer holds the file
    QFuture<TableDataWindow> waiting = source->window(0, 40, {}, {}, 80);
    runEventLoop(30);
    EXPECT_FALSE(waiting.isFinished());
    waiting.cancel();
    ASSERT_TRUE(waitUntil([&] { return waiting.isFinished(); }, 2000));
    gate.unlock();
    runEventLoop(30);
    EXPECT_TRUE(source->cachedWindows().isEmpty());
}

TEST_F(TableDataSourceTest, JustEditedCellsShowUntilTheDatabaseHoldsThem)
{
    read(0, 40);
    const QUuid unlisted = QUuid::createUuid();
    source->applyOptimisticCells({
        { TableCellKey { recordID(1), fieldID(1) }, Cell::fromRawValue(QStringLiteral("Edited")) },
        { TableCellKey { recordID(2), fieldID(1) }, std::nullopt },
        { TableCellKey { recordID(3), unlisted }, Cell::fromRawValue(QStringLiteral("Nowhere")) },
    });
    // Also over a window served from the cache.
    QFuture<TableDataWindow> cached = source->window(0, 40, {}, {}, 80);
    ASSERT_TRUE(cached.isFinished());
    const TableDataWindow shown = cached.result();
    EXPECT_EQ(shown.rows.at(0).cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("Edited"));
    EXPECT_FALSE(shown.rows.at(1).cellsByFieldID.contains(fieldID(1)));
    EXPECT_FALSE(shown.rows.at(2).cellsByFieldID.contains(unlisted));

    // Once a read shows the saved value the entry goes, so a later change that reaches the
    // database by another road (an undo, an automation) is shown instead of the old edit.
    writeToDatabase(1, QStringLiteral("Edited"));
    read(0, 41);
    EXPECT_FALSE(source->optimisticCells().contains(TableCellKey { recordID(1), fieldID(1) }));
    writeToDatabase(1, QStringLiteral("Undone"));
    EXPECT_EQ(read(0, 42).rows.at(0).cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("Undone"));
    EXPECT_TRUE(source->optimisticCells().contains(TableCellKey { recordID(2), fieldID(1) })); // not yet saved

    // A save of the whole project drops every entry and the cached windows with them.
    source->discardOptimisticCells();
    EXPECT_EQ(read(0, 40).rows.at(1).cellsByFieldID.value(fieldID(1)).rawValue, QStringLiteral("R2"));
}

TEST_F(TableDataSourceTest, TheStoreCancelsASupersededWindowAndShowsTheLatest)
{
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);
    storeContext(*store).setActiveProjectID(projectID);
    const ProjectLocation location = repository->projectLocation(projectID);
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(location.dbPath);
    gate.lock();
    store->loadActiveTableWindow(0, 40);
    store->loadActiveTableWindow(200, 240);
    gate.unlock();
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }));
    EXPECT_EQ(store->activeTableDataWindow()->offset, 120);
    runEventLoop(30);
    EXPECT_EQ(store->activeTableDataWindow()->offset, 120);
    EXPECT_EQ(StoreContextAccess::tableDataSource(*store, tableID)->cachedWindows().keys(),
        (QList<TableDataSource::RowRange> { TableDataSource::RowRange(120, 320) }));
}

TEST_F(TableDataSourceTest, AnUndoneCellShowsAsTheWorkbookHasItNotAsItWasEdited)
{
    // Through the window's undo menu and by applying the step directly: both show the cell
    // as the workbook has it over the edit still waiting in the overlay.
    for (const bool throughMenu : { true, false }) {
        SCOPED_TRACE(throughMenu ? "undo menu" : "applied step");
        auto window = makeStore();
        UndoManager manager;
        window->setNativeUndoManager(&manager);
        storeContext(*window).setWorkbook(workbook);
        storeContext(*window).setHasActiveDocument(true);
        storeContext(*window).setActiveProjectID(projectID);
        window->loadActiveTableWindow(0, 40);
        ASSERT_TRUE(waitUntil([&] { return window->activeTableDataWindow().has_value(); }));
        StoreContextAccess::tableDataSource(*window, tableID)
            ->applyOptimisticCells(
                { { TableCellKey { recordID(1), fieldID(1) }, Cell::fromRawValue(QStringLiteral("Edited")) } });

        const qint64 row = workbook.activeSheet().firstRecordRow(); // the row of recordID(1)
        SheetCommand command;
        command.actionName = QStringLiteral("Edit");
        command.oldCells.insert(CellAddress(row, 1), CellSnapshot { Cell::fromRawValue(QStringLiteral("Before")) });
        command.newCells.insert(CellAddress(row, 1), CellSnapshot { Cell::fromRawValue(QStringLiteral("Edited")) });
        if (throughMenu) {
            storeAreas(*window).undoHistory().recordUndoCommand(command);
            ASSERT_TRUE(manager.undo());
        } else {
            storeAreas(*window).undoHistory().applySheetCommand(command, UndoDirection::undo);
        }
        auto shown = [&] {
            const auto& rows = window->activeTableDataWindow();
            return rows ? rows->rows.first().cellsByFieldID.value(fieldID(1)).rawValue : QString();
        };
        EXPECT_TRUE(waitUntil([&] { return shown() == QStringLiteral("Before"); }));
    }
}

} // namespace
} // namespace zavovoz::testing
