// Store operations whose full form belongs to other areas (link lists, record-view caches).
// Each does here the least that the store core relies on; the areas that own them replace
// these bodies without changing the store's shape.
#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/ProjectRepository.h"
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz {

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
