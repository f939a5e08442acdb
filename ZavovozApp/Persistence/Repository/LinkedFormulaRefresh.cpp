// After a load, the formulas that read values through record links are computed again with
// every table and the project's link lists at hand (the per-table pass of the load sees
// neither).

#include "Persistence/Repository/RecordLinkStore.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluator.h"

namespace zavovoz {

void RecordLinkStore::refreshLinkedFormulas(QList<SpreadsheetSheet>& sheets, SqliteConnection& connection)
{
    QHash<qsizetype, QSet<CellAddress>> rollupsByTable;
    for (qsizetype index = 0; index < sheets.size(); ++index) {
        const QSet<CellAddress> rollups
            = FormulaEngineRegistry::shared().graph(sheets.at(index)).rollupFormulaAddresses();
        if (!rollups.isEmpty())
            rollupsByTable.insert(index, rollups);
    }
    if (rollupsByTable.isEmpty())
        return;
    LinkedRecordTargetGraph graph;
    try {
        graph = linkedRecordIDsByEndpoint(connection);
    } catch (const std::exception&) {
        // The formulas keep the values of the per-table pass.
        return;
    }
    const auto linkedTargets = [graph](const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
        return graph.targetIDs(recordID, fieldID);
    };
    for (qsizetype index = 0; index < sheets.size(); ++index) {
        const auto rollups = rollupsByTable.constFind(index);
        if (rollups == rollupsByTable.cend())
            continue;
        // Tables refreshed earlier in this loop are seen by the later ones.
        const FormulaEvaluationContext context(FormulaEvaluationContext::sheetsKeyedByID(sheets), linkedTargets);
        SpreadsheetSheet& sheet = sheets[index];
        const QSet<CellAddress> affected = FormulaEngineRegistry::shared().graph(sheet).transitiveDependents(
            *rollups, SheetFormulaGraph::ChangedFormulas::included);
        if (!affected.isEmpty())
            FormulaEvaluator::applyValues(FormulaEvaluator::evaluateFormulas(sheet, affected, context), sheet);
    }
}

} // namespace zavovoz
