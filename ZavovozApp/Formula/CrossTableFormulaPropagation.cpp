#include "Formula/CrossTableFormulaPropagation.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFieldNameIndex.h"
#include "Formula/SheetFormulaGraph.h"
#include "Support/TextServices.h"

#include <QList>
#include <deque>
#include <optional>
#include <utility>

namespace zavovoz {

QSet<QString> CrossTableFormulaPropagation::changedFieldNames(
    const SpreadsheetSheet& sheet, const QSet<CellAddress>& changedCells)
{
    QSet<QString> names;
    if (!sheet.usesHeaderRow())
        return names;
    QSet<qint64> columns;
    for (const CellAddress& address : changedCells)
        columns.insert(address.column);
    for (const qint64 column : std::as_const(columns)) {
        // A blank header names no field; it must not become a name that matches nothing.
        const QString header = sheet.rawValue(1, column);
        if (!TextServices::trimmed(header).isEmpty())
            names.insert(SheetFieldNameIndex::foldedName(header));
    }
    return names;
}

CrossTableFormulaPropagation::DependentCells CrossTableFormulaPropagation::recalculateDependentFormulas(
    Workbook& workbook, const QUuid& startSheetID, const QSet<CellAddress>& changedCells,
    const FormulaEvaluationContext::LinkedTargetRecordIDs& linkedTargetRecordIDs)
{
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    std::deque<std::pair<QUuid, QSet<CellAddress>>> queue { { startSheetID, changedCells } };
    // The start table stays unvisited so that a table reading it back is recomputed once.
    QSet<QUuid> visited;
    DependentCells result;

    while (!queue.empty()) {
        auto [sheetID, changed] = std::move(queue.front());
        queue.pop_front();
        const auto sheetIndex = workbook.indexOfSheet(sheetID);
        if (!sheetIndex)
            continue;
        const DependentCells dependents
            = registry.rollupDependents(sheetID, changedFieldNames(workbook.sheets().at(*sheetIndex), changed));

        for (auto it = dependents.constBegin(); it != dependents.constEnd(); ++it) {
            const QUuid& dependentID = it.key();
            if (visited.contains(dependentID))
                continue;
            const auto dependentIndex = workbook.indexOfSheet(dependentID);
            if (!dependentIndex)
                continue;
            visited.insert(dependentID);

            // Built per table so that it reads the tables recomputed earlier in this walk.
            const FormulaEvaluationContext context(
                FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets()), linkedTargetRecordIDs);
            SpreadsheetSheet dependent = workbook.sheets().at(*dependentIndex);
            const QSet<CellAddress> affected = SheetFormulaGraph::affectedFormulas(dependent, it.value()).first;
            if (!affected.isEmpty()) {
                FormulaEvaluator::applyValues(
                    FormulaEvaluator::evaluateFormulas(dependent, affected, context), dependent);
            }
            workbook.mutableSheets()[*dependentIndex] = std::move(dependent);

            result[dependentID].unite(it.value());
            // Only the named rollup cells decide what changed in that table for its readers.
            queue.emplace_back(dependentID, it.value());
        }
    }
    return result;
}

} // namespace zavovoz
