// Closing the open document, the reset to no document and its clean-up, deleting library
// projects and ending table edit work.
#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/AutomationServices.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include <QDateTime>
#include <QTimer>

namespace zavovoz {

namespace {

const QString saveFailedAlert
    = QStringLiteral("Zavovoz could not save this project. Your latest edits are still open.");
const QString saveFailedStatus = QStringLiteral("Project could not be saved");
const QString recoveryCopyFailedAlert
    = QStringLiteral("Zavovoz could not create a local recovery copy. The Cloud project stayed open.");
const QString signInLostAlert = QStringLiteral(
    "Sign in again to keep saving this Cloud project, or use Save Recovery Copy On This Computer before closing.");

// A fresh id on each call makes two toasts with the same text distinct values.
void showCloudToast(CloudSessionModel& session, const QString& message, ZavovozCloudToast::Tone tone)
{
    session.setCloudToast(ZavovozCloudToast { QUuid::createUuid(), message, tone });
}

} // namespace

// Settles the answer in one of three ways: true at once with no document open, false when the
// recovery copy or the sign-in check refuses, otherwise by the kind of project. A cloud project is
// reset and answered within this call; a local one answers from finishClosingLocalDocument on a
// later turn, so callers must go on from the callback and not from the return.
void SpreadsheetStore::closeActiveDocument(std::function<void(bool)> done)
{
    auto answer = [done](bool closed) {
        if (done)
            done(closed);
    };
    if (!m_hasActiveDocument) {
        answer(true);
        return;
    }
    // The order matters: a resolved conflict leaves the dirty marks cleared, so the sign-in check
    // after it finds nothing unsaved and lets the close continue.
    if (!saveLocalRecoveryCopy() || !confirmCloudSessionBeforeClose()) {
        answer(false);
        return;
    }
    // Held as a copy, since the id is still needed after the bridge call below.
    const std::optional<ZavovozCloudActiveProject> cloudProject = m_cloudSession->activeZavovozCloudProject();
    if (!cloudProject) {
        // The close of a local project finishes after its saves, one turn later; a window
        // that goes meanwhile takes the task with it.
        QTimer::singleShot(0, this, [this, answer] { finishClosingLocalDocument(answer); });
        return;
    }
    // What the cloud project has not sent yet goes on in a flush that outlives the close.
    if (m_cloudBridge->startBackgroundFlushOfActiveProject()) {
        QHash<QUuid, CloudProjectSaveStatus> statuses = m_cloudSession->cloudProjectSaveStatuses();
        statuses.insert(cloudProject->id, CloudProjectSaveStatus::saving());
        m_cloudSession->setCloudProjectSaveStatuses(statuses);
    } else {
        // Reached only when no background flush started; with a flush running, the lock is not
        // released here.
        m_cloudBridge->releaseCloudEditLock();
    }
    resetDocumentState();
    answer(true);
}

// Returns true when there is no conflict, or once it is settled; false only when the copy could
// not be made, and then the conflict and the dirty marks stay as they were. A conflict without
// unsaved edits is cleared with no copy written.
bool SpreadsheetStore::saveLocalRecoveryCopy()
{
    if (!m_cloudSession->zavovozCloudConflictState())
        return true;
    // Stopped before the copy is made; on failure it is not scheduled again here.
    m_autosaveScheduler->cancelAutosave();
    if (m_isDirty || !m_projectDirtySet.isEmpty()) {
        // Dots in the time keep colons out of the name: a project titled Budget, copied at
        // 09:05:07, gets a name that starts with "Budget Recovery Copy " and ends in "09.05.07".
        const QString name = documentTitle() + QStringLiteral(" Recovery Copy ")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
        if (!m_cloudBridge->createLocalRecoveryCopy(m_workbook, name)) {
            setAlertMessage(recoveryCopyFailedAlert);
            return false;
        }
        showCloudToast(
            *m_cloudSession, QStringLiteral("Created a local recovery copy"), ZavovozCloudToast::Tone::success);
    }
    m_cloudSession->setZavovozCloudConflictState(std::nullopt);
    setIsDirty(false);
    setProjectDirtySet({});
    m_cloudSession->setIsZavovozCloudSyncing(false);
    m_cloudSession->setIsZavovozCloudRefreshing(false);
    return true;
}

// Refuses in one case only: a cloud project is active, the session is not authenticated and there
// are unsaved edits. A signed-out user with a clean cloud project can still close it.
bool SpreadsheetStore::confirmCloudSessionBeforeClose()
{
    if (!m_cloudSession->activeZavovozCloudProject() || hasAuthenticatedSession())
        return true;
    if (!m_isDirty && m_projectDirtySet.isEmpty())
        return true;
    m_cloudBridge->cloudAuthenticationLostSaveMessage();
    setAlertMessage(signInLostAlert);
    return false;
}

// Runs a turn after the close was asked for, so it looks at the state again: a document already
// gone counts as closed, and a cloud project that has become active meanwhile is left open with
// the answer false.
void SpreadsheetStore::finishClosingLocalDocument(std::function<void(bool)> done)
{
    auto answer = [done](bool closed) {
        if (done)
            done(closed);
    };
    if (!m_hasActiveDocument) {
        answer(true);
        return;
    }
    if (m_cloudSession->activeZavovozCloudProject()) {
        answer(false);
        return;
    }
    // Shared by the path with nothing to save and the one after a save. The save's callback
    // carries no result, so success is judged by whether unsaved work remains.
    auto conclude = [this, answer] {
        if (!m_hasActiveDocument) {
            answer(true);
            return;
        }
        if (hasUnsavedWork()) {
            // Closing would drop edits the file does not hold: the project stays open, says
            // so, and its autosave goes on trying.
            setStatusText(saveFailedStatus);
            setAlertMessage(saveFailedAlert);
            answer(false);
            return;
        }
        resetDocumentState();
        answer(true);
    };
    if (!hasUnsavedWork()) {
        conclude();
        return;
    }
    setStatusText(QStringLiteral("Saving project"));
    // The save may finish after the store is gone; the guarded pointer then skips conclude, which
    // uses the store directly.
    QPointer<SpreadsheetStore> self(this);
    saveProject([self, conclude] {
        if (self)
            conclude();
    });
}

void SpreadsheetStore::resetCloudProjectState()
{
    CloudSessionModel& cloud = *m_cloudSession;
    cloud.setActiveZavovozCloudProject(std::nullopt);
    cloud.setZavovozCloudConflictState(std::nullopt);
    m_cloudBridge->clearCloudSharingState();
    cloud.setActiveCloudBadge(std::nullopt);
    cloud.setIsCloudSheetReadOnly(false);
    // The edit lock's renewal belongs to the cloud bridge, which stops it with the project.
    cloud.setIsCloudEditLockAcquiring(false);
    cloud.lastCloudProjectInteractionAt.reset();
    cloud.setIsZavovozCloudSyncing(false);
    cloud.setIsZavovozCloudRefreshing(false);
}

// Takes the window to no document at once, while the workbook, selection and undo history stay
// until the clean-up on a later turn. It saves nothing and asks nothing, so callers must have
// saved or given up the edits first.
void SpreadsheetStore::resetDocumentState()
{
    abandonFullWorkbookLoad();
    m_automationServices->stopAutomationScheduler();
    finishBulkTableEdit();
    m_autosaveScheduler->cancelAutosave();
    resetCloudProjectState();
    setActiveProjectID(std::nullopt);
    m_projectLibrary->setIsProjectOpening(false);
    m_projectLibrary->setOpeningProjectID(std::nullopt);
    m_projectLibrary->setProjectImportProgress(std::nullopt);
    setIsDirty(false);
    // Must be false before the clean-up runs, which reads this flag to tell whether another
    // document was opened in between.
    setHasActiveDocument(false);
    m_gridSession->setWorkspaceSection(SpreadsheetWorkspaceSection::data);
    m_gridSession->setSelectedAutomationID(std::nullopt);
    setStatusText(QStringLiteral("Ready"));
    scheduleClosedDocumentCleanup();
    scheduleDeferredStartScreenRefresh();
}

void SpreadsheetStore::scheduleClosedDocumentCleanup()
{
    // Replacing the context object cancels the clean-up still waiting.
    m_closedDocumentCleanupTask = std::make_unique<QObject>();
    QObject* context = m_closedDocumentCleanupTask.get();
    QTimer::singleShot(0, context, [this, context] {
        // Ownership is given up before the deferred delete; otherwise the next reset would destroy
        // the same object a second time. It cannot be deleted directly, as its own callback is
        // still running.
        m_closedDocumentCleanupTask.release();
        context->deleteLater();
        // A project opened between the reset and now keeps its workbook.
        if (m_hasActiveDocument)
            return;
        putEmptyDocumentBack();
    });
}

// Repeats some of the reset's steps, because a turn has passed since. The selection returns to row
// 1, column 1, as cell addresses here start from 1.
void SpreadsheetStore::putEmptyDocumentBack()
{
    setWorkbook(emptyWorkbook());
    setFileURL(std::nullopt);
    setProjectDirtySet({});
    discardTableDataSources();
    m_projectLibrary->setIsProjectOpening(false);
    m_projectLibrary->setOpeningProjectID(std::nullopt);
    setIsDirty(false);
    m_gridSession->setWorkspaceSection(SpreadsheetWorkspaceSection::data);
    m_gridSession->setSelectedAutomationID(std::nullopt);
    setSelectedCell(CellAddress(1, 1));
    setSelectedRange(CellRange(CellAddress(1, 1), CellAddress(1, 1)));
    m_gridSession->setFormulaText(QString());
    clearUndoHistory();
}

// Drops the open cloud project together with its unsaved edits, without a copy or a question. Does
// nothing unless the given id is that of the active cloud project.
void SpreadsheetStore::discardActiveCloudProject(const QUuid& id)
{
    const std::optional<ZavovozCloudActiveProject>& cloudProject = m_cloudSession->activeZavovozCloudProject();
    if (!cloudProject || cloudProject->id != id)
        return;
    finishBulkTableEdit();
    m_autosaveScheduler->cancelAutosave();
    // Released while the cloud project is still set; the reset at the end clears it.
    m_cloudBridge->releaseCloudEditLock();
    m_cloudSession->setZavovozCloudConflictState(std::nullopt);
    setIsDirty(false);
    // The reset leaves the dirty set to the later clean-up, so it is emptied here at once.
    setProjectDirtySet({});
    m_cloudSession->setIsZavovozCloudSyncing(false);
    m_cloudSession->setIsZavovozCloudRefreshing(false);
    resetDocumentState();
}

// Start-screen items that are files are ignored, cloud projects go to the bridge, and only library
// projects are deleted here.
void SpreadsheetStore::deleteProject(const StartScreenItem& item)
{
    switch (item.source.kind) {
    case StartScreenItem::Source::Kind::file:
        return;
    case StartScreenItem::Source::Kind::zavovozCloud:
        m_cloudBridge->deleteCloudProject(item.source.id);
        return;
    case StartScreenItem::Source::Kind::project:
        break;
    }
    const QUuid projectID = item.source.id;
    // The delete runs first and on this thread, so no queued job of the project starts while
    // it runs; only a delete that happened may take the project's unsaved work with it.
    try {
        m_projectRepository.deleteProject(projectID);
    } catch (const std::exception& failure) {
        Logging::error("SpreadsheetStore",
            QStringLiteral("project delete failed project_id=") + UuidText::format(projectID)
                + QStringLiteral(" error=") + ProjectRepository::errorText(failure));
        loadLibraryList();
        // Set after the reload, because a failed reload shows an alert of its own that would
        // otherwise replace this one.
        setAlertMessage(QStringLiteral("The project could not be deleted."));
        return;
    }
    // Has to come before the reset, which clears the active project id that this call compares
    // with; after it, the queued jobs would stay.
    cancelPendingSaves(projectID);
    if (m_activeProjectID == projectID)
        resetDocumentState();
    loadLibraryList();
    // Comes last because the reset puts the status back to "Ready".
    setStatusText(QStringLiteral("Deleted project"));
}

// Acts only when the project is the open one; for another project the queue is left alone.
void SpreadsheetStore::cancelPendingSaves(const QUuid& projectID)
{
    if (!m_activeProjectID || *m_activeProjectID != projectID)
        return;
    finishBulkTableEdit();
    m_autosaveScheduler->cancelAutosave();
    // Follows finishBulkTableEdit, which may itself start a drain for the jobs that remain.
    m_localSaveQueue->cancelDrain();
    m_localSaveQueue->clearJobs();
}

// Ends bulk edit work without touching other saves. With two table edits and one project save
// queued, the two edits go and the drain is started for the save. Without a status text, the
// current one stays.
void SpreadsheetStore::finishBulkTableEdit(const std::optional<QString>& statusText)
{
    // A bulk edit already handed to the engine is awaited by the drain and ends there; the
    // edits still waiting are dropped here.
    m_localSaveQueue->removeTableEditJobs();
    cancelActiveTableWindowLoad();
    if (!m_localSaveQueue->localProjectSaveQueue().isEmpty())
        m_localSaveQueue->startLocalProjectSaveDrainIfNeeded();
    m_gridSession->setBulkTableEditState(std::nullopt);
    setBulkEditMessage(std::nullopt);
    if (statusText)
        setStatusText(*statusText);
}

} // namespace zavovoz
