// The store's operations that its collaborators carry out, under the names views call.
#include "Store/Core/SpreadsheetStore.h"

#include "Store/Cloud/StoreEditGate.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Structure/StoreColumnDefaults.h"
#include "Store/Undo/StoreUndoHistory.h"

namespace zavovoz {

// --- dirty set ---

void SpreadsheetStore::markCellDirty(
    qint64 row, qint64 column, const std::optional<Cell>& cell, const std::optional<SpreadsheetSheet>& table)
{
    m_dirtyMarks->markCellDirty(row, column, cell, table);
}

void SpreadsheetStore::markChangedCellsDirty(const SheetCommand::CellSnapshots& oldCells,
    const SheetCommand::CellSnapshots& newCells, const std::optional<SpreadsheetSheet>& table)
{
    m_dirtyMarks->markChangedCellsDirty(oldCells, newCells, table);
}

void SpreadsheetStore::markFieldDirty(qint64 column, const std::optional<SpreadsheetSheet>& table)
{
    m_dirtyMarks->markFieldDirty(column, table);
}

void SpreadsheetStore::markFullSaveRequired() { m_dirtyMarks->markFullSaveRequired(); }

void SpreadsheetStore::markViewDirty(const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table)
{
    m_dirtyMarks->markViewDirty(viewID, table);
}

// --- edit permission and cloud status ---

QString SpreadsheetStore::documentTitle() const { return m_editGate->documentTitle(); }
bool SpreadsheetStore::ensureCanEdit() { return m_editGate->ensureCanEdit(); }

// --- undo and redo ---

void SpreadsheetStore::recordUndoCommand(const SheetCommand& command) { m_undoHistory->recordUndoCommand(command); }
void SpreadsheetStore::clearUndoHistory() { m_undoHistory->clearUndoHistory(); }
bool SpreadsheetStore::undo(const SheetCommand& command)
{
    const bool applied = m_undoHistory->undo(command);
    if (applied)
        overlayCommandCells(command);
    return applied;
}

bool SpreadsheetStore::redo(const SheetCommand& command)
{
    const bool applied = m_undoHistory->redo(command);
    if (applied)
        overlayCommandCells(command);
    return applied;
}

void SpreadsheetStore::applySheetCommand(const SheetCommand& command, UndoDirection direction)
{
    m_undoHistory->applySheetCommand(command, direction);
    overlayCommandCells(command);
}

// --- selection and table switching ---

CellAddress SpreadsheetStore::selectedCell() const { return m_selection->selectedCell(); }
void SpreadsheetStore::setSelectedCell(const CellAddress& address) { m_selection->setSelectedCell(address); }
CellRange SpreadsheetStore::selectedRange() const { return m_selection->selectedRange(); }
void SpreadsheetStore::setSelectedRange(const CellRange& range) { m_selection->setSelectedRange(range); }
QString SpreadsheetStore::selectionReferenceText() const { return m_selection->selectionReferenceText(); }

void SpreadsheetStore::selectCell(const CellAddress& anchor, const CellAddress& extent)
{
    m_selection->selectCell(anchor, extent);
}

void SpreadsheetStore::selectSheet(qint64 index) { m_selection->selectSheet(index); }

std::optional<QString> SpreadsheetStore::bulkEditMessage() const { return m_gridSession->bulkEditMessage(); }

void SpreadsheetStore::setBulkEditMessage(const std::optional<QString>& message)
{
    m_gridSession->setBulkEditMessage(message);
}

void SpreadsheetStore::setWorkspaceSection(SpreadsheetWorkspaceSection section)
{
    m_gridSession->setWorkspaceSection(section);
}

} // namespace zavovoz
