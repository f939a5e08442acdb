// Loading a project of the generated 10-field table and editing what was loaded:
//  - the full load against a raw SELECT of the same record and cell rows in the same
//    iteration (ratio = ours / baseline; cpu_ratio the same over the thread's CPU time, steadier
//    on a busy machine), and against the loader's own statements stepped raw, the columns it
//    reads and no more (loader_selects_ms, vs_loader_selects), with the heap and resident bytes
//    the loaded workbook holds per loaded cell (heap_bytes_per_cell from mallinfo2,
//    rss_bytes_per_cell);
//  - one cell edit of a table shared with an undo snapshot (a copy of the workbook held),
//    beside the same edit of an unshared table as the baseline.
// The 1,000,000-record cases are registered only with ZAVOVOZ_BENCH_MILLION=1 in the
// environment; pick cases with --benchmark_filter.

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

void BM_FullLoad(benchmark::State& state)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    double ours = 0;
    double baseline = 0;
    double oursCpu = 0;
    double baselineCpu = 0;
    double loaderSelects = 0;
    double heapPerCell = 0;
    double residentPerCell = 0;
    for (auto _ : state) {
        qint64 rows = 0;
        baselineCpu += BenchMeasures::threadCpuSecondsOf([&] {
            baseline
                += BenchMeasures::secondsOf([&] { rows = RawProjectFile::selectAll(stored.path, stored.tableID()); });
        });
        loaderSelects
            += BenchMeasures::secondsOf([&] { rows += RawProjectFile::selectAsLoader(stored.path, stored.tableID()); });
        benchmark::DoNotOptimize(rows);
        const qint64 heapBefore = BenchMeasures::heapBytesInUse();
        const qint64 residentBefore = BenchMeasures::residentBytes();
        Workbook loaded;
        double seconds = 0;
        oursCpu += BenchMeasures::threadCpuSecondsOf([&] {
            seconds = BenchMeasures::secondsOf(
                [&] { loaded = BenchProjects::repository().loadWorkbook(stored.projectID); });
        });
        ours += seconds;
        state.SetIterationTime(seconds);
        const double cells = double(qMax<qsizetype>(loaded.sheets().at(0).cells().size(), 1));
        heapPerCell = double(BenchMeasures::heapBytesInUse() - heapBefore) / cells;
        residentPerCell = double(BenchMeasures::residentBytes() - residentBefore) / cells;
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    state.counters["cpu_ratio"] = baselineCpu > 0 ? oursCpu / baselineCpu : 0;
    state.counters["loader_selects_ms"] = loaderSelects * 1e3 / double(qMax<qint64>(state.iterations(), 1));
    state.counters["vs_loader_selects"] = loaderSelects > 0 ? ours / loaderSelects : 0;
    state.counters["heap_bytes_per_cell"] = heapPerCell;
    state.counters["rss_bytes_per_cell"] = residentPerCell;
}

void BM_EditTableSharedWithUndoSnapshot(benchmark::State& state)
{
    const qint64 records = state.range(0);
    Workbook workbook = BenchProjects::loaded(records);
    const CellAddress address(workbook.sheets().at(0).firstRecordRow() + records / 2, 2);
    const auto edit = [&](int run) {
        workbook.mutableSheets()[0].mutableCells()[address] = Cell::fromRawValue(QStringLiteral("Edit %1").arg(run));
    };
    int run = 0;
    edit(++run); // the workbook no longer shares its table with the cached one
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        baseline += BenchMeasures::secondsOf([&] { edit(++run); });
        std::optional<Workbook> snapshot = workbook;
        const double seconds = BenchMeasures::secondsOf([&] { edit(++run); });
        ours += seconds;
        state.SetIterationTime(seconds);
        snapshot.reset();
    }
    BenchMeasures::reportRatio(state, ours, baseline);
}

} // namespace

BENCHMARK(BM_FullLoad)->Apply(BenchMeasures::largeSizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditTableSharedWithUndoSnapshot)
    ->Apply(BenchMeasures::largeSizes)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
