// The grid's row windows of a sorted, a filtered and a searched view, read through the
// store's table data source as the grid asks for them (40 visible rows, the store's overscan
// of 80), at 10,000, 100,000 and (with ZAVOVOZ_BENCH_MILLION=1) 1,000,000 records:
//  - the first window of a view revision (a fresh data source), beside the first window of
//    the unsorted, unfiltered table in the same iteration as the baseline;
//  - a later window of the same revision (rows from the middle of the view).
// A view's search has no window road of its own yet; the searched view is a "contains" filter
// on a text field, which is how a search narrows the rows. Pick cases with --benchmark_filter.

#include "BenchSupport/BenchMeasures.h"
#include "BenchSupport/BenchProjects.h"
#include "Store/Data/TableDataSource.h"

#include <QEventLoop>
#include <QFutureWatcher>

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

constexpr qint64 visibleRows = 40;
constexpr qint64 overscan = 80;

enum class ViewKind { plain, sorted, filtered, searched };

TableDataSourceView viewOf(ViewKind kind)
{
    switch (kind) {
    case ViewKind::plain:
        return {};
    case ViewKind::sorted:
        return { {}, { ViewSortRule { QUuid::createUuid(), 6, ViewSortDirection::descending } } };
    case ViewKind::filtered:
        return { { ViewFilterRule(QUuid::createUuid(), 7, ViewFilterOperation::greaterThan, QStringLiteral("500000")) },
            {} };
    case ViewKind::searched:
        return { { ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::contains, QStringLiteral("77 of")) },
            {} };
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

TableDataWindow window(TableDataSource& source, qint64 from, const TableDataSourceView& view)
{
    return await(source.window(from, from + visibleRows, view.filters, view.sorts, overscan));
}

void runFirstWindow(benchmark::State& state, ViewKind kind)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    const TableDataSourceView view = viewOf(kind);
    double ours = 0;
    double baseline = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        TableDataSource plain(BenchProjects::repository(), stored.projectID, stored.tableID());
        baseline += BenchMeasures::secondsOf([&] { window(plain, 0, viewOf(ViewKind::plain)); });
        TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
        const double seconds = BenchMeasures::secondsOf([&] { rows = window(source, 0, view).rows.size(); });
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    BenchMeasures::reportRatio(state, ours, baseline);
    state.counters["rows"] = double(rows);
}

void runLaterWindow(benchmark::State& state, ViewKind kind)
{
    const StoredBenchProject& stored = BenchProjects::stored(state.range(0));
    const TableDataSourceView view = viewOf(kind);
    TableDataSource source(BenchProjects::repository(), stored.projectID, stored.tableID());
    const TableDataWindow first = window(source, 0, view);
    const qint64 middle = first.totalRowCount / 2;
    qint64 offset = 0;
    for (auto _ : state) {
        // A new range each time, so no iteration is served from the exact-range cache.
        offset = (offset + 2 * (visibleRows + overscan)) % qMax<qint64>(middle, 1);
        const double seconds = BenchMeasures::secondsOf([&] { window(source, middle / 2 + offset, view); });
        state.SetIterationTime(seconds);
    }
    state.counters["view_rows"] = double(first.totalRowCount);
}

void BM_FirstWindowSorted(benchmark::State& state) { runFirstWindow(state, ViewKind::sorted); }
void BM_FirstWindowFiltered(benchmark::State& state) { runFirstWindow(state, ViewKind::filtered); }
void BM_FirstWindowSearched(benchmark::State& state) { runFirstWindow(state, ViewKind::searched); }
void BM_LaterWindowSorted(benchmark::State& state) { runLaterWindow(state, ViewKind::sorted); }
void BM_LaterWindowFiltered(benchmark::State& state) { runLaterWindow(state, ViewKind::filtered); }
void BM_LaterWindowSearched(benchmark::State& state) { runLaterWindow(state, ViewKind::searched); }

} // namespace

BENCHMARK(BM_FirstWindowSorted)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowFiltered)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWindowSearched)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterWindowSorted)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterWindowFiltered)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterWindowSearched)->Apply(BenchMeasures::flatSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
