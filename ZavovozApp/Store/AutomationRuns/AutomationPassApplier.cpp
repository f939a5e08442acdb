#include "Store/AutomationRuns/AutomationPassApplier.h"

#include "Automation/AutomationPass.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalProjectSaveJob.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/Logging.h"

#include <utility>

namespace zavovoz {

namespace {

SheetCommand::CellSnapshots applierSnapshots(const AutomationCellChanges::TableCells& cells)
{
    SheetCommand::CellSnapshots snapshots;
    snapshots.reserve(cells.size());
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        snapshots.insert(it.key(), CellSnapshot { it.value() });
    return snapshots;
}

const SpreadsheetSheet* applierTable(const Workbook& workbook, const QUuid& tableID)
{
    const std::optional<qsizetype> index = workbook.indexOfSheet(tableID);
    return index ? &workbook.sheets().at(*index) : nullptr;
}

} // namespace

AutomationPassApplier::AutomationPassApplier(StoreContext& store, StoreAreas& areas, AppRunQueue appRunQueue)
    : m_store(store)
    , m_areas(areas)
    , m_appRunQueue(std::move(appRunQueue))
{
}

std::optional<AutomationRunSummary> AutomationPassApplier::apply(const AutomationPassResult& result)
{
    AutomationRunSummary total;
    for (const AutomationPassTriggerOutcome& outcome : result.outcomes) {
        qint64 queuedSteps = 0;
        for (const Automation& automation : outcome.appRunAutomations)
            queuedSteps += automation.resolvedActions().size();
        for (const AutomationAppRunRequest& nested : outcome.nestedAppRunRequests) {
            for (const Automation& automation : nested.automations)
                queuedSteps += automation.resolvedActions().size();
        }
        total.matchedCount += outcome.summary.matchedCount + queuedSteps;
        total.appliedCount += outcome.summary.appliedCount;
        total.results += outcome.summary.results;
        total.generatedTriggers += outcome.summary.generatedTriggers;
    }
    if (total.appliedCount >= 1) {
        m_store.setWorkbook(result.workbook);
        refreshFormulaBar();
    }
    recordUndoStep(result, AutomationPass::changedTableIDs(total.results));
    markChanges(result);
    for (const AutomationPassTriggerOutcome& outcome : result.outcomes) {
        if (!m_appRunQueue)
            break;
        if (!outcome.appRunAutomations.isEmpty())
            m_appRunQueue({ outcome.trigger, outcome.appRunAutomations }, result.startedAt);
        for (const AutomationAppRunRequest& nested : outcome.nestedAppRunRequests)
            m_appRunQueue(nested, result.startedAt);
    }
    if (total.matchedCount < 1)
        return std::nullopt;
    return total;
}

void AutomationPassApplier::recordUndoStep(const AutomationPassResult& result, const std::optional<QSet<QUuid>>& tables)
{
    SheetCommand command;
    command.actionName = QString::fromLatin1(undoActionName);
    for (auto it = result.combinedChanges.oldCells.cbegin(); it != result.combinedChanges.oldCells.cend(); ++it)
        command.oldSheetCells.insert(it.key(), applierSnapshots(it.value()));
    for (auto it = result.combinedChanges.newCells.cbegin(); it != result.combinedChanges.newCells.cend(); ++it)
        command.newSheetCells.insert(it.key(), applierSnapshots(it.value()));
    for (const SpreadsheetSheet& before : result.beforeWorkbook.sheets()) {
        if (tables && !tables->contains(before.id()))
            continue;
        const SpreadsheetSheet* after = applierTable(result.workbook, before.id());
        if (!after || (after->recordIDs() == before.recordIDs() && after->rowCountHint() == before.rowCountHint()))
            continue;
        command.oldSheetRecordIDs.insert(before.id(), before.recordIDs());
        command.newSheetRecordIDs.insert(before.id(), after->recordIDs());
        command.oldSheetRowCountHints.insert(before.id(), before.rowCountHint());
        command.newSheetRowCountHints.insert(before.id(), after->rowCountHint());
    }
    if (command.oldSheetCells.isEmpty() && command.newSheetCells.isEmpty() && command.oldSheetRecordIDs.isEmpty())
        return;
    m_areas.undoHistory().recordUndoCommand(command);
}

void AutomationPassApplier::markChanges(const AutomationPassResult& result)
{
    const AutomationCellChanges& changes = result.combinedChanges;
    if (changes.isEmpty())
        return;
    bool fullSave = false;
    for (auto it = changes.newCells.cbegin(); it != changes.newCells.cend(); ++it) {
        const SpreadsheetSheet* before = applierTable(result.beforeWorkbook, it.key());
        const SpreadsheetSheet* after = applierTable(result.workbook, it.key());
        if (!before || !after || before->recordIDs() != after->recordIDs() || before->fieldIDs() != after->fieldIDs()) {
            fullSave = true;
            continue;
        }
        QHash<CellAddress, std::optional<Cell>> cells;
        QHash<TableCellKey, std::optional<Cell>> shown;
        for (auto cell = it.value().cbegin(); cell != it.value().cend(); ++cell) {
            cells.insert(cell.key(), cell.value());
            const std::optional<QUuid> record = after->recordID(cell.key().row);
            const std::optional<QUuid> field = after->fieldID(cell.key().column);
            if (record && field)
                shown.insert(TableCellKey { *record, *field }, cell.value());
        }
        m_areas.dirtyMarks().markCellsDirty(cells, *after);
        m_store.applyOptimisticCells(it.key(), shown);
    }
    if (fullSave)
        m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    // With the background writer the changes go out at once; without it the autosave that
    // marking the project dirty arms writes them.
    if (m_store.projectAutosaveWriter())
        m_store.requestLocalSave(LocalProjectSaveRequest { LocalProjectSaveReason::immediate, false, true });
}

void AutomationPassApplier::refreshFormulaBar()
{
    const Workbook workbook = m_store.workbook();
    const SpreadsheetSheet& active = workbook.activeSheet();
    const std::optional<CellAddress> shown = m_areas.selection().tableCell(m_store.selectedCell(), active);
    const Cell* cell = shown ? active.cells().cell(*shown) : nullptr;
    m_store.gridSession().setFormulaText(cell ? cell->rawValue : QString());
}

} // namespace zavovoz
