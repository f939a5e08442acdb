#include "Links/DerivedFormulaRecalculation.h"

#include "Formula/CrossTableFormulaPropagation.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"

namespace zavovoz {

namespace {

// The graph reflects the refreshed links, so its answer is final, also for endpoints without
// an entry: the database is never consulted behind it.
FormulaEvaluationContext::LinkedTargetRecordIDs linkLookup(const LinkedRecordTargetGraph& linkGraph)
{
    return [linkGraph](const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
        return linkGraph.targetIDs(recordID, fieldID);
    };
}

} // namespace

void DerivedFormulaRecalculation::recalculateTable(const Workbook& workbook, SpreadsheetSheet& table,
    const QSet<CellAddress>& changed, const LinkedRecordTargetGraph& linkGraph)
{
    const auto affected = SheetFormulaGraph::affectedFormulas(table, changed).first;
    if (affected.isEmpty())
        return;
    QHash<QUuid, SpreadsheetSheet> sheets = FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets());
    sheets.insert(table.id(), table);
    const FormulaEvaluationContext context(std::move(sheets), linkLookup(linkGraph));
    FormulaEvaluator::applyValues(FormulaEvaluator::evaluateFormulas(table, affected, context), table);
}

void DerivedFormulaRecalculation::recalculateDependents(Workbook& workbook, const QUuid& tableID,
    const QSet<CellAddress>& changed, const LinkedRecordTargetGraph& linkGraph)
{
    // Rollups of other tables may read a formula of this table that the rewritten cells changed,
    // not only the rewritten cells; the table's graph is current after recalculateTable.
    QSet<CellAddress> reach = changed;
    if (const auto graph = FormulaEngineRegistry::shared().storedGraph(tableID))
        reach.unite(graph->transitiveDependents(changed, SheetFormulaGraph::ChangedFormulas::excluded));
    // The refresh reports only the cells it rewrote, so which formulas followed is not needed.
    CrossTableFormulaPropagation::recalculateDependentFormulas(workbook, tableID, reach, linkLookup(linkGraph));
}

} // namespace zavovoz
