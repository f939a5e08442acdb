// Recalculation of a 100,000-row table with three formula columns: arithmetic on the row's
// cells, a text function, and a SUM over a ten-row window of a column.
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace zavovoz;

constexpr qint64 rowCount = 100'000;

SpreadsheetSheet makeTable()
{
    SpreadsheetSheet sheet;
    sheet.setRowCountHint(rowCount + 20);
    sheet.setColumnCountHint(6);
    sheet.setColumnTypes({ { 1, SheetColumnType::number }, { 2, SheetColumnType::number } });
    SpreadsheetSheet::CellMap& cells = sheet.mutableCells();
    cells.reserve(rowCount * 6);
    for (qint64 row = 1; row <= rowCount; ++row) {
        const QString r = QString::number(row);
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QString::number(row % 97)));
        cells.insert(CellAddress(row, 2), Cell::fromRawValue(QString::number(row % 13) + QStringLiteral(".5")));
        cells.insert(CellAddress(row, 3), Cell::fromRawValue(QStringLiteral("item ") + r));
        cells.insert(CellAddress(row, 4),
            Cell::fromRawValue(QStringLiteral("=A") + r + QStringLiteral("*B") + r + QStringLiteral("+1")));
        cells.insert(
            CellAddress(row, 5), Cell::fromRawValue(QStringLiteral("=UPPER(LEFT(C") + r + QStringLiteral(",6))")));
        const QString first = QString::number(std::max<qint64>(1, row - 9));
        cells.insert(CellAddress(row, 6),
            Cell::fromRawValue(QStringLiteral("=SUM(A") + first + QStringLiteral(":A") + r + u')'));
    }
    sheet.ensureStableIdentifiers();
    return sheet;
}

const SpreadsheetSheet& table()
{
    static const SpreadsheetSheet sheet = makeTable();
    return sheet;
}

void wholeTable(benchmark::State& state)
{
    SpreadsheetSheet sheet = table();
    // Detach from the shared table here, so the timed runs do not pay for the copy.
    sheet.mutableCells();
    FormulaRecalcStats stats;
    for (auto _ : state) {
        stats = FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
        benchmark::DoNotOptimize(stats);
    }
    state.counters["formulas"] = double(stats.evaluatedFormulaCount);
}
BENCHMARK(wholeTable)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void incrementalAfterOneEdit(benchmark::State& state)
{
    SpreadsheetSheet sheet = table();
    FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
    const CellAddress edited(rowCount / 2, 1);
    qint64 value = 0;
    qint64 affected = 0;
    for (auto _ : state) {
        sheet.mutableCells().insert(edited, Cell::fromRawValue(QString::number(++value)));
        const auto [formulas, stats] = SheetFormulaGraph::affectedFormulas(sheet, { edited });
        FormulaEvaluator::applyValues(
            FormulaEvaluator::evaluateFormulas(sheet, formulas, FormulaEvaluationContext::empty()), sheet);
        affected = stats.affectedFormulaCount;
    }
    state.counters["affected"] = double(affected);
}
BENCHMARK(incrementalAfterOneEdit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
