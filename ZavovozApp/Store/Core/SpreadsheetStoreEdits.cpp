// The store's own rewrites of the workbook: link lists put back by undo and redo, and
// columns opened or closed.
#include "Store/Core/SpreadsheetStore.h"

#include "Links/FieldColumnBookkeeping.h"
#include "Persistence/RecordLinks/LoadedRecordLinks.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStoreParts.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"

namespace zavovoz {

namespace {

void replaceInMemory(Workbook& workbook, const QList<LinkedRecordReplacement>& replacements)
{
    QList<WorkbookRecordLink>& links = workbook.mutableRecordLinks();
    for (const LinkedRecordReplacement& replacement : replacements) {
        links.removeIf([&](const WorkbookRecordLink& link) {
            return link.sourceRecordID == replacement.sourceRecordID && link.sourceFieldID == replacement.sourceFieldID;
        });
        if (!replacement.targetRecordIDs.isEmpty())
            links.append(WorkbookRecordLink {
                replacement.sourceRecordID, replacement.sourceFieldID, replacement.targetRecordIDs });
    }
}

} // namespace

void SpreadsheetStore::applyLinkedRecordReplacements(const QList<LinkedRecordReplacement>& replacements)
{
    if (replacements.isEmpty())
        return;
    Workbook workbook = m_workbook;
    if (m_parts->cloudSession->activeZavovozCloudProject() || !m_activeProjectID) {
        // The lists live in the workbook; a cloud save carries them.
        replaceInMemory(workbook, replacements);
        setWorkbook(workbook);
        return;
    }
    // A library project's saves keep the stored links as they are, so the lists are replaced
    // in the database itself, after the pending edits have reached it.
    m_parts->autosaveScheduler->cancelAutosave();
    saveProjectNow(SaveCompletion::awaited);
    QList<StoredRecordLink> stored;
    try {
        m_projectRepository.replaceLinkedRecords(replacements, *m_activeProjectID);
        // Re-read, because the replacement also rewrote the inverse side of every list.
        ProjectDatabase database
            = m_projectRepository.openProjectDatabase(m_projectRepository.projectLocation(*m_activeProjectID).dbPath);
        stored = ProjectRepository::loadStoredRecordLinks(database.connection());
    } catch (const std::exception&) {
        setAlertMessage(QStringLiteral("The linked records could not be updated."));
        return;
    }
    workbook = m_workbook; // the save may have repaired the workbook
    workbook.setRecordLinks(
        LoadedRecordLinks::validatedRecordLinks(LoadedRecordLinks::workbookRecordLinks(stored), workbook));
    setWorkbook(workbook);
    resetTableDataSources();
    loadLibraryList();
}

void SpreadsheetStore::insertColumn(qsizetype tableIndex, qint64 column)
{
    Workbook workbook = m_workbook;
    FieldColumnBookkeeping::insertColumn(workbook, tableIndex, column);
    setWorkbook(workbook);
}

void SpreadsheetStore::removeColumn(qsizetype tableIndex, qint64 column)
{
    Workbook workbook = m_workbook;
    FieldColumnBookkeeping::removeColumn(workbook, tableIndex, column);
    setWorkbook(workbook);
}

} // namespace zavovoz
