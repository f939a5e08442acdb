// The context operations that the store's areas carry out.
#include "Store/Core/SpreadsheetStore.h"

#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/SpreadsheetStoreParts.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/StoreUndoHistory.h"

namespace zavovoz {

// Lets code that knows only the store mark changes, recalculate formulas, check edit rights, clear
// undo and move the selection, each carried out by the area that holds the state. An edit asks
// ensureCanEdit() first. Sheets to recalculate come in by mutable reference, so results can be
// written into the caller's own copy, which need not be in the workbook yet.
void SpreadsheetStore::markFullSaveRequired() { m_parts->dirtyMarks->markFullSaveRequired(); }

void SpreadsheetStore::markViewDirty(const std::optional<QUuid>& viewID, const std::optional<SpreadsheetSheet>& table)
{
    m_parts->dirtyMarks->markViewDirty(viewID, table);
}

QString SpreadsheetStore::documentTitle() const { return m_parts->editGate->documentTitle(); }
void SpreadsheetStore::recalculateFormulasAfterReplacement(SpreadsheetSheet& sheet, const QSet<CellAddress>& changed)
{
    m_parts->recalculation->recalculateFormulasAfterReplacement(sheet, changed);
}

void SpreadsheetStore::recalculateSheetFormulas(
    SpreadsheetSheet& sheet, const std::optional<QSet<CellAddress>>& changed)
{
    // The set is optional, so a call without a set stays distinct from one with an empty set.
    m_parts->recalculation->recalculateSheetFormulas(sheet, changed);
}

// While the whole workbook of an opening project loads, the gate refuses (DocumentOpening::admitChange).
bool SpreadsheetStore::ensureCanEdit()
{
    // The order matters: when the opening area refuses, the edit gate is not asked at all, so its
    // check runs only for a change that loading would allow.
    return m_parts->opening->admitChange({}) && m_parts->editGate->ensureCanEdit();
}
void SpreadsheetStore::clearUndoHistory() { m_parts->undoHistory->clearUndoHistory(); }

// The selection area holds a ViewCell. This getter unwraps it to a plain address and the setter
// below wraps it again, so callers exchange plain addresses in both directions.
CellAddress SpreadsheetStore::selectedCell() const { return m_parts->selection->selectedCell().address(); }
void SpreadsheetStore::setSelectedCell(const CellAddress& address)
{
    m_parts->selection->setSelectedCell(ViewCell(address));
}
CellRange SpreadsheetStore::selectedRange() const { return m_parts->selection->selectedRange(); }
void SpreadsheetStore::setSelectedRange(const CellRange& range) { m_parts->selection->setSelectedRange(range); }

} // namespace zavovoz
