// The commit that every change of a table's shape ends with, and the immediate write of a
// delete to the project database.
#include "Store/Structure/StructuralEdits.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Links/StoreLinkUpkeep.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Undo/StoreUndoHistory.h"

#include <algorithm>

namespace zavovoz {

namespace {

void showSelectedCellInFormulaBar(StoreContext& store, StoreAreas& areas)
{
    store.gridSession().setFormulaText(areas.selection().selectedRawText());
}

} // namespace

StructuralEdits::StructuralEdits(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

void StructuralEdits::commitStructuralEdit(Commit commit)
{
    commit.table.ensureStableIdentifiers();
    m_areas.recalculation().recalculateSheetFormulas(commit.table, commit.changedAddresses);
    // Taken after the recalculation, which may have stored other tables that read this one.
    Workbook workbook = m_store.workbook();
    workbook.setActiveSheet(commit.table);
    m_store.setWorkbook(workbook);
    // The file holds the rows in their former places until the next save: the grid shows the
    // workbook's rows until then.
    m_store.dropVisibleGridState();
    m_store.setSelectedCell(ViewCell(commit.selection.start));
    m_store.setSelectedRange(commit.selection);
    showSelectedCellInFormulaBar(m_store, m_areas);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_areas.undoHistory().recordUndoCommand(commit.command);
    m_store.setStatusText(commit.statusText);
}

void StructuralEdits::persistAfterDelete(const DeletePersistence& persistence)
{
    m_store.dropVisibleGridState();
    if (persistence.engine == EngineUse::allowed && m_store.activeProjectID()) {
        TableEditCommand command = m_areas.bulkEdits().newCommand();
        command.dirtySet = TableEditCommand::fullSaveDirtySet();
        command.kind = TableEditSaveAndReload {};
        command.changedAddresses = persistence.changedAddresses;
        command.statusText = persistence.statusText;
        if (m_areas.bulkEdits().applyCellEdits(
                command, persistence.savingMessage, TableEditPublishContext { persistence.beforeTable }))
            return;
    }
    m_areas.autosaveScheduler().cancelAutosave();
    m_store.saveProjectNow(SaveCompletion::awaited);
    m_areas.links().upkeep().reloadAfterStructuralDelete();

    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const CellAddress selected(std::max<qint64>(1, std::min(table.rowCountHint(), persistence.selectedRow)),
        std::max<qint64>(1, std::min(table.columnCountHint(), m_store.selectedCell().column)));
    m_store.setSelectedCell(ViewCell(selected));
    m_store.setSelectedRange(CellRange(selected, selected));
    showSelectedCellInFormulaBar(m_store, m_areas);
    // As the engine's road ends: the delete's own text, not the save's.
    m_store.setStatusText(persistence.statusText);
}

} // namespace zavovoz
