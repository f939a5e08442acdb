// Whole-table recalculation and the writing of results of the formula evaluator.
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/FormulaRangeAggregates.h"
#include "Formula/SheetFormulaGraph.h"
#include "Model/CellValueFormatter.h"

#include <algorithm>
#include <vector>

namespace zavovoz {

namespace {

// The table's recalculable formulas in row-major order. The cells stay where they are while
// the table is only read, up to the writing.
std::vector<std::pair<CellAddress, const Cell*>> formulaCells(const SpreadsheetSheet& sheet)
{
    std::vector<std::pair<CellAddress, const Cell*>> listed;
    for (auto it = sheet.cells().constBegin(); it != sheet.cells().constEnd(); ++it) {
        if (FormulaEvaluator::isRecalculableFormula(it.value().rawValue))
            listed.emplace_back(it.key(), &it.value());
    }
    // The table's own order runs down each column within a block of rows: sorted runs that a
    // merging sort joins quickly.
    std::stable_sort(
        listed.begin(), listed.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    return listed;
}

} // namespace

// One pass over the formulas in row-major order: each is parsed once, registered in the
// graph and evaluated, and its tree let go. A formula that an earlier one reads is parsed
// when it is first evaluated and kept for its turn, so trees do not pile up for the table.
FormulaRecalcStats FormulaEvaluator::recalculateSheet(SpreadsheetSheet& sheet, const FormulaEvaluationContext& context)
{
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    // Content already seen without a formula (by the load or the import that built the table
    // on another thread) is not passed over again: that pass is most of the cost here.
    const quint64 revision = sheet.cellsRevision();
    if (registry.isKnownFormulaFree(sheet.id(), revision)) {
        registry.removeGraph(sheet);
        return {};
    }
    const std::vector<std::pair<CellAddress, const Cell*>> listed = formulaCells(sheet);
    // The stale graph goes first, so that a large table's two graphs are never held at once.
    registry.removeGraph(sheet);
    if (listed.empty()) {
        registry.noteFormulaFree(sheet.id(), revision, FormulaEngineRegistry::Kept::asStart);
        return {};
    }
    QList<CellAddress> ordered;
    ordered.reserve(qsizetype(listed.size()));
    for (const auto& [address, cell] : listed)
        ordered.append(address);
    const Formulas formulas(ordered.cbegin(), ordered.cend());
    const SheetFieldNameIndex::Index fieldNameIndex = SheetFieldNameIndex::build(sheet);
    SheetFormulaGraph graph;
    // Most formulas read a cell or two: a first size for the two largest maps.
    graph.formulas.reserve(ordered.size());
    graph.dependentsByCell.reserve(ordered.size());
    FormulaEvaluationState state(context);
    state.keepParsedFormulas(sheet.id());
    // Every formula and most of the cells it reads end up in the cache.
    state.reserveValues(sheet.id(), formulas.size() * 2);
    // In the order of the addresses, which are unique: written back without a map.
    std::vector<QString> results;
    results.reserve(size_t(ordered.size()));
    for (const auto& [address, cell] : listed) {
        const QString& source = cell->rawValue;
        const FormulaEvaluationState::SheetKey key { sheet.id(), address };
        std::optional<FormulaTrees::Entry> parsed = state.takeParsedFormula(key);
        if (!parsed)
            parsed = state.parseFormula(key, source);
        graph.addParsedFormula(address, source, *parsed, sheet, fieldNameIndex);
        state.setCurrentFormula(address, &*parsed);
        results.push_back(CellValueFormatter::displayText(evaluateCellAt(address, cell, sheet, state, formulas)));
        state.setCurrentFormula(address, nullptr);
    }
    graph.indexRanges();
    registry.store(graph, sheet);
    // Every address still holds the formula it was listed for: nothing changed the table.
    FormulaRangeAggregates& aggregates = FormulaRangeAggregates::shared();
    SpreadsheetSheet::CellMap& cells = sheet.mutableCells();
    for (qsizetype i = 0; i < ordered.size(); ++i)
        cells.find(ordered[i])->setComputedValue(std::move(results[size_t(i)]));
    if (aggregates.holdsTable(sheet.id()))
        aggregates.cellsChanged(sheet, revision, ordered);
    return { formulas.size(), qint64(results.size()), true };
}

FormulaEvaluator::Results FormulaEvaluator::evaluateFormulas(
    const SpreadsheetSheet& sheet, const Formulas& formulas, const FormulaEvaluationContext& context)
{
    Results results;
    if (formulas.isEmpty())
        return results;
    FormulaEvaluationState state(context);
    state.shareParsedShapes(sheet.id());
    // Every formula and most of the cells it reads end up in the cache.
    state.reserveValues(sheet.id(), formulas.size() * 2);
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
