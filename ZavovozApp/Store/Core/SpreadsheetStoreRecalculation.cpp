// Recalculation of formula cells after an edit: in the edited table and in the tables that read it.
#include "Store/Core/SpreadsheetStore.h"

#include "Formula/CrossTableFormulaPropagation.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStoreParts.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The link lists of the workbook seen from both ends, as the project database answers them:
// a link field's own lists, and for a field with an inverse field the records that link to
// each target, ordered by their place in the linking list and then by record order.
LinkedRecordTargetGraph workbookLinkGraph(const Workbook& workbook)
{
    QHash<QUuid, QUuid> inverseFields;
    QHash<QUuid, qsizetype> recordOrder;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (auto it = table.fieldOptions().cbegin(); it != table.fieldOptions().cend(); ++it) {
            const std::optional<QUuid> fieldID = table.fieldID(it.key());
            if (fieldID && it->linkedRecord && it->linkedRecord->inverseFieldID)
                inverseFields.insert(*fieldID, *it->linkedRecord->inverseFieldID);
        }
        for (qsizetype i = 0; i < table.recordIDs().size(); ++i)
            recordOrder.insert(table.recordIDs().at(i), i);
    }

    struct InverseEntry {
        QUuid sourceID;
        qsizetype position = 0;
        qsizetype sourceOrder = 0;
    };
    LinkedRecordTargetGraph graph;
    QHash<LinkedRecordTargetEndpoint, QList<InverseEntry>> inverse;
    for (const WorkbookRecordLink& link : workbook.recordLinks()) {
        graph.targetIDsByEndpoint[LinkedRecordTargetEndpoint { link.sourceRecordID, link.sourceFieldID }].append(
            link.targetRecordIDs);
        const auto inverseField = inverseFields.constFind(link.sourceFieldID);
        if (inverseField == inverseFields.cend())
            continue;
        for (qsizetype position = 0; position < link.targetRecordIDs.size(); ++position)
            inverse[LinkedRecordTargetEndpoint { link.targetRecordIDs.at(position), *inverseField }].append(
                InverseEntry { link.sourceRecordID, position, recordOrder.value(link.sourceRecordID) });
    }
    for (auto it = inverse.begin(); it != inverse.end(); ++it) {
        std::stable_sort(it->begin(), it->end(), [](const InverseEntry& a, const InverseEntry& b) {
            return a.position != b.position ? a.position < b.position : a.sourceOrder < b.sourceOrder;
        });
        QList<QUuid>& targets = graph.targetIDsByEndpoint[it.key()];
        for (const InverseEntry& entry : std::as_const(*it))
            targets.append(entry.sourceID);
    }
    return graph;
}

// A graph's answer is final, also for an endpoint without links.
FormulaEvaluationContext::LinkedTargetRecordIDs lookupOf(LinkedRecordTargetGraph graph)
{
    return [graph = std::move(graph)](const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
        return graph.targetIDs(recordID, fieldID);
    };
}

// The links of a library project: the open workbook's own lists once it is whole (it is the
// newest state and reading it costs no query), the database's while only the shell of the
// project is loaded. Without a library project the rollups read the link cells' text.
// The graph is built on the first question only: most recalculations reach no rollup.
// Asked on the calling thread only, within the recalculation.
FormulaEvaluationContext::LinkedTargetRecordIDs storeLinkLookup(const Workbook& workbook,
    const std::optional<QUuid>& projectID, bool workbookLoading, const ProjectRepository& repository)
{
    if (!projectID)
        return {};
    struct LazyGraph {
        bool built = false;
        std::optional<LinkedRecordTargetGraph> graph; // none when the database could not be read
    };
    auto lazy = std::make_shared<LazyGraph>();
    return [lazy, workbook, projectID = *projectID, workbookLoading, &repository](
               const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
        if (!lazy->built) {
            lazy->built = true;
            if (!workbookLoading) {
                lazy->graph = workbookLinkGraph(workbook);
            } else {
                try {
                    lazy->graph = repository.loadRecordLinks(projectID);
                } catch (const std::exception&) {
                    // Evaluated without links; the next recalculation brings the values right.
                }
            }
        }
        if (!lazy->graph)
            return std::nullopt;
        return lazy->graph->targetIDs(recordID, fieldID);
    };
}

} // namespace

void SpreadsheetStore::recalculateFormulasAfterEdit(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed)
{
    // Synchronous, with the workbook's tables for cross-table references; the background
    // path for large recalculations comes with the store's formula area.
    const QSet<CellAddress> affected = SheetFormulaGraph::affectedFormulas(sheet, changed).first;
    if (affected.isEmpty()) {
        // A table without formulas of its own may still be read by rollups of other tables.
        applyRecalculatedValues(sheet, changed);
        return;
    }
    QHash<QUuid, SpreadsheetSheet> sheets = FormulaEvaluationContext::sheetsKeyedByID(m_workbook.sheets());
    sheets.insert(sheet.id(), sheet);
    // Rollups of the edited table follow the project's links like those of other tables.
    const FormulaEvaluationContext context(
        sheets, storeLinkLookup(m_workbook, m_activeProjectID, isFullWorkbookLoading(), m_projectRepository));
    FormulaEvaluator::applyValues(FormulaEvaluator::evaluateFormulas(sheet, affected, context), sheet);
    // The stored computed values are what the paged windows show, so recomputed cells are
    // saved like edited ones and shown over the windows until the save lands.
    QHash<TableCellKey, std::optional<Cell>> overlay;
    for (const CellAddress& address : affected) {
        const auto cell = sheet.cells().constFind(address);
        const std::optional<Cell> stored = cell == sheet.cells().cend() ? std::nullopt : std::optional<Cell>(*cell);
        m_parts->dirtyMarks->markCellDirty(address.row, address.column, stored, sheet);
        const std::optional<QUuid> recordID = sheet.recordID(address.row);
        const std::optional<QUuid> fieldID = sheet.fieldID(address.column);
        if (recordID && fieldID)
            overlay.insert(TableCellKey { *recordID, *fieldID }, stored);
    }
    if (!overlay.isEmpty())
        applyOptimisticCells(sheet.id(), overlay);
    // Other tables may read the recomputed cells as well as the edited ones.
    applyRecalculatedValues(sheet, changed + affected);
}

void SpreadsheetStore::applyRecalculatedValues(const SpreadsheetSheet& table, const QSet<CellAddress>& changed,
    const std::optional<LinkedRecordTargetGraph>& graph)
{
    const QHash<QUuid, QSet<CellAddress>> dependents = FormulaEngineRegistry::shared().rollupDependents(
        table.id(), CrossTableFormulaPropagation::changedFieldNames(table, changed));
    if (dependents.isEmpty())
        return;

    const FormulaEvaluationContext::LinkedTargetRecordIDs links = graph
        ? lookupOf(*graph)
        : storeLinkLookup(m_workbook, m_activeProjectID, isFullWorkbookLoading(), m_projectRepository);

    bool activeTableChanged = false;
    for (auto it = dependents.cbegin(); it != dependents.cend(); ++it) {
        const std::optional<qsizetype> index = m_workbook.indexOfSheet(it.key());
        if (!index)
            continue;
        // Built per table from the workbook as it is now, so that tables stored by earlier
        // rounds are read in their new state; the changed table may not be stored yet.
        QHash<QUuid, SpreadsheetSheet> sheets = FormulaEvaluationContext::sheetsKeyedByID(m_workbook.sheets());
        sheets.insert(table.id(), table);
        const FormulaEvaluationContext context(std::move(sheets), links);

        SpreadsheetSheet dependent = m_workbook.sheets().at(*index);
        const QSet<CellAddress> affected = SheetFormulaGraph::affectedFormulas(dependent, it.value()).first;
        FormulaEvaluator::Results results;
        if (!affected.isEmpty()) {
            results = FormulaEvaluator::evaluateFormulas(dependent, affected, context);
            FormulaEvaluator::applyValues(results, dependent);
        }
        Workbook workbook = m_workbook;
        workbook.mutableSheets()[*index] = dependent;
        setWorkbook(workbook);

        // The paged windows show the stored computed values, so the recomputed cells are saved
        // like edited ones and shown over the windows until the save lands.
        QHash<TableCellKey, std::optional<Cell>> overlay;
        for (auto result = results.cbegin(); result != results.cend(); ++result) {
            const CellAddress& address = result.key();
            const auto cell = dependent.cells().constFind(address);
            const std::optional<Cell> stored
                = cell == dependent.cells().cend() ? std::nullopt : std::optional<Cell>(*cell);
            m_parts->dirtyMarks->markCellDirty(address.row, address.column, stored, dependent);
            const std::optional<QUuid> recordID = dependent.recordID(address.row);
            const std::optional<QUuid> fieldID = dependent.fieldID(address.column);
            if (recordID && fieldID)
                overlay.insert(TableCellKey { *recordID, *fieldID }, stored);
        }
        if (!overlay.isEmpty()) {
            applyOptimisticCells(dependent.id(), overlay);
            activeTableChanged = activeTableChanged || m_workbook.activeSheet().id() == dependent.id();
        }
    }
    if (activeTableChanged)
        loadActiveTableWindow(m_parts->activeWindowFrom, m_parts->activeWindowTo);
}

} // namespace zavovoz
