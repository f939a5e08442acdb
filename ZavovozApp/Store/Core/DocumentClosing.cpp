// Closing the open document, the reset to no document and its clean-up, deleting library
// projects and ending table edit work.
#include "Store/Core/DocumentClosing.h"

#include "Store/Services/CellRunServices.h"

#include "Store/Core/DocumentOpening.h"

#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectLibraryRows.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Core/DataDeletion.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/AutomationServices.h"
#include "Support/CompletionBarrier.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include <QDateTime>
#include <QThreadPool>
#include <QTimer>

namespace zavovoz {

namespace {

const QString recoveryCopyFailedAlert
    = QStringLiteral("Zavovoz could not create a local recovery copy. The Cloud project stayed open.");
const QString signInLostAlert = QStringLiteral(
    "Sign in again to keep saving this Cloud project, or use Save Recovery Copy On This Computer before closing.");

} // namespace

bool DocumentClosing::answeredWithNothingOpen(const std::function<void(bool)>& answer) const
{
    if (m_store.m_hasActiveDocument)
        return false;
    answer(true);
    return true;
}

void DocumentClosing::closeActiveDocument(std::function<void(bool)> done)
{
    const std::function<void(bool)> answer = [done = std::move(done)](bool closed) {
        if (done)
            done(closed);
    };
    // A close asked for while the window leaves its cloud project ends with that one.
    if (m_leaving) {
        m_leaving->answers.append(answer);
        return;
    }
    // A window is reported closed only once the saves it handed to the background are on
    // disk: a process that ends right after the close then leaves them for the next run.
    const std::function<void(bool)> answerOnDisk = [this, answer](bool closed) {
        m_store.cloudBridge().afterCloudFlushesOnDisk([answer, closed] { answer(closed); });
    };
    if (answeredWithNothingOpen(answerOnDisk))
        return;
    if (!saveLocalRecoveryCopy() || !confirmCloudSessionBeforeClose()) {
        answer(false);
        return;
    }
    const std::optional<ZavovozCloudActiveProject> cloudProject = m_store.cloudSession().activeZavovozCloudProject();
    if (!cloudProject) {
        // The close of a local project finishes after its saves, one turn later; a window
        // that goes meanwhile takes the task with it.
        QTimer::singleShot(0, &m_store, [this, answer] { finishClosingLocalDocument(answer); });
        return;
    }
    // What the cloud project has not sent yet goes on in a flush that outlives the close.
    if (m_store.cloudBridge().startBackgroundFlushOfActiveProject()) {
        QHash<QUuid, CloudProjectSaveStatus> statuses = m_store.cloudSession().cloudProjectSaveStatuses();
        statuses.insert(cloudProject->id, CloudProjectSaveStatus::saving());
        m_store.cloudSession().setCloudProjectSaveStatuses(statuses);
    } else {
        m_store.cloudBridge().releaseCloudEditLock();
    }
    // The window stays on the project until the flush is on disk, so that whatever shows next
    // (the start screen, another project, the end of the process) finds it there; meanwhile
    // nothing changes the project, whose last state the flush holds.
    auto leaving = std::make_shared<Leaving>();
    leaving->answers.append(answer);
    m_leaving = leaving;
    stopDocumentWork();
    m_store.setStatusText(savingProjectStatus);
    m_store.cloudBridge().afterCloudFlushesOnDisk([this, leaving] {
        if (m_leaving != leaving)
            return;
        if (m_store.m_hasActiveDocument)
            resetDocumentState();
        else
            finishLeaving();
    });
}

bool DocumentClosing::admitsChanges()
{
    if (!m_leaving)
        return true;
    m_store.setStatusText(savingProjectStatus);
    return false;
}

void DocumentClosing::finishLeaving()
{
    const std::shared_ptr<Leaving> leaving = std::exchange(m_leaving, nullptr);
    if (!leaving)
        return;
    for (const auto& answer : std::as_const(leaving->answers))
        answer(true);
}

bool DocumentClosing::saveLocalRecoveryCopy()
{
    if (!m_store.cloudSession().zavovozCloudConflictState())
        return true;
    m_store.autosaveScheduler().cancelAutosave();
    if (m_store.m_isDirty || !m_store.m_projectDirtySet.isEmpty()) {
        const QString name = cloudRecoveryCopyName(m_store.documentTitle());
        if (!m_store.cloudBridge().createLocalRecoveryCopy(m_store.m_workbook, name)) {
            m_store.setAlertMessage(recoveryCopyFailedAlert);
            return false;
        }
        m_store.toasts().showCloudToast(
            QStringLiteral("Created a local recovery copy"), ZavovozCloudToast::Tone::success);
    }
    m_store.cloudSession().setZavovozCloudConflictState(std::nullopt);
    m_store.setIsDirty(false);
    m_store.setProjectDirtySet({});
    m_store.cloudSession().setIsZavovozCloudSyncing(false);
    m_store.cloudSession().setIsZavovozCloudRefreshing(false);
    return true;
}

bool DocumentClosing::confirmCloudSessionBeforeClose()
{
    if (!m_store.cloudSession().activeZavovozCloudProject() || m_store.hasAuthenticatedSession())
        return true;
    if (!m_store.m_isDirty && m_store.m_projectDirtySet.isEmpty())
        return true;
    m_store.cloudBridge().cloudAuthenticationLostSaveMessage();
    m_store.setAlertMessage(signInLostAlert);
    return false;
}

void DocumentClosing::finishClosingLocalDocument(const std::function<void(bool)>& answer)
{
    if (answeredWithNothingOpen(answer))
        return;
    if (m_store.cloudSession().activeZavovozCloudProject()) {
        answer(false);
        return;
    }
    auto conclude = [this, answer] {
        if (answeredWithNothingOpen(answer))
            return;
        if (m_store.hasUnsavedWork()) {
            // Closing would drop edits the file does not hold: the project stays open, says
            // so, and its autosave goes on trying.
            m_store.reportStatus(LocalSaveQueue::saveFailedStatus, StatusReport::saveFailed);
            m_store.setAlertMessage(LocalSaveQueue::saveFailedAlert);
            answer(false);
            return;
        }
        resetDocumentState();
        answer(true);
    };
    if (!m_store.hasUnsavedWork()) {
        conclude();
        return;
    }
    m_store.setStatusText(savingProjectStatus);
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.saveProject([self, conclude] {
        if (self)
            conclude();
    });
}

void DocumentClosing::resetCloudProjectState()
{
    CloudSessionModel& cloud = m_store.cloudSession();
    m_store.cloudAccess().setActiveCloudProject(std::nullopt);
    cloud.setZavovozCloudConflictState(std::nullopt);
    m_store.cloudBridge().clearCloudSharingState();
    cloud.setActiveCloudBadge(std::nullopt);
    cloud.setIsCloudSheetReadOnly(false);
    // The edit lock's renewal belongs to the cloud bridge, which stops it with the project.
    cloud.setIsCloudEditLockAcquiring(false);
    cloud.lastCloudProjectInteractionAt.reset();
    cloud.setIsZavovozCloudSyncing(false);
    cloud.setIsZavovozCloudRefreshing(false);
}

void DocumentClosing::stopDocumentWork()
{
    m_store.opening().abandonFullWorkbookLoad();
    m_store.automationServices().stopAutomationScheduler();
    m_store.cellRunServices().resetRuns();
    finishBulkTableEdit();
    m_store.autosaveScheduler().cancelAutosave();
}

void DocumentClosing::resetDocumentState()
{
    stopDocumentWork();
    resetCloudProjectState();
    m_store.setActiveProjectID(std::nullopt);
    m_store.projectLibrary().setIsProjectOpening(false);
    m_store.projectLibrary().setOpeningProjectID(std::nullopt);
    m_store.projectLibrary().setProjectImportProgress(std::nullopt);
    m_store.setIsDirty(false);
    m_store.setHasActiveDocument(false);
    m_store.gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::data);
    m_store.gridSession().setSelectedAutomationID(std::nullopt);
    m_store.setStatusText(QStringLiteral("Ready"));
    scheduleClosedDocumentCleanup();
    m_store.opening().scheduleDeferredStartScreenRefresh();
    // However the project went (its close, or its deletion meanwhile), the closes that waited
    // for it are done.
    finishLeaving();
}

void DocumentClosing::scheduleClosedDocumentCleanup()
{
    // Replacing the context object cancels the clean-up still waiting.
    m_closedDocumentCleanupTask = std::make_unique<QObject>();
    QObject* context = m_closedDocumentCleanupTask.get();
    QTimer::singleShot(0, context, [this, context] {
        m_closedDocumentCleanupTask.release();
        context->deleteLater();
        // A project opened between the reset and now keeps its workbook.
        if (m_store.m_hasActiveDocument)
            return;
        putEmptyDocumentBack();
    });
}

void DocumentClosing::cancelClosedDocumentCleanup() { m_closedDocumentCleanupTask.reset(); }

void DocumentClosing::putEmptyDocumentBack()
{
    m_store.setWorkbook(SpreadsheetStore::emptyWorkbook());
    m_store.setFileURL(std::nullopt);
    m_store.setProjectDirtySet({});
    m_store.discardTableDataSources();
    m_store.projectLibrary().setIsProjectOpening(false);
    m_store.projectLibrary().setOpeningProjectID(std::nullopt);
    m_store.setIsDirty(false);
    m_store.gridSession().setWorkspaceSection(SpreadsheetWorkspaceSection::data);
    m_store.gridSession().setSelectedAutomationID(std::nullopt);
    m_store.setSelectedCell(ViewCell(CellAddress(1, 1)));
    m_store.setSelectedRange(CellRange(CellAddress(1, 1), CellAddress(1, 1)));
    m_store.gridSession().setFormulaText(QString());
    m_store.clearUndoHistory();
}

void DocumentClosing::discardActiveCloudProject(const QUuid& id)
{
    const std::optional<ZavovozCloudActiveProject>& cloudProject = m_store.cloudSession().activeZavovozCloudProject();
    if (!cloudProject || cloudProject->id != id)
        return;
    finishBulkTableEdit();
    m_store.autosaveScheduler().cancelAutosave();
    m_store.cloudBridge().releaseCloudEditLock();
    m_store.cloudSession().setZavovozCloudConflictState(std::nullopt);
    m_store.setIsDirty(false);
    m_store.setProjectDirtySet({});
    m_store.cloudSession().setIsZavovozCloudSyncing(false);
    m_store.cloudSession().setIsZavovozCloudRefreshing(false);
    resetDocumentState();
}

void DocumentClosing::deleteProject(const StartScreenItem& item)
{
    switch (item.source.kind) {
    case StartScreenItem::Source::Kind::file:
        return;
    case StartScreenItem::Source::Kind::zavovozCloud:
        m_store.cloudBridge().deleteCloudProject(item.source.id);
        return;
    case StartScreenItem::Source::Kind::project:
        break;
    }
    const QUuid projectID = item.source.id;
    // The delete runs first and on this thread, so no queued job of the project starts while
    // it runs; only a delete that happened may take the project's unsaved work with it.
    QString databasePath;
    try {
        databasePath = m_store.m_projectRepository.projectLocation(projectID).dbPath;
        m_store.m_projectRepository.deleteProject(projectID);
    } catch (const std::exception& failure) {
        Logging::error("SpreadsheetStore",
            QStringLiteral("project delete failed project_id=") + UuidText::format(projectID)
                + QStringLiteral(" error=") + ProjectRepository::errorText(failure));
        m_store.loadLibraryList();
        m_store.setAlertMessage(QStringLiteral("The project could not be deleted."));
        return;
    }
    // The files go too, once no write of the project is running any more: every window that
    // holds the project lets it go first, and the folder is removed after their last writes.
    const QString projects = m_store.m_projectRepository.projectsDirectory();
    auto removal = std::make_shared<CompletionBarrier>([databasePath, projects] {
        QThreadPool::globalInstance()->start([databasePath, projects] {
            ProjectLibraryRows::removeProjectFolder(databasePath, projects);
            ProjectConnectionRegistry::dropIfStale(databasePath);
        });
    });
    for (SpreadsheetStore* holder : DataDeletion::liveStores()) {
        if (holder->m_activeProjectID != projectID
            || holder->m_projectRepository.libraryPath() != m_store.m_projectRepository.libraryPath())
            continue;
        DocumentClosing& closing = holder->closing();
        closing.cancelPendingSaves(projectID);
        closing.resetDocumentState();
        holder->localSaveQueue().waitForLocalProjectSaveQueueToDrain([removal] {});
        if (holder != &m_store)
            holder->setStatusText(QStringLiteral("Deleted project"));
    }
    m_store.loadLibraryList();
    m_store.setStatusText(QStringLiteral("Deleted project"));
}

void DocumentClosing::cancelPendingSaves(const QUuid& projectID)
{
    if (!m_store.m_activeProjectID || *m_store.m_activeProjectID != projectID)
        return;
    finishBulkTableEdit();
    m_store.autosaveScheduler().cancelAutosave();
    m_store.localSaveQueue().cancelDrain();
    m_store.localSaveQueue().clearJobs();
}

void DocumentClosing::finishBulkTableEdit(const std::optional<QString>& statusText)
{
    // The run on the engine stops at its next check and ends in the drain, which awaits it;
    // the edits still waiting are dropped here.
    m_store.bulkEdits().cancelTableEditWork();
    m_store.localSaveQueue().removeTableEditJobs();
    m_store.cancelActiveTableWindowLoad();
    if (!m_store.localSaveQueue().localProjectSaveQueue().isEmpty())
        m_store.localSaveQueue().startLocalProjectSaveDrainIfNeeded();
    m_store.gridSession().setBulkTableEditState(std::nullopt);
    m_store.gridSession().setBulkEditMessage(std::nullopt);
    if (statusText)
        m_store.setStatusText(*statusText);
}

void DocumentClosing::saveNow()
{
    m_store.autosaveScheduler().cancelAutosave();
    m_store.localSaveQueue().saveProjectNow(SaveCompletion::awaited);
}

bool DocumentClosing::hasUnwrittenSaves() const
{
    const LocalSaveQueue& saves = m_store.localSaveQueue();
    return saves.isDraining() || !saves.localProjectSaveQueue().isEmpty();
}

} // namespace zavovoz
