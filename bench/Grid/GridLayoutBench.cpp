// The geometry the grid computes on every draw, scroll and pointer move of a table of
// 1,000,000 records: the left edges of a screen of columns, taking the cached render snapshot,
// rebuilding it after a change, the cells under the pointer and the rows asked for after a
// scroll, and cutting long cell texts to their previews.
// Arguments: column count (edges and snapshots), text size in characters (previews).

#include "Grid/GridCellText.h"
#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridLayout.h"
#include "Grid/GridPaging.h"
#include "Grid/GridSnapshotCache.h"
#include "Store/Views/VisibleGridCache.h"

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

constexpr qint64 recordCount = 1'000'000;

// The visible grid of a paged table as the store keeps it: every display row numbered, the
// index maps of the rows of one loaded window.
VisibleGridCache millionRowGrid(qint64 columns)
{
    VisibleGridCache cache;
    cache.grid.rows.reserve(recordCount);
    for (qint64 row = 1; row <= recordCount; ++row)
        cache.grid.rows.append(row + 1);
    for (qint64 column = 1; column <= columns; ++column) {
        cache.grid.columns.append(column);
        cache.columnDisplayIndexByActual.insert(column, column);
    }
    for (qint64 row = 1; row <= 240; ++row)
        cache.rowDisplayIndexByActual.insert(row + 1, row);
    SpreadsheetSheet layout;
    layout.setRowCountHint(recordCount);
    layout.setColumnCountHint(columns);
    QMap<qint64, double> widths;
    for (qint64 column = 1; column <= columns; column += 3)
        widths.insert(column, 90 + double(column % 7) * 10);
    layout.setColumnWidths(widths);
    cache.grid.layoutSheet = layout;
    cache.grid.displayRowCount = recordCount;
    return cache;
}

GridSnapshotSource sourceOf(const VisibleGridCache& cache)
{
    GridSnapshotSource source;
    source.cache = &cache;
    return source;
}

void BM_LeftEdgesOfAScreen(benchmark::State& state)
{
    SpreadsheetSheet sheet = millionRowGrid(state.range(0)).grid.layoutSheet;
    GridLayout layout;
    for (auto _ : state) {
        double sum = 0;
        for (qint64 column = 1; column <= std::min<qint64>(state.range(0), 30); ++column)
            sum += layout.leftEdge(column, sheet);
        benchmark::DoNotOptimize(sum);
    }
}

// What every paint pays: the reuse check of the stored snapshot.
void BM_CachedSnapshot(benchmark::State& state)
{
    const VisibleGridCache cache = millionRowGrid(state.range(0));
    GridLayout layout;
    GridSnapshotCache snapshots;
    const GridSnapshotSource source = sourceOf(cache);
    snapshots.snapshot(source, layout);
    for (auto _ : state)
        benchmark::DoNotOptimize(snapshots.snapshot(source, layout).contentSize);
}

// After a store change, or on each pointer move of a divider drag.
void BM_RebuiltSnapshot(benchmark::State& state)
{
    const VisibleGridCache cache = millionRowGrid(state.range(0));
    GridLayout layout;
    GridSnapshotCache snapshots;
    GridSnapshotSource source = sourceOf(cache);
    double width = 100;
    for (auto _ : state) {
        snapshots.setLiveColumnWidth(width, 1);
        width = width == 100 ? 101 : 100;
        benchmark::DoNotOptimize(snapshots.snapshot(source, layout).contentSize);
    }
}

// A pointer move over the middle of the table and the rows asked for after a page scroll.
void BM_PointerAndPaging(benchmark::State& state)
{
    const VisibleGridCache cache = millionRowGrid(state.range(0));
    GridLayout layout;
    GridSnapshotCache snapshots;
    const GridRenderSnapshot snapshot = snapshots.snapshot(sourceOf(cache), layout);
    double top = 38 + 500'000 * 36.0;
    for (auto _ : state) {
        const QRectF visible(snapshot.contentSize.width() / 2, top, 1180, 700);
        const GridDisplayGeometry geometry(layout, snapshot, visible, true);
        benchmark::DoNotOptimize(geometry.cellAt(visible.center()));
        benchmark::DoNotOptimize(geometry.drawnColumns(visible));
        benchmark::DoNotOptimize(GridPaging::rowsToRequest(visible, snapshot.displayRowCount, layout));
        top += 700;
    }
}

void BM_SingleLinePreview(benchmark::State& state)
{
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("A line of a long pasted note\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(GridCellText::singleLinePreview(text));
}

void BM_DelimitedPreview(benchmark::State& state)
{
    QString text;
    for (qint64 i = 0; text.size() < state.range(0); ++i)
        text += QStringLiteral("Record %1, ").arg(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(GridCellText::delimitedPreview(text, 12, GridCellText::Duplicates::dropped));
}

} // namespace

BENCHMARK(BM_LeftEdgesOfAScreen)->Arg(20)->Arg(500);
BENCHMARK(BM_CachedSnapshot)->Arg(20)->Arg(500);
BENCHMARK(BM_RebuiltSnapshot)->Arg(20)->Arg(500);
BENCHMARK(BM_PointerAndPaging)->Arg(20)->Arg(500);
BENCHMARK(BM_SingleLinePreview)->Arg(1000)->Arg(1'000'000);
BENCHMARK(BM_DelimitedPreview)->Arg(1000)->Arg(1'000'000);
