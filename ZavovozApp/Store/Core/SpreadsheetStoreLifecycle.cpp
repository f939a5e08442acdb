// The store's document life-cycle, carried out by its classes beside the facade (DocumentOpening,
// DocumentClosing, DataDeletion, EntryOperations).
#include "Store/Core/SpreadsheetStore.h"

#include "Store/Core/DataDeletion.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStoreParts.h"

namespace zavovoz {

// Passes the steps of a document's life, from opening through closing and deletion to termination,
// to the opening, closing, data deletion and entry areas. Completion callbacks are moved on to the
// area, which then owns them and reports through them. Activating a cloud document is the one
// operation with a step of its own, because the store's active project has to be cleared first.
void SpreadsheetStore::openProject(const QUuid& projectID, const QString& statusText)
{
    m_parts->opening->openProject(projectID, statusText);
}

void SpreadsheetStore::openStartScreenItem(const StartScreenItem& item) { m_parts->opening->openStartScreenItem(item); }
void SpreadsheetStore::openLatestProject() { m_parts->entry->openLatestProject(); }
void SpreadsheetStore::openExternalFile(const QUrl& url) { m_parts->entry->openExternalFile(url); }
// Formula recalculation relies on this answer: while it is true, rollups take their links from the
// project database, and afterwards from the workbook itself.
bool SpreadsheetStore::isFullWorkbookLoading() const { return m_parts->opening->isFullWorkbookLoading(); }

void SpreadsheetStore::activateCloudDocument(const Workbook& workbook)
{
    // Received projects are repaired and recalculated before they get here.
    setActiveProjectID(std::nullopt);
    // The active project ID is already empty here, so tableDataSource() returns null during
    // activation and no rows are paged from a library project's database into the cloud document.
    m_parts->opening->activateDocument(workbook, std::nullopt, DocumentOpening::IntegrityRepair::skipped);
}

void SpreadsheetStore::closeActiveDocument(std::function<void(bool)> done)
{
    m_parts->closing->closeActiveDocument(std::move(done));
}

void SpreadsheetStore::deleteProject(const StartScreenItem& item) { m_parts->closing->deleteProject(item); }

void SpreadsheetStore::deleteAllData(std::function<void(std::exception_ptr)> done)
{
    m_parts->dataDeletion->deleteAllData(std::move(done));
}

void SpreadsheetStore::prepareForTermination(std::function<void(bool)> done)
{
    m_parts->entry->prepareForTermination(std::move(done));
}

} // namespace zavovoz
