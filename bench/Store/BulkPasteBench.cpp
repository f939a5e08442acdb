// A paste of 10,000 rows by 5 columns into the text fields of a stored table of 10,000 and of
// 100,000 records, through the store's table edit road as the grid's paste hands it over: the
// time until the grid's loaded rows show it (the paste call returns with them updated) and the
// time until the engine has stored it and the store has published it, against a raw batch
// UPDATE of the same cells on the SQLite C API in the same iteration (ratio = saved / raw,
// target 2), and the saved time against that at the smaller table (vs_smallest, target 1.3:
// the paste must not grow with the table). The process's CPU time of both sides is reported
// beside them (cpu_ratio, cpu_vs_smallest), as the wall time on a shared machine also holds
// waits for a core and for the disk. The project file's size is reported as file_mb.
// The first paste into the freshly stored table replaces its own scattered values, whose
// index entries lie all over the file; it is timed apart (first_paste_ms) and followed by one
// raw update, untimed, so that every timed write, ours and the raw one, replaces the cells the
// other side wrote last, and the two take turns at going first.
// The longest single stretch the main thread was kept busy (target 16 ms) is the larger
// of the paste call and the longest gap between the ticks of a 1 ms heartbeat timer while the
// engine runs and the result is published. On a shared machine those gaps also hold the time
// the thread waited for a core, so the main thread's own CPU time in its longest stretch is
// reported beside them (longest_main_thread_cpu_ms).

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "BenchSupport/RawProjectFile.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>

using namespace zavovoz;

namespace {

constexpr qint64 pastedRows = 10000;
constexpr qint64 pastedColumns = 5;

struct OpenStore {
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
};

void runEventLoopUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
}

// The stored project of `recordCount` records open in a store, its whole table loaded, as a
// window shows it.
OpenStore& openStore(qint64 recordCount)
{
    static std::map<qint64, OpenStore*> stores;
    OpenStore*& shared = stores[recordCount];
    if (!shared) {
        const StoredBenchProject& stored = BenchProjects::stored(recordCount);
        auto* made = new OpenStore;
        made->store = std::make_unique<SpreadsheetStore>(BenchProjects::repository(), false, made->identity);
        // Saves are the engine's here; the autosave's wait never ends within a run.
        storeAreas(*made->store)
            .autosaveScheduler()
            .setDelays(std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1));
        made->store->openProject(stored.projectID, QStringLiteral("Opened"));
        runEventLoopUntil([made] {
            const SpreadsheetStore& store = *made->store;
            return !store.isFullWorkbookLoading() && store.workbook().activeSheet().recordsLoaded()
                && store.activeTableDataWindow() && !store.activeTableDataWindow()->rows.isEmpty();
        });
        shared = made;
    }
    return *shared;
}

PasteInput pasteOf(int iteration)
{
    PasteInput input;
    input.anchorRow = 2;
    input.anchorColumn = 1;
    input.statusText = QStringLiteral("Pasted cells");
    input.rows.reserve(pastedRows);
    input.targets.reserve(pastedRows);
    for (qint64 row = 0; row < pastedRows; ++row) {
        QStringList texts;
        QList<CellAddress> targets;
        for (qint64 column = 1; column <= pastedColumns; ++column) {
            texts.append(QStringLiteral("p%1 r%2 c%3").arg(iteration).arg(row).arg(column));
            targets.append(CellAddress(row + 2, column));
        }
        input.rows.append(texts);
        input.targets.append(targets);
    }
    return input;
}

QList<TableCellValueWrite> rawWritesOf(const SpreadsheetSheet& table, int iteration)
{
    QList<TableCellValueWrite> writes;
    writes.reserve(pastedRows * pastedColumns);
    for (qint64 row = 0; row < pastedRows; ++row)
        for (qint64 column = 1; column <= pastedColumns; ++column)
            writes.append({ *table.recordID(row + 2), *table.fieldID(column),
                QStringLiteral("raw%1 r%2 c%3").arg(iteration).arg(row).arg(column) });
    return writes;
}

bool settled(SpreadsheetStore& store)
{
    return !store.gridSession().bulkTableEditState() && !storeAreas(store).bulkEdits().isApplying()
        && storeAreas(store).localSaveQueue().localProjectSaveQueue().isEmpty()
        && !storeAreas(store).localSaveQueue().isDraining();
}

// One paste through the store until it is stored and published, with what it kept the main
// thread busy; false (the state's error set) when it went wrong.
struct PasteTimes {
    double shown = 0; // seconds until the call returned with the loaded rows updated
    double saved = 0; // seconds until stored and published
    double cpu = 0; // the process's CPU seconds meanwhile
    double longestStretch = 0; // seconds
    double longestCpu = 0; // milliseconds
};

bool pasteThroughStore(benchmark::State& state, SpreadsheetStore& store, const PasteInput& input, PasteTimes& times)
{
    QElapsedTimer whole;
    whole.start();
    const double processStart = BenchMeasures::processCpuSeconds();
    const double callCpuStart = BenchMeasures::threadCpuSeconds() * 1e3;
    if (!storeAreas(store).bulkEdits().pasteCellValuesThroughEngine(input)) {
        state.SkipWithError("the paste did not take the table edit road");
        return false;
    }
    times.shown = double(whole.nsecsElapsed()) / 1e9;
    times.longestCpu = std::max(times.longestCpu, BenchMeasures::threadCpuSeconds() * 1e3 - callCpuStart);
    const TableDataWindow shown = *store.activeTableDataWindow();
    if (shown.rows.isEmpty()
        || shown.rows.first().cellsByFieldID.value(shown.fields.first().id).rawValue != input.rows.first().first()) {
        state.SkipWithError("the loaded rows do not show the paste");
        return false;
    }
    QElapsedTimer beat;
    beat.start();
    qint64 longestGap = 0;
    QTimer heartbeat;
    double beatCpu = BenchMeasures::threadCpuSeconds() * 1e3;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, beat.restart());
        const double cpu = BenchMeasures::threadCpuSeconds() * 1e3;
        times.longestCpu = std::max(times.longestCpu, cpu - beatCpu);
        beatCpu = cpu;
    });
    heartbeat.start(1);
    runEventLoopUntil([&] { return settled(store); });
    times.saved = double(whole.nsecsElapsed()) / 1e9;
    times.cpu = BenchMeasures::processCpuSeconds() - processStart;
    heartbeat.stop();
    times.longestStretch = std::max({ times.longestStretch, times.shown, double(longestGap) / 1e3 });
    if (store.workbook().activeSheet().rawValue(2, 1) != input.rows.first().first() || store.alertMessage()) {
        state.SkipWithError("the paste was not published");
        return false;
    }
    return true;
}

void BM_BulkPasteThroughStore(benchmark::State& state)
{
    const qint64 recordCount = state.range(0);
    const QString path = BenchProjects::stored(recordCount).path;
    const double fileMegabytes = double(QFileInfo(path).size()) / 1e6;
    SpreadsheetStore& store = *openStore(recordCount).store;
    PasteTimes first;
    if (!pasteThroughStore(state, store, pasteOf(0), first))
        return;
    RawProjectFile::updateCells(path, rawWritesOf(store.workbook().activeSheet(), 0));
    double oursSeconds = 0;
    double rawSeconds = 0;
    double oursCpu = 0;
    double rawCpu = 0;
    double shownSeconds = 0;
    PasteTimes times;
    int iteration = 0;
    for (auto _ : state) {
        ++iteration;
        const PasteInput input = pasteOf(iteration);
        const QList<TableCellValueWrite> raw = rawWritesOf(store.workbook().activeSheet(), iteration);
        const auto rawUpdate = [&] {
            const double cpuStart = BenchMeasures::processCpuSeconds();
            rawSeconds += BenchMeasures::secondsOf([&] { RawProjectFile::updateCells(path, raw); });
            rawCpu += BenchMeasures::processCpuSeconds() - cpuStart;
        };
        if (iteration % 2 == 0)
            rawUpdate();
        if (!pasteThroughStore(state, store, input, times))
            return;
        if (iteration % 2 == 1)
            rawUpdate();
        oursSeconds += times.saved;
        oursCpu += times.cpu;
        shownSeconds += times.shown;
    }
    BenchMeasures::reportRatio(state, oursSeconds, rawSeconds);
    BenchMeasures::reportFlatness(state, QStringLiteral("paste"), oursSeconds, 0);
    state.counters.erase("target_ms");
    const double iterations = double(state.iterations());
    static double smallestCpu = 0;
    if (smallestCpu == 0)
        smallestCpu = oursCpu / iterations;
    state.counters["cpu_ratio"] = rawCpu > 0 ? oursCpu / rawCpu : 0;
    state.counters["cpu_vs_smallest"] = smallestCpu > 0 ? oursCpu / iterations / smallestCpu : 0;
    state.counters["ours_cpu_ms"] = oursCpu * 1e3 / iterations;
    state.counters["baseline_cpu_ms"] = rawCpu * 1e3 / iterations;
    state.counters["first_paste_ms"] = first.saved * 1e3;
    state.counters["file_mb"] = benchmark::Counter(fileMegabytes);
    state.counters["shown_ms"] = benchmark::Counter(shownSeconds * 1e3 / iterations);
    state.counters["longest_main_thread_ms"]
        = benchmark::Counter(std::max(first.longestStretch, times.longestStretch) * 1e3);
    state.counters["longest_main_thread_cpu_ms"] = benchmark::Counter(std::max(first.longestCpu, times.longestCpu));
}
BENCHMARK(BM_BulkPasteThroughStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
