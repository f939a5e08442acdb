// Whole-table recalculation and the writing of results of the formula evaluator.
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/FormulaRangeAggregates.h"
#include "Formula/SheetFormulaGraph.h"
#include "Model/CellValueFormatter.h"

namespace zavovoz {

FormulaRecalcStats FormulaEvaluator::recalculateSheet(SpreadsheetSheet& sheet, const FormulaEvaluationContext& context)
{
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    if (!sheetHasFormulas(sheet)) {
        registry.removeGraph(sheet);
        return {};
    }
    FormulaTrees trees;
    const SheetFormulaGraph graph = registry.buildAndStore(sheet, &trees);
    const Formulas formulas = graph.formulaAddresses();
    const Results results = evaluateFormulas(sheet, formulas, context, std::move(trees));
    applyValues(results, sheet);
    return { formulas.size(), results.size(), true };
}

FormulaEvaluator::Results FormulaEvaluator::evaluateFormulas(
    const SpreadsheetSheet& sheet, const Formulas& formulas, const FormulaEvaluationContext& context)
{
    return evaluateFormulas(sheet, formulas, context, FormulaTrees());
}

FormulaEvaluator::Results FormulaEvaluator::evaluateFormulas(const SpreadsheetSheet& sheet, const Formulas& formulas,
    const FormulaEvaluationContext& context, FormulaTrees trees)
{
    Results results;
    if (formulas.isEmpty())
        return results;
    FormulaEvaluationState state(context);
    state.setTrees(sheet.id(), std::move(trees));
    // Every formula and most of the cells it reads end up in the cache.
    state.valueCache().reserve(formulas.size() * 2);
    QList<CellAddress> ordered(formulas.begin(), formulas.end());
    sortRowMajor(ordered);
    results.reserve(ordered.size());
    for (const CellAddress& address : ordered) {
        const auto cell = sheet.cells().constFind(address);
        if (cell == sheet.cells().constEnd() || !isRecalculableFormula(cell->rawValue))
            continue;
        results.insert(address, CellValueFormatter::displayText(evaluateCell(address, sheet, state, formulas)));
    }
    return results;
}

void FormulaEvaluator::applyValues(const Results& results, SpreadsheetSheet& sheet)
{
    if (results.isEmpty())
        return;
    // Kept aggregate ranges follow the written results from the revision they describe.
    FormulaRangeAggregates& aggregates = FormulaRangeAggregates::shared();
    const quint64 revision = sheet.cellsRevision();
    const bool followed = aggregates.holdsTable(sheet.id());
    QList<CellAddress> written;
    SpreadsheetSheet::CellMap& cells = sheet.mutableCells();
    for (auto it = results.constBegin(); it != results.constEnd(); ++it) {
        const auto cell = cells.find(it.key());
        if (cell == cells.end() || !isRecalculableFormula(cell->rawValue))
            continue;
        cell->setComputedValue(it.value());
        if (followed)
            written.append(it.key());
    }
    if (followed)
        aggregates.cellsChanged(sheet, revision, written);
}

} // namespace zavovoz
