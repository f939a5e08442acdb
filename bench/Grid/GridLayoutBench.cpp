// Placing cells of a wide table: the left edges of every visible column asked on each draw.
// Arguments: column count.

#include "Grid/GridLayout.h"

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

void BM_LeftEdgesOfAScreen(benchmark::State& state)
{
    SpreadsheetSheet sheet;
    sheet.setColumnCountHint(state.range(0));
    QMap<qint64, double> widths;
    for (qint64 column = 1; column <= state.range(0); column += 3)
        widths.insert(column, 90 + double(column % 7) * 10);
    sheet.setColumnWidths(widths);
    GridLayout layout;
    for (auto _ : state) {
        double sum = 0;
        for (qint64 column = 1; column <= std::min<qint64>(state.range(0), 30); ++column)
            sum += layout.leftEdge(column, sheet);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_LeftEdgesOfAScreen)->Arg(20)->Arg(500);
