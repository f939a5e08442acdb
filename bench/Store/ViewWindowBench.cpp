// The grid's row windows of a sorted (by a number and by a text), a filtered, a searched and a
// filtered and sorted view, read through the
// store's table data source as the grid asks for them (40 visible rows, the store's overscan
// of 80), at 10,000, 100,000 and (with ZAVOVOZ_BENCH_MILLION=1) 1,000,000 records (whose file
// takes minutes to write: ZAVOVOZ_BENCH_PROJECT_CACHE names a folder that keeps it), on both
// roads: the order read from the file (a project still opening) and the order computed from
// the whole table in memory (a loaded project):
//  - the first window of a view revision (a fresh data source), beside the first window of
//    the unsorted, unfiltered table on the same road in the same iteration as the baseline;
//    on the file road also each after the whole order of another view was read, whose pages
//    then fill the connection's page cache, and for a filter the exact count of the view's
//    rows alone, read from the filter's index;
//  - a later window of the same revision (rows from the middle of the view), beside the
//    unsorted window of the same rows;
//  - a window from the middle of a view asked for first (a jump before any order was read),
//    beside the unsorted window of the same rows asked for first; and on the file road the
//    same jump asked for right after the first window, while the whole order is still being
//    read behind it (runJumpAfterFirstWindow).
// On the memory road the table's column orders are built first, untimed, as the store has
// them built once a project is open (sort_index_build_ms, when they were built for the case;
// runSortIndexBuild times building them for a new content of the table, alone and with an
// edit of one cell followed while they are built).
// First windows and jumps also give longest_block_ms: the longest the main thread was held,
// by the call that asks for the window or by one event until it is in.
//  - the first window after a change of view while the whole order of the view before is
//    still being read, beside the same window of an idle file;
//  - the first window after an edit of one cell on the memory road (the order of the view's
//    last content updated by the edited record), beside the unsorted window after the same
//    edit, with longest_block_ms.
// A view's search has no window road of its own yet; the searched view is a "contains" filter
// on a text field, which is how a search narrows the rows. Pick cases with --benchmark_filter.

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "BenchSupport/MainThreadTimingApplication.h"
#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/Data/TableDataSource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

constexpr qint64 visibleRows = 40;
constexpr qint64 overscan = 80;

enum class ViewKind { plain, sorted, sortedText, filtered, searched, filteredSorted };
enum class Road { file, memory };

// The loaded table as the store holds it once the project is open: its column orders worked
// out in the background (prepared when the store installs the workbook), waited for untimed.
std::optional<SpreadsheetSheet> loadedTable(Road road, qint64 records, double* indexSeconds = nullptr)
{
    if (road == Road::file)
        return std::nullopt;
    const SpreadsheetSheet& table = BenchProjects::loaded(records).sheets().at(0);
    const double seconds = BenchMeasures::secondsOf([&] {
        SheetSortIndexes::shared().prepare(table);
        SheetSortIndexes::shared().waitForBuilds();
    });
    if (indexSeconds)
        *indexSeconds = seconds;
    return table;
}

TableDataSourceView viewOf(ViewKind kind)
{
    switch (kind) {
    case ViewKind::plain:
        return {};
    case ViewKind::sorted:
        return { {}, { ViewSortRule { QUuid::createUuid(), 6, ViewSortDirection::descending } }, std::nullopt };
    case ViewKind::sortedText:
        return { {}, { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::ascending } }, std::nullopt };
    case ViewKind::filtered:
        return { { ViewFilterRule(QUuid::createUuid(), 7, ViewFilterOperation::greaterThan, QStringLiteral("500000")) },
            {}, std::nullopt };
    case ViewKind::searched:
        return { { ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::contains, QStringLiteral("77 of")) }, {},
            std::nullopt };
    case ViewKind::filteredSorted:
        return { { ViewFilterRule(QUuid::createUuid(), 7, ViewFilterOperation::greaterThan, QStringLiteral("500000")) },
            { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::ascending } }, std::nullopt };
    }
    return {};
}

// Waits on the main thread's event loop, where the data source finishes its futures.
TableDataWindow await(QFuture<TableDataWindow> future)
{
    QFutureWatcher<TableDataWindow> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

QString caseName(ViewKind kind, Road road)
{
    return QString::number(int(kind)) + (road == Road::file ? QStringLiteral(" file") : QStringLiteral(" memory"));
}

// Waits, untimed, until the file's connections have run the work queued on them, such as the
// whole order a data source reads in the background after the head of a view: otherwise the
// next window measured would share the machine with it.
void settle(const StoredBenchProject& stored)
{
    const std::shared_ptr<ProjectConnectionActor> actor
        = ProjectConnectionRegistry::actor(stored.path, BenchProjects::repository());
    actor->submitRead([](ProjectConnectionActor::ReadContext&) {}).waitForFinished();
    actor->run([](ProjectConnectionActor::Context&) {});
}

// The file's size and the share of it that the cells' text sort keys take, in megabytes.
void reportFileSize(benchmark::State& state, const StoredBenchProject& stored)
{
    ProjectDatabase database = BenchProjects::repository().openProjectDatabase(stored.path);
    double total = 0;
    double textKeys = 0;
    database.connection().queryFirst(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), "
                                                    "pragma_page_size()"),
        {}, [&](const SqliteRow& row) { total = double(row.integer(0)); });
    database.connection().queryFirst(QStringLiteral("SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE name = ?"),
        { SqlValue(TextSortKeys::tableName()) }, [&](const SqliteRow& row) { textKeys = double(row.integer(0)); });
    state.counters["file_mb"] = total / 1e6;
    state.counters["text_key_index_mb"] = textKeys / 1e6;
}

// The CPU time of every thread of the process over our windows (the main thread's and the
// file connection's): steadier than wall time on a loaded machine, where a window waits for a core.
void reportCpu(benchmark::State& state, double oursCpuSeconds)
{
    state.counters["ours_cpu_ms"] = oursCpuSeconds * 1e3 / double(qMax<qint64>(state.iterations(), 1));
}

TableDataWindow window(
    TableDataSource& source, qint64 from, const TableDataSourceView& view, const std::optional<SpreadsheetSheet>& table)
{
    return await(source.window(from, from + visibleRows, view.filters, view.sorts, overscan, table));
}

// The window, and the longest the main thread was held for it since `longest` was last read.
TableDataWindow heldWindow(TableDataSource& source, qint64 from, const TableDataSourceView& view,
    const std::optional<SpreadsheetSheet>& table, qint64& longest)
{
    MainThreadTimingApplication& heartbeat = *MainThreadTimingApplication::instance();
    heartbeat.reset();
    QFuture<TableDataWindow> future;
    heartbeat.timeCall(
        [&] { future = source.window(from, from + visibleRows, view.filters, view.sorts, overscan, table); });
    TableDataWindow read = await(future);
    longest = std::max(longest, heartbeat.longestNanoseconds);
    return read;
}

void reportLongestBlock(benchmark::State& state, qint64 longestNanoseconds)
{
    state.counters["longest_block_ms"] = double(longestNanoseconds) / 1e6;
}

// Reads, untimed, the whole order of a view sorted by a text on the file's connection, as a
// person's view before was read once it had been open a while: the pages it read are what
// the connection's page cache holds when the next view is asked for.
void readOtherWholeOrder(const StoredBenchProject& stored)
{
    const TableDataSourceView other = viewOf(ViewKind::sortedText);
    ProjectConnectionRegistry::actor(stored.path, BenchProjects::repository())
        ->run([&](ProjectConnectionActor::Context& context) {
            TableRecordOrderReader::read(stored.tableID(), other.filters, other.sorts, context.writeConnection());
        });
}

enum class Cache { warm, afterWholeOrder };

// The exact count of a filtered view's rows alone, as its filter's typed index gives it: the
// part of the first window that grows with the records that pass. Zero where no typed index
// counts the view's one filter.
double countSeconds(const StoredBenchProject& stored, const TableDataSourceView& view)
{
    if (view.filters.size() != 1)
        return 0;
    double seconds = 0;
    ProjectConnectionRegistry::actor(stored.path, BenchProjects::repository())
        ->run([&](ProjectConnectionActor::Context& context) {
            SqliteConnection& connection = context.writeConnection();
            const QMap<qint64, StoredField> byColumn
                = TableRecordOrderReader::fieldsByColumn(ProjectReader::loadFields(stored.tableID(), connection));
            const ViewFilterRule& rule = view.filters.first();
            bool answered = false;
            seconds = BenchMeasures::secondsOf([&] {
                answered = RecordFilterClause::countPassingTypedCellRecords(
                    rule, byColumn.value(rule.column), TextEquality::substring, connection)
                               .has_value();
            });
            // A filter its typed index does not count is counted by reading its records.
            if (!answered)
                seconds = 0;
        });
    return seconds;
}

void runFirstWindow(benchmark::State& state, ViewKind kind, Road road, Cache cache = Cache::warm)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    double indexSeconds = 0;
    const std::optional<SpreadsheetSheet> table = loadedTable(road, state.range(0), &indexSeconds);
    const TableDataSourceView view = viewOf(kind);
    double ours = 0;
    double oursCpu = 0;
    double baseline = 0;
    double count = 0;
    qint64 rows = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        {
            if (cache == Cache::afterWholeOrder)
                readOtherWholeOrder(stored);
            TableDataSource plain(BenchProjects::repository(), stored.projectID, stored.tableID());
            baseline += BenchMeasures::secondsOf([&] { window(plain, 0, viewOf(ViewKind::plain), table); });
        }
        // The whole order read behind the head belongs to a source that is gone: it stops.
        settle(stored);
        if (cache == Cache::afterWholeOrder)
            readOtherWholeOrder(stored);
        double seconds = 0;
        {
            TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
            const double cpuBefore = BenchMeasures::processCpuSeconds();
            seconds = BenchMeasures::secondsOf([&] { rows = heldWindow(source, 0, view, table, longest).rows.size(); });
            oursCpu += BenchMeasures::processCpuSeconds() - cpuBefore;
        }
        settle(stored);
        if (road == Road::file)
            count += countSeconds(stored, view);
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    BenchMeasures::reportFlatness(state, QStringLiteral("first ") + caseName(kind, road), ours, 50);
    if (count > 0)
        state.counters["count_alone_ms"] = count * 1e3 / double(qMax<qint64>(state.iterations(), 1));
    reportCpu(state, oursCpu);
    reportFileSize(state, stored);
    reportLongestBlock(state, longest);
    state.counters["rows"] = double(rows);
    // The first time for a table's content: building its column orders (in the background).
    if (road == Road::memory && indexSeconds > 0.001)
        state.counters["sort_index_build_ms"] = indexSeconds * 1e3;
}

void runJumpedWindow(benchmark::State& state, ViewKind kind, Road road)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    const std::optional<SpreadsheetSheet> table = loadedTable(road, state.range(0));
    const TableDataSourceView view = viewOf(kind);
    qint64 total = 0;
    {
        TableDataSource counting(BenchProjects::repository(), stored.projectID, stored.tableID());
        total = window(counting, 0, view, table).totalRowCount;
    }
    settle(stored);
    qint64 offset = 0;
    qint64 longest = 0;
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        // A new place each time, in the middle half of the view.
        offset = (offset + 2 * (visibleRows + overscan)) % qMax<qint64>(total / 2, 1);
        const qint64 from = total / 4 + offset;
        {
            TableDataSource plain(BenchProjects::repository(), stored.projectID, stored.tableID());
            baseline += BenchMeasures::secondsOf([&] { window(plain, from, viewOf(ViewKind::plain), table); });
        }
        settle(stored);
        double seconds = 0;
        {
            TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
            seconds = BenchMeasures::secondsOf([&] { heldWindow(source, from, view, table, longest); });
        }
        settle(stored);
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    BenchMeasures::reportFlatness(state, QStringLiteral("jumped ") + caseName(kind, road), ours, 50);
    reportLongestBlock(state, longest);
    state.counters["view_rows"] = double(total);
}

void runLaterWindow(benchmark::State& state, ViewKind kind, Road road)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    const std::optional<SpreadsheetSheet> table = loadedTable(road, state.range(0));
    const TableDataSourceView view = viewOf(kind);
    TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
    TableDataSource plain(BenchProjects::repository(), stored.projectID, stored.tableID());
    const TableDataWindow first = window(source, 0, view, table);
    window(plain, 0, viewOf(ViewKind::plain), table);
    // The whole orders read behind the heads are taken in on the main thread.
    settle(stored);
    QCoreApplication::processEvents();
    const qint64 middle = first.totalRowCount / 2;
    qint64 offset = 0;
    double ours = 0;
    double oursCpu = 0;
    double baseline = 0;
    for (auto _ : state) {
        // A new range each time, so no iteration is served from the exact-range cache.
        offset = (offset + 2 * (visibleRows + overscan)) % qMax<qint64>(middle, 1);
        const qint64 from = middle / 2 + offset;
        settle(stored);
        baseline += BenchMeasures::secondsOf([&] { window(plain, from, viewOf(ViewKind::plain), table); });
        settle(stored);
        const double cpuBefore = BenchMeasures::processCpuSeconds();
        const double seconds = BenchMeasures::secondsOf([&] { window(source, from, view, table); });
        oursCpu += BenchMeasures::processCpuSeconds() - cpuBefore;
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    BenchMeasures::reportFlatness(state, QStringLiteral("later ") + caseName(kind, road), ours, 10);
    reportCpu(state, oursCpu);
    state.counters["view_rows"] = double(first.totalRowCount);
}

// A window from the middle of a view asked for on the database road right after its first
// window, while the whole order is still being read behind that window (a person dragging the
// scroll bar at once), beside the same jump in the unsorted, unfiltered table.
void runJumpAfterFirstWindow(benchmark::State& state, ViewKind kind)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    const TableDataSourceView view = viewOf(kind);
    const auto jump = [&](const TableDataSourceView& jumped) {
        TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
        const TableDataWindow first = window(source, 0, jumped, std::nullopt);
        const qint64 middle = first.totalRowCount / 2;
        const double seconds = BenchMeasures::secondsOf([&] { window(source, middle, jumped, std::nullopt); });
        return std::pair { seconds, first.totalRowCount };
    };
    double ours = 0;
    double baseline = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        baseline += jump(viewOf(ViewKind::plain)).first;
        settle(stored);
        const auto [seconds, total] = jump(view);
        settle(stored);
        rows = total;
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    BenchMeasures::reportFlatness(state, QStringLiteral("jumped ") + caseName(kind, Road::file), ours, 50);
    state.counters["view_rows"] = double(rows);
}

void runEditedWindow(benchmark::State& state, ViewKind kind)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    SpreadsheetSheet table = *loadedTable(Road::memory, state.range(0));
    const TableDataSourceView view = viewOf(kind);
    TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
    TableDataSource plain(BenchProjects::repository(), stored.projectID, stored.tableID());
    window(source, 0, view, table);
    window(plain, 0, viewOf(ViewKind::plain), table);
    const qint64 records = qint64(table.recordIDs().size());
    double ours = 0;
    double baseline = 0;
    qint64 edit = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        // One cell of a record somewhere in the table, in a sorted and a filtered column.
        const qint64 row = table.firstRecordRow() + (edit * 7919) % records;
        for (const qint64 column : { 2, 6, 7 })
            table.mutableCells().insert(
                CellAddress(row, column), Cell::fromRawValue(QString::number((edit * 104729) % 1000003)));
        ++edit;
        const std::optional<SpreadsheetSheet> edited = table;
        settle(stored);
        baseline += BenchMeasures::secondsOf([&] { window(plain, 0, viewOf(ViewKind::plain), edited); });
        settle(stored);
        const double seconds = BenchMeasures::secondsOf([&] { heldWindow(source, 0, view, edited, longest); });
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    reportLongestBlock(state, longest);
}

// The first window after a change of view on the database road, asked for while the whole
// order of the view before (sorted by a text) is still being read behind its first rows,
// beside the same window asked for of an idle file.
void runViewChange(benchmark::State& state)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    const TableDataSourceView before = viewOf(ViewKind::sortedText);
    const TableDataSourceView after = viewOf(ViewKind::sorted);
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        {
            TableDataSource idle(BenchProjects::repository(), stored.projectID, stored.tableID());
            baseline += BenchMeasures::secondsOf([&] { window(idle, 0, after, std::nullopt); });
        }
        settle(stored);
        double seconds = 0;
        {
            TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
            window(source, 0, before, std::nullopt);
            seconds = BenchMeasures::secondsOf([&] { window(source, 0, after, std::nullopt); });
        }
        settle(stored);
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
}

// A new content of the table, for which no column order is built yet.
void giveNewContent(SpreadsheetSheet& table, qint64& edit)
{
    table.mutableCells().insert(
        CellAddress(table.firstRecordRow(), 2), Cell::fromRawValue(QStringLiteral("Edit %1").arg(++edit)));
}

// What happens while the column orders are built: nothing, or an edit of one cell once half
// the columns' orders are in (a person editing a table that has just opened).
enum class DuringBuild { nothing, edit };

// Building the column orders of a loaded table's new content, as the store starts it once a
// project's workbook is in, until the last column's order and texts are in (on their own
// threads), for the edited content where an edit is followed meanwhile.
void runSortIndexBuild(benchmark::State& state, DuringBuild during)
{
    SpreadsheetSheet table = BenchProjects::loaded(state.range(0)).sheets().at(0);
    SheetSortIndexes& indexes = SheetSortIndexes::shared();
    qint64 edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        giveNewContent(table, edit);
        SpreadsheetSheet edited = table;
        giveNewContent(edited, edit);
        state.ResumeTiming();
        const double seconds = BenchMeasures::secondsOf([&] {
            indexes.prepare(table);
            if (during == DuringBuild::edit) {
                const auto ordersIn = [&] {
                    qint64 built = 0;
                    for (qint64 column = 1; column <= table.columnCountHint(); ++column)
                        built += indexes.columnOrder(table, column) ? 1 : 0;
                    return built;
                };
                while (ordersIn() < table.columnCountHint() / 2)
                    QThread::msleep(1);
                indexes.follow(table, edited);
            }
            indexes.waitForBuilds();
        });
        state.SetIterationTime(seconds);
        if (during == DuringBuild::edit)
            table = edited;
    }
    state.counters["columns"] = double(table.columnCountHint());
}

// The table leaving (its project closed, the application quitting) while its column orders are
// being built: until every build has stopped.
void runSortIndexStop(benchmark::State& state)
{
    SpreadsheetSheet table = BenchProjects::loaded(state.range(0)).sheets().at(0);
    qint64 edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        giveNewContent(table, edit);
        SheetSortIndexes::shared().prepare(table);
        // Under way: the columns' sorts have started.
        QThread::msleep(300);
        state.ResumeTiming();
        const double seconds = BenchMeasures::secondsOf([&] {
            SheetSortIndexes::shared().remove({ table.id() });
            SheetSortIndexes::shared().waitForBuilds();
        });
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(runSortIndexStop)
    ->Apply(BenchMeasures::flatSizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSortIndexBuild, alone, DuringBuild::nothing)
    ->Apply(BenchMeasures::flatSizes)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSortIndexBuild, with_edit, DuringBuild::edit)
    ->Apply(BenchMeasures::flatSizes)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(runViewChange)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

#define ZAVOVOZ_WINDOW_BENCH(run, name, kind, road)                                                                    \
    BENCHMARK_CAPTURE(run, name, kind, road)                                                                           \
        ->Apply(BenchMeasures::flatSizes)                                                                              \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)

ZAVOVOZ_WINDOW_BENCH(runFirstWindow, sorted_file, ViewKind::sorted, Road::file);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, sorted_text_file, ViewKind::sortedText, Road::file);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, filtered_file, ViewKind::filtered, Road::file);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, searched_file, ViewKind::searched, Road::file);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, filtered_sorted_file, ViewKind::filteredSorted, Road::file);
// A whole order takes seconds at a million records: a few iterations tell the cost.
#define ZAVOVOZ_WINDOW_AFTER_ORDER_BENCH(name, kind)                                                                   \
    BENCHMARK_CAPTURE(runFirstWindow, name, kind, Road::file, Cache::afterWholeOrder)                                  \
        ->Apply(BenchMeasures::flatSizes)                                                                              \
        ->Iterations(8)                                                                                                \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)

ZAVOVOZ_WINDOW_AFTER_ORDER_BENCH(sorted_file_after_whole_order, ViewKind::sorted);
ZAVOVOZ_WINDOW_AFTER_ORDER_BENCH(filtered_file_after_whole_order, ViewKind::filtered);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, sorted_memory, ViewKind::sorted, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, sorted_text_memory, ViewKind::sortedText, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, filtered_memory, ViewKind::filtered, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, searched_memory, ViewKind::searched, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runFirstWindow, filtered_sorted_memory, ViewKind::filteredSorted, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runLaterWindow, sorted_file, ViewKind::sorted, Road::file);
ZAVOVOZ_WINDOW_BENCH(runLaterWindow, sorted_text_file, ViewKind::sortedText, Road::file);
ZAVOVOZ_WINDOW_BENCH(runLaterWindow, filtered_file, ViewKind::filtered, Road::file);
ZAVOVOZ_WINDOW_BENCH(runLaterWindow, searched_file, ViewKind::searched, Road::file);
ZAVOVOZ_WINDOW_BENCH(runLaterWindow, sorted_memory, ViewKind::sorted, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runLaterWindow, filtered_memory, ViewKind::filtered, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runLaterWindow, searched_memory, ViewKind::searched, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, sorted_file, ViewKind::sorted, Road::file);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, sorted_text_file, ViewKind::sortedText, Road::file);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, filtered_file, ViewKind::filtered, Road::file);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, searched_file, ViewKind::searched, Road::file);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, filtered_sorted_file, ViewKind::filteredSorted, Road::file);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, sorted_memory, ViewKind::sorted, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, sorted_text_memory, ViewKind::sortedText, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, filtered_memory, ViewKind::filtered, Road::memory);
ZAVOVOZ_WINDOW_BENCH(runJumpedWindow, searched_memory, ViewKind::searched, Road::memory);
#define ZAVOVOZ_JUMP_AFTER_FIRST_BENCH(name, kind)                                                                     \
    BENCHMARK_CAPTURE(runJumpAfterFirstWindow, name, kind)                                                             \
        ->Apply(BenchMeasures::flatSizes)                                                                              \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)

ZAVOVOZ_JUMP_AFTER_FIRST_BENCH(sorted_file, ViewKind::sorted);
ZAVOVOZ_JUMP_AFTER_FIRST_BENCH(sorted_text_file, ViewKind::sortedText);
// Filters give no index to step to: these wait for the whole order.
ZAVOVOZ_JUMP_AFTER_FIRST_BENCH(filtered_file, ViewKind::filtered)->Iterations(4);
ZAVOVOZ_JUMP_AFTER_FIRST_BENCH(searched_file, ViewKind::searched)->Iterations(4);
ZAVOVOZ_JUMP_AFTER_FIRST_BENCH(filtered_sorted_file, ViewKind::filteredSorted)->Iterations(4);
#define ZAVOVOZ_EDITED_WINDOW_BENCH(name, kind)                                                                        \
    BENCHMARK_CAPTURE(runEditedWindow, name, kind)                                                                     \
        ->Apply(BenchMeasures::flatSizes)                                                                              \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)

ZAVOVOZ_EDITED_WINDOW_BENCH(sorted_memory, ViewKind::sorted);
ZAVOVOZ_EDITED_WINDOW_BENCH(filtered_memory, ViewKind::filtered);
ZAVOVOZ_EDITED_WINDOW_BENCH(filtered_sorted_memory, ViewKind::filteredSorted);
