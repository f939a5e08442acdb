// Deleting every project and the application's data, and returning every store of the
// process to its empty state.
#include "Store/Core/DataDeletion.h"

#include "Store/Core/DocumentClosing.h"
#include "Store/Core/DocumentOpening.h"

#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/CloudTask.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/AppDataRemoval.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Services/LocalModelServices.h"
#include "Support/CompletionBarrier.h"

#include <QTimer>
#include <utility>

namespace zavovoz {

namespace {

// Main thread only, like the stores themselves.
QList<SpreadsheetStore*>& registry()
{
    static QList<SpreadsheetStore*> stores;
    return stores;
}

} // namespace

void DataDeletion::registerLiveStore(SpreadsheetStore* store) { registry().append(store); }

void DataDeletion::unregisterLiveStore(SpreadsheetStore* store) { registry().removeAll(store); }

QList<SpreadsheetStore*> DataDeletion::liveStores() { return registry(); }

void DataDeletion::deleteAllData(std::function<void(std::exception_ptr)> done)
{
    LocalModelServices& installer = m_store.modelInstaller();
    const bool wasInstalling = installer.isInstalling();
    installer.cancelInstall();
    QPointer<SpreadsheetStore> self(&m_store);
    auto stopEveryStore = [self, this, done] {
        if (!self)
            return;
        QList<QPointer<SpreadsheetStore>> stores;
        for (SpreadsheetStore* store : liveStores()) {
            store->dataDeletion().cancelAllTasks();
            stores.append(store);
        }
        // A write or bulk edit already handed to a writer cannot be taken back; nothing is
        // deleted before it has ended, so no file is written again after its removal. A
        // cancelled AI or automation run ends with the job it was running, which may still be
        // talking to the worker: the worker stops only after that.
        auto barrier = std::make_shared<CompletionBarrier>([self, this, done] {
            if (self)
                QTimer::singleShot(0, self.data(), [this, done] { deleteAllDataFiles(done); });
        });
        for (const QPointer<SpreadsheetStore>& store : std::as_const(stores)) {
            if (!store)
                continue;
            store->localSaveQueue().waitForLocalProjectSaveQueueToDrain([barrier] {});
            store->dataDeletion().whenRunsEnded([barrier] {});
        }
    };
    if (wasInstalling)
        installer.waitForCancelledInstall(stopEveryStore);
    else
        stopEveryStore();
}

void DataDeletion::deleteAllDataFiles(std::function<void(std::exception_ptr)> done)
{
    auto answer = [done](std::exception_ptr failure) {
        if (done)
            done(failure);
    };
    LocalModelServices& installer = m_store.modelInstaller();
    installer.cancelWorkerIdleShutdown();
    QPointer<SpreadsheetStore> self(&m_store);
    installer.shutdownWorker([self, answer] {
        if (!self)
            return;
        LocalModelServices& models = self->modelInstaller();
        models.markModelUnloaded();
        try {
            self->m_projectRepository.deleteAllProjects();
            AppDataRemoval::deleteAllAppData();
        } catch (...) {
            answer(std::current_exception());
            return;
        }
        AppDataRemoval::clearStoredPreferences(&self->cloudSignIn());
        for (SpreadsheetStore* store : liveStores())
            store->dataDeletion().resetAfterDataDeletion();
        models.refreshInstallState();
        self->setStatusText(QStringLiteral("Deleted Zavovoz data"));
        answer(nullptr);
    });
}

void DataDeletion::whenRunsEnded(std::function<void()> done)
{
    const auto running = [this] {
        return m_store.cellRunServices().isLocalAIRunning() || m_store.automationServices().hasAppAutomationRun();
    };
    if (!running()) {
        done();
        return;
    }
    // Both kinds of run clear the flag as they end; a store that goes first drops the wait.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &m_store.aiRun(), &AIRunModel::isLocalAIRunActiveChanged, &m_store, [connection, running, done] {
            if (running())
                return;
            QObject::disconnect(*connection);
            done();
        });
}

namespace {

// A refresh still running, or a retry waiting, would bring the deleted account back.
void cancelAccountRefreshes(CloudIdentityModel& identity)
{
    for (QPointer<CloudTask>* task : { &identity.cloudAccountRefreshRetryTask, &identity.cloudAccountRefreshTask,
             &identity.cloudProjectsRefreshTask }) {
        if (*task)
            (*task)->cancel();
        task->clear();
    }
    identity.cloudAccountRefreshRetryAttempt = 0;
}

} // namespace

void DataDeletion::cancelAllTasks()
{
    // Before the deletion's own work, so none of them lands while the files go.
    cancelAccountRefreshes(m_store.cloudIdentity());
    m_store.autosaveScheduler().cancelAutosave();
    m_store.closing().cancelClosedDocumentCleanup();
    m_store.opening().cancelDeferredStartScreenRefresh();
    m_store.opening().abandonFullWorkbookLoad();
    m_store.localSaveQueue().cancelDrain();
    m_store.localSaveQueue().clearJobs();
    m_store.cellRunServices().cancelCheckURLRun();
    m_store.cellRunServices().cancelLocalAIRun();
    m_store.automationServices().cancelAppAutomationRun();
    m_store.automationServices().stopAutomationScheduler();
    m_store.cloudSession().setIsCloudEditLockAcquiring(false);
}

void DataDeletion::resetAfterDataDeletion()
{
    m_store.closing().finishBulkTableEdit();
    m_store.closing().putEmptyDocumentBack();
    m_store.setHasActiveDocument(false);
    m_store.setActiveProjectID(std::nullopt);
    m_store.closing().resetCloudProjectState();

    CloudIdentityModel& identity = m_store.cloudIdentity();
    identity.setCloudAccount(std::nullopt);
    identity.setCloudProjects({});
    identity.setCachedCloudProjects({});
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    cancelAccountRefreshes(identity);
    identity.cloudAccountRefreshRequestID.reset();
    identity.cloudProjectsRefreshRequestID.reset();
    identity.setLocallyDeletedCloudProjectIDs({});
    identity.setHasLoadedInitialCloudData(true);

    m_store.projectLibrary().setRecentFiles({});
    m_store.projectLibrary().setLibraryProjects({});
    m_store.projectLibrary().setIsGoogleSheetImporting(false);
    m_store.projectLibrary().setProjectImportProgress(std::nullopt);

    // No run state of a cell or an automation outlives the data it was about.
    m_store.aiRun().setAICellRunStatesByCell({});
    m_store.aiRun().setAIRunProgress(std::nullopt);
    m_store.aiRun().setIsLocalAIRunActive(false);
    m_store.checkURLRun().setCheckURLCellRunStatesByCell({});
    m_store.checkURLRun().setCheckURLRunProgress(std::nullopt);
    m_store.checkURLRun().setIsCheckURLRunActive(false);
    AutomationRuntimeModel& automations = m_store.automationRuntime();
    automations.setAutomationQueueProgress(std::nullopt);
    automations.setAutomationButtonRunStates({});
    automations.setRunningAutomationRunCounts({});
    automations.setLatestAutomationRunDates({});
    automations.setAutomationRunHistorySeenDates({});
}

} // namespace zavovoz
