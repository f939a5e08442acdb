// The store's document life-cycle, carried out by the classes of Store/Lifecycle.
#include "Store/Core/SpreadsheetStore.h"

#include "Store/Lifecycle/DataDeletion.h"
#include "Store/Lifecycle/DocumentClosing.h"
#include "Store/Lifecycle/DocumentOpening.h"
#include "Store/Lifecycle/EntryOperations.h"

namespace zavovoz {

// --- opening ---

void SpreadsheetStore::openProject(const QUuid& projectID, const QString& statusText)
{
    // The methods here pass straight on to one collaborator and add no check or state change of
    // their own, so a change of behaviour belongs in the class behind the call. The member
    // pointers are followed without a null test and must therefore be set before the first call.
    m_opening->openProject(projectID, statusText);
}

Workbook SpreadsheetStore::shellWorkbook(const ProjectOpenShell& shell)
{
    // Built from the argument alone through a class-level function, so nothing of this store's
    // open document goes into the result. shellSheet works the same way.
    return DocumentOpening::shellWorkbook(shell);
}

SpreadsheetSheet SpreadsheetStore::shellSheet(const ProjectTableSummary& summary)
{
    return DocumentOpening::shellSheet(summary);
}

void SpreadsheetStore::openStartScreenItem(const StartScreenItem& item) { m_opening->openStartScreenItem(item); }

void SpreadsheetStore::activateDocument(
    const Workbook& workbook, const std::optional<QUrl>& fileURL, bool skipIntegrityRepair)
{
    m_opening->activateDocument(workbook, fileURL, skipIntegrityRepair);
}

void SpreadsheetStore::scheduleDeferredStartScreenRefresh() { m_opening->scheduleDeferredStartScreenRefresh(); }
bool SpreadsheetStore::isFullWorkbookLoading() const { return m_opening->isFullWorkbookLoading(); }

void SpreadsheetStore::performWhenWorkbookLoaded(std::function<void()> edit)
{
    // The callable arrives by value and is moved on, so `edit` must not be used after this line.
    // closeActiveDocument, deleteAllData and prepareForTermination hand on their `done` in the
    // same way.
    m_opening->performWhenWorkbookLoaded(std::move(edit));
}

// --- closing and deleting ---

void SpreadsheetStore::closeActiveDocument(std::function<void(bool)> done)
{
    m_closing->closeActiveDocument(std::move(done));
}

void SpreadsheetStore::resetDocumentState() { m_closing->resetDocumentState(); }
void SpreadsheetStore::discardActiveCloudProject(const QUuid& id) { m_closing->discardActiveCloudProject(id); }
void SpreadsheetStore::deleteProject(const StartScreenItem& item) { m_closing->deleteProject(item); }

void SpreadsheetStore::finishBulkTableEdit(const std::optional<QString>& statusText)
{
    m_closing->finishBulkTableEdit(statusText);
}

void SpreadsheetStore::deleteAllData(std::function<void(std::exception_ptr)> done)
{
    m_dataDeletion->deleteAllData(std::move(done));
}

// Asks the DataDeletion class and not m_dataDeletion, so the answer needs nothing from this store.
// The list holds plain pointers: they own nothing and do not turn null when a store is destroyed.
QList<SpreadsheetStore*> SpreadsheetStore::liveStores() { return DataDeletion::liveStores(); }

// --- entry operations ---

QList<StartScreenItem> SpreadsheetStore::libraryStartScreenItems() const { return m_entry->libraryStartScreenItems(); }
QList<StartScreenItem> SpreadsheetStore::cloudStartScreenItems() const { return m_entry->cloudStartScreenItems(); }
void SpreadsheetStore::openLatestProject() { m_entry->openLatestProject(); }
void SpreadsheetStore::openExternalFile(const QUrl& url) { m_entry->openExternalFile(url); }

void SpreadsheetStore::navigateWorkspace(const std::optional<SpreadsheetWorkspaceSection>& section,
    const std::optional<QUuid>& automationID, bool selectAutomation)
{
    m_entry->navigateWorkspace(section, automationID, selectAutomation);
}

void SpreadsheetStore::prepareForTermination(std::function<void(bool)> done)
{
    m_entry->prepareForTermination(std::move(done));
}

QList<QPair<CellAddress, std::optional<Cell>>> SpreadsheetStore::cellSnapshots(
    const QSet<CellAddress>& addresses, const SpreadsheetSheet& table)
{
    // Only the addresses and the `table` passed in reach the helper, so the snapshots describe
    // that sheet even when the store's workbook holds a newer one.
    return EntryOperations::cellSnapshots(addresses, table);
}

void SpreadsheetStore::refreshRecentFiles() { m_entry->refreshRecentFiles(); }

} // namespace zavovoz
