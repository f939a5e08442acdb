// Store operations whose full form belongs to other areas (link lists, column bookkeeping,
// record-view caches, automation validations). Each does here what the store core relies on;
// the areas that own them take these bodies over without changing the store's shape.
#include "Store/Core/SpreadsheetStore.h"

#include "Links/FieldColumnBookkeeping.h"
#include "Persistence/RecordLinks/LoadedRecordLinks.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Models/AutomationRuntimeModel.h"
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
    if (m_cloudSession->activeZavovozCloudProject() || !m_activeProjectID) {
        // The lists live in the workbook; a cloud save carries them.
        replaceInMemory(workbook, replacements);
        setWorkbook(workbook);
        return;
    }
    // A library project's saves keep the stored links as they are, so the lists are replaced
    // in the database itself, after the pending edits have reached it.
    m_autosaveScheduler->cancelAutosave();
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

void SpreadsheetStore::invalidateRecordViewCaches()
{
    // The board, gallery and calendar caches arrive with the record views, which nothing
    // builds yet; every workbook change already reaches this point.
}

void SpreadsheetStore::setAutomationAppConnectionStatus(const QHash<AutomationAppConnectionKey, bool>& status)
{
    // The automation validations that depend on the status are cached by the automation
    // area, which empties them here once it keeps them.
    m_automationRuntime->setAutomationAppConnectionStatus(status);
}

void SpreadsheetStore::dropVisibleGridState() { setActiveTableDataWindow(std::nullopt); }

} // namespace zavovoz
