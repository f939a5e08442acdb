// Publishing a bulk edit's result into the open project: installing it, merging it into a
// workbook that moved on, or dropping it, and in every case keeping the workbook, the file
// and the grid's rows in agreement afterwards.
#include "Store/Editing/BulkTableEdits.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/LocalProjectSaveJob.h"
#include "Store/Saving/ProjectDirtySetOperations.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Saving/StoreTextHelpers.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <algorithm>

namespace zavovoz {

namespace {

const QString outdatedStatus = QStringLiteral("Finished bulk edit; saving newer changes");

qint64 clamped(qint64 value, qint64 limit) { return std::max<qint64>(1, std::min(limit, value)); }

// The cells of `table` at `addresses` as the table holds them now; none where it holds none.
QHash<CellAddress, std::optional<Cell>> cellsAt(const SpreadsheetSheet& table, const QList<CellAddress>& addresses)
{
    QHash<CellAddress, std::optional<Cell>> cells;
    cells.reserve(addresses.size());
    for (const CellAddress& address : addresses) {
        const auto cell = table.cells().constFind(address);
        cells.insert(address, cell == table.cells().cend() ? std::nullopt : std::optional<Cell>(*cell));
    }
    return cells;
}

} // namespace

void BulkTableEdits::publishTableEditResult(const TableEditResult& result, const QueuedTableEditJob& job)
{
    if (!m_store.activeProjectID() || *m_store.activeProjectID() != result.projectID) {
        endTableEditOperation(result.operationID, std::nullopt);
        return;
    }
    const bool links = changesLinks(job.command.kind);
    if (m_store.workbookRevision() != result.expectedWorkbookRevision) {
        if (!canMergeTableEditResult(result)) {
            endTableEditOperation(result.operationID, outdatedStatus);
            reconcileAfterDroppedResult(result);
            if (m_store.isDirty())
                m_store.scheduleAutosave();
            return;
        }
        mergeTableEditResult(result);
        if (m_store.isDirty() || !m_store.projectDirtySet().isEmpty())
            m_store.requestLocalSave({ .reason = LocalProjectSaveReason::autosave,
                .updatesLibraryMetadata = false,
                .showsUserFailure = false });
    } else {
        // Marks made since the command without a change of the workbook (the repair after a
        // run that ended early) are not in the file yet unless the engine rewrote the whole
        // project: they stay for the next save.
        const bool unsavedSince
            = !job.command.dirtySet.requiresFullSave && m_store.projectDirtySet() != job.command.dirtySet;
        m_store.setWorkbook(result.workbook);
        m_areas.recalculation().workbookReplaced();
        if (!unsavedSince) {
            m_store.setProjectDirtySet({});
            m_store.setIsDirty(false);
            // The file holds every shown value now, refused pastes included as refused.
            m_store.noteProjectPersisted(ProjectDirtySetOperations::fullSave());
        } else {
            m_store.setIsDirty(true);
            SheetCommand shown;
            shown.newCells = result.newCells;
            m_store.overlayCommandCells(shown);
        }
    }

    moveSelection(result, job);
    m_store.gridSession().setFormulaText(m_areas.selection().selectedRawText());
    if (links)
        m_store.resetTableDataSources();
    else
        m_areas.visibleGrid().dropVisibleGridCache();
    // A clear recorded its one step, cells and links together, when the store emptied them;
    // the lists the engine reports emptied are the same ones.
    if (!std::holds_alternative<TableEditClearCells>(job.command.kind))
        recordUndoStep(result);
    m_store.setStatusText(result.statusText);
    endTableEditOperation(result.operationID, std::nullopt);
    scheduleDeferredBackgroundPublish(result.projectID, job.context.beforeSheet, result.changedAddresses);
}

void BulkTableEdits::moveSelection(const TableEditResult& result, const QueuedTableEditJob& job)
{
    // The user moved the selection while the edit ran: it stays where they put it.
    if (m_store.selectedCell() != job.dispatchSelectedCell || m_store.selectedRange() != job.dispatchSelectedRange)
        return;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    const qint64 rows = active.rowCountHint();
    const qint64 columns = active.columnCountHint();
    const CellAddress start = result.selectionStart.value_or(m_store.selectedCell().address());
    const CellAddress end = result.selectionEnd.value_or(start);
    m_store.setSelectedCell(ViewCell(CellAddress(clamped(start.row, rows), clamped(start.column, columns))));
    m_store.setSelectedRange(
        CellRange(m_store.selectedCell().address(), CellAddress(clamped(end.row, rows), clamped(end.column, columns))));
}

void BulkTableEdits::recordUndoStep(const TableEditResult& result)
{
    SheetCommand step;
    if (result.registerUndo == RegisterUndo::yes && !result.oldCells.isEmpty()) {
        step.oldCells = result.oldCells;
        step.newCells = result.newCells;
    }
    const bool linksChanged = !result.oldLinkReplacements.isEmpty() || !result.newLinkReplacements.isEmpty();
    if (linksChanged) {
        step.oldLinkReplacements = result.oldLinkReplacements;
        step.newLinkReplacements = result.newLinkReplacements;
    }
    if (step.oldCells.isEmpty() && step.newCells.isEmpty() && !linksChanged)
        return;
    step.actionName = StoreTextHelpers::undoActionName(result.statusText);
    m_areas.undoHistory().recordUndoCommand(step);
}

// --- merging into a workbook that moved on ---

bool BulkTableEdits::canMergeTableEditResult(const TableEditResult& result) const
{
    const Workbook& workbook = m_store.workbook();
    if (workbook.sheets().isEmpty() || result.workbook.sheets().isEmpty())
        return false;
    const SpreadsheetSheet& active = workbook.activeSheet();
    if (active.id() != result.workbook.activeSheet().id())
        return false;
    for (auto it = result.oldCells.cbegin(); it != result.oldCells.cend(); ++it) {
        const Cell* now = active.cells().cell(it.key());
        const bool same = it->value ? (now && *now == *it->value) : now == nullptr;
        if (!same)
            return false;
    }
    return true;
}

void BulkTableEdits::mergeTableEditResult(const TableEditResult& result)
{
    mergeCells(result, m_store.workbook().activeSheetIndex());
}

QHash<CellAddress, std::optional<Cell>> BulkTableEdits::mergeCells(const TableEditResult& result, qsizetype index)
{
    SpreadsheetSheet merged = m_store.workbook().sheets().at(index);
    const SpreadsheetSheet& source = result.workbook.activeSheet();
    merged.setRowCountHint(std::max(merged.rowCountHint(), source.rowCountHint()));
    merged.setColumnCountHint(std::max(merged.columnCountHint(), source.columnCountHint()));
    if (source.recordIDs().size() > merged.recordIDs().size())
        merged.setRecordIDs(source.recordIDs());
    if (source.fieldIDs().size() > merged.fieldIDs().size())
        merged.setFieldIDs(source.fieldIDs());
    QSet<CellAddress> changed;
    changed.reserve(result.newCells.size());
    QHash<CellAddress, std::optional<Cell>> newer;
    for (auto it = result.newCells.cbegin(); it != result.newCells.cend(); ++it) {
        const Cell* now = merged.cells().cell(it.key());
        const std::optional<Cell>& before = result.oldCells.value(it.key()).value;
        if (before ? !(now && *now == *before) : now != nullptr) {
            newer.insert(it.key(), now ? std::optional<Cell>(*now) : std::nullopt);
            continue;
        }
        if (it->value)
            merged.mutableCells().insert(it.key(), *it->value);
        else
            merged.mutableCells().remove(it.key());
        changed.insert(it.key());
    }
    // The formulas are recomputed with the whole workbook, so rollups read their real
    // targets; the tables whose rollups read the change are stored by the call itself.
    m_areas.recalculation().recalculateFormulasAfterReplacement(merged, changed);
    Workbook workbook = m_store.workbook();
    workbook.mutableSheets()[index] = merged;
    m_store.setWorkbook(workbook);
    // The rows show the cells as the workbook now has them, the file's or the newer ones.
    SheetCommand shown;
    if (index == m_store.workbook().activeSheetIndex())
        shown.newCells = result.newCells;
    else
        shown.newSheetCells.insert(merged.id(), result.newCells);
    m_store.overlayCommandCells(shown);
    return newer;
}

// --- keeping workbook, file and rows in agreement ---

void BulkTableEdits::reconcileAfterDroppedResult(const TableEditResult& result)
{
    // The file holds the whole edit. Its cells that nobody changed since are taken into the
    // workbook, so no later save takes them back out; the newer values win where there are
    // any and are written by the next save.
    const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(result.workbook.activeSheet().id());
    if (!index) {
        m_store.markFullSaveRequired();
        m_store.setIsDirty(true);
        return;
    }
    const QHash<CellAddress, std::optional<Cell>> newer = mergeCells(result, *index);
    m_areas.dirtyMarks().markCellsDirty(newer, m_store.workbook().sheets().at(*index));
    m_store.setIsDirty(true);
    if (result.registerUndo == RegisterUndo::no)
        return;
    TableEditResult taken = result;
    for (auto it = newer.cbegin(); it != newer.cend(); ++it) {
        taken.oldCells.remove(it.key());
        taken.newCells.remove(it.key());
    }
    // Undo of another table's cells is not this history's: it belongs to the active table.
    if (*index == m_store.workbook().activeSheetIndex())
        recordUndoStep(taken);
}

void BulkTableEdits::reconcileAfterLostRun(const TableEditCommand& command, RunStorage storage)
{
    if (m_store.activeProjectID() != command.projectID || command.workbook.sheets().isEmpty())
        return;
    const QUuid tableID = command.workbook.activeSheet().id();
    const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(tableID);
    // The store made an edit held in memory itself and marked it; the next save writes it.
    if (!index || isHeldInMemory(command.kind))
        return;
    // A run refused or stopped before any of its write reached the file leaves nothing to
    // write back: the unsaved changes stay the ones there were before it.
    if (storage == RunStorage::mayHoldWrite) {
        const SpreadsheetSheet table = m_store.workbook().sheets().at(*index);
        if (const auto* values = std::get_if<TableEditCellValues>(&command.kind)) {
            // A run may stop after its write committed: the workbook's own values are written
            // over whatever the file took, so both hold the same cells either way.
            QList<CellAddress> addresses;
            addresses.reserve(values->descriptors.size());
            for (const CellValueEditDescriptor& descriptor : values->descriptors)
                addresses.append(descriptor.address);
            m_areas.dirtyMarks().markCellsDirty(cellsAt(table, addresses), table);
        } else {
            m_store.markFullSaveRequired();
        }
        m_store.setIsDirty(true);
    }
    // The rows stop showing what the paste put over them before the run.
    SheetCommand shown;
    SheetCommand::CellSnapshots cells;
    for (const CellAddress& address : command.changedAddresses)
        cells.insert(address, {});
    if (*index == m_store.workbook().activeSheetIndex())
        shown.newCells = cells;
    else
        shown.newSheetCells.insert(tableID, cells);
    m_store.overlayCommandCells(shown);
}

} // namespace zavovoz
