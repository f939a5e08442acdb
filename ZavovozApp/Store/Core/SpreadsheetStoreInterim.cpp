// Store operations whose full form belongs to other areas (formula recalculation in the store,
// link lists, record-view caches). Each
// does here the least that the store core relies on; the areas that own them replace these
// bodies without changing the store's shape.
#include "Store/Core/SpreadsheetStore.h"

#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/SheetFormulaGraph.h"
#include "Persistence/ProjectRepository.h"
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz {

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
    const FormulaEvaluationContext context(sheets, {});
    FormulaEvaluator::applyValues(FormulaEvaluator::evaluateFormulas(sheet, affected, context), sheet);
    // The stored computed values are what the paged windows show, so recomputed cells are
    // saved like edited ones and shown over the windows until the save lands.
    QHash<TableCellKey, std::optional<Cell>> overlay;
    for (const CellAddress& address : affected) {
        const auto cell = sheet.cells().constFind(address);
        const std::optional<Cell> stored = cell == sheet.cells().cend() ? std::nullopt : std::optional<Cell>(*cell);
        markCellDirty(address.row, address.column, stored, sheet);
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

void SpreadsheetStore::applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements)
{
    // The in-memory link lists of the open workbook; the link area adds the database path of
    // local projects and the refresh of linked-record text.
    Workbook workbook = m_workbook;
    QList<WorkbookRecordLink>& links = workbook.mutableRecordLinks();
    for (const LinkedRecordReplacement& replacement : replacements) {
        links.removeIf([&](const WorkbookRecordLink& link) {
            return link.sourceRecordID == replacement.sourceRecordID && link.sourceFieldID == replacement.sourceFieldID;
        });
        if (!replacement.targetRecordIDs.isEmpty())
            links.append(WorkbookRecordLink {
                replacement.sourceRecordID, replacement.sourceFieldID, replacement.targetRecordIDs });
    }
    setWorkbook(workbook);
}

void SpreadsheetStore::invalidateRecordViewCaches()
{
    // The board, gallery and calendar caches arrive with the record views; there is nothing
    // cached yet.
}

void SpreadsheetStore::dropVisibleGridState() { setActiveTableDataWindow(std::nullopt); }

} // namespace zavovoz
