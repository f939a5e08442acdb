// Deleting every project and the application's data, and returning every store of the
// process to its empty state.
#include "Store/Lifecycle/DataDeletion.h"

#include "Store/Lifecycle/DocumentClosing.h"
#include "Store/Lifecycle/DocumentOpening.h"

#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/AppDataRemoval.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/LocalModelServices.h"

#include <QTimer>
#include <utility>

namespace zavovoz {

namespace {

// Main thread only, like the stores themselves.
QList<SpreadsheetStore*>& registry()
{
    // A local static is built on first use, so a store may register without depending on the
    // initialisation order of globals.
    static QList<SpreadsheetStore*> stores;
    return stores;
}

// Runs its action when the last holder lets go: every store's drain waiter holds one, so the
// action runs once all of them were resumed or dropped with their store.
class Barrier {
public:
    explicit Barrier(std::function<void()> action)
        : m_action(std::move(action))
    {
    }
    // The action runs inside a destructor, so it must not be empty or throw: an exception leaving
    // here would end the process.
    ~Barrier() { m_action(); }
    Barrier(const Barrier&) = delete;
    Barrier& operator=(const Barrier&) = delete;

private:
    std::function<void()> m_action;
};

} // namespace

void DataDeletion::registerLiveStore(SpreadsheetStore* store) { registry().append(store); }

// Does nothing for a store that isn't registered.
void DataDeletion::unregisterLiveStore(SpreadsheetStore* store) { registry().removeAll(store); }

// Returns a copy, so a loop over it is not disturbed when a store registers or unregisters
// meanwhile; the pointers in it are not guarded.
QList<SpreadsheetStore*> DataDeletion::liveStores() { return registry(); }

// Works in stages: cancel a model install, stop every live store, wait for their save queues, then
// go on to deleteAllDataFiles. If this store is destroyed on the way, the chain ends and done is
// not called.
void DataDeletion::deleteAllData(std::function<void(std::exception_ptr)> done)
{
    LocalModelServices& installer = m_store.modelInstaller();
    // Read before the cancel, which may change the answer; it decides below whether there is an
    // install to wait for.
    const bool wasInstalling = installer.isInstalling();
    installer.cancelInstall();
    QPointer<SpreadsheetStore> self(&m_store);
    auto stopEveryStore = [self, this, done] {
        if (!self)
            return;
        QList<QPointer<SpreadsheetStore>> stores;
        // Every store is cancelled before the first wait begins, so the waits cover only work
        // already under way.
        for (SpreadsheetStore* store : liveStores()) {
            store->m_dataDeletion->cancelAllTasks();
            // Guarded pointers, since a store may be destroyed while the loop below waits on
            // another.
            stores.append(store);
        }
        // A write or bulk edit already handed to a writer cannot be taken back; nothing is
        // deleted before it has ended, so no file is written again after its removal.
        auto barrier = std::make_shared<Barrier>([self, this, done] {
            // The zero timer moves the deletion out of the barrier's destructor into the event
            // loop, and is dropped if the store goes first.
            if (self)
                QTimer::singleShot(0, self.data(), [this, done] { deleteAllDataFiles(done); });
        });
        for (const QPointer<SpreadsheetStore>& store : std::as_const(stores)) {
            // The waiter's body is empty because holding the barrier is its whole job. The local
            // reference goes when this lambda returns, so the action also runs when there is no
            // store to wait for.
            if (store)
                store->waitForLocalProjectSaveQueueToDrain([barrier] {});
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
    // The files are removed only in this callback, after the worker has been shut down.
    installer.shutdownWorker([self, answer] {
        if (!self)
            return;
        LocalModelServices& models = self->modelInstaller();
        models.markModelUnloaded();
        // A failure in either deletion is reported and ends the run here: preferences are not
        // cleared and the stores keep their state. Projects may already be gone if the second call
        // is the one that throws.
        try {
            self->m_projectRepository.deleteAllProjects();
            AppDataRemoval::deleteAllAppData();
        } catch (...) {
            answer(std::current_exception());
            return;
        }
        AppDataRemoval::clearStoredPreferences(&self->cloudSignIn());
        // Covers every live store of the process, because they all lost their data, not only the
        // one that asked.
        for (SpreadsheetStore* store : liveStores())
            store->m_dataDeletion->resetAfterDataDeletion();
        models.refreshInstallState();
        self->setStatusText(QStringLiteral("Deleted Zavovoz data"));
        // Called last, with a null pointer for success, so the caller finds every store already
        // reset.
        answer(nullptr);
    });
}

// Drops work that has not started; what a writer already has is left for the drain wait in
// deleteAllData.
void DataDeletion::cancelAllTasks()
{
    m_store.m_autosaveScheduler->cancelAutosave();
    m_store.m_closing->cancelClosedDocumentCleanup();
    m_store.m_opening->cancelDeferredStartScreenRefresh();
    m_store.m_opening->abandonFullWorkbookLoad();
    m_store.m_localSaveQueue->cancelDrain();
    m_store.m_localSaveQueue->clearJobs();
    m_store.m_automationServices->stopAutomationScheduler();
    m_store.m_cloudSession->setIsCloudEditLockAcquiring(false);
}

// Clears memory only and expects the files to be gone already. The document goes first, then the
// cloud identity, the project library and the run states.
void DataDeletion::resetAfterDataDeletion()
{
    m_store.finishBulkTableEdit();
    m_store.m_closing->putEmptyDocumentBack();
    m_store.invalidateRecordViewCaches();
    m_store.setHasActiveDocument(false);
    m_store.setActiveProjectID(std::nullopt);
    m_store.m_closing->resetCloudProjectState();

    CloudIdentityModel& identity = m_store.m_cloudIdentity;
    identity.setCloudAccount(std::nullopt);
    identity.setCloudProjects({});
    identity.setCachedCloudProjects({});
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.cloudAccountRefreshRetryAttempt = 0;
    identity.cloudAccountRefreshRequestID.reset();
    identity.cloudProjectsRefreshRequestID.reset();
    identity.setLocallyDeletedCloudProjectIDs({});
    // The empty lists set above count as the loaded state, rather than as data still to come.
    identity.setHasLoadedInitialCloudData(true);

    m_store.m_projectLibrary->setRecentFiles({});
    m_store.m_projectLibrary->setLibraryProjects({});
    m_store.m_projectLibrary->setIsGoogleSheetImporting(false);
    m_store.m_projectLibrary->setProjectImportProgress(std::nullopt);

    m_store.m_aiRun->setAiCellRunStatesByCell({});
    m_store.m_aiRun->setAiRunProgress(std::nullopt);
    m_store.m_aiRun->setIsLocalAIRunActive(false);

    m_store.m_automationRuntime->setAutomationButtonRunStates({});
    m_store.m_automationRuntime->setRunningAutomationRunCounts({});
    m_store.m_automationRuntime->setLatestAutomationRunDates({});
    m_store.m_automationRuntime->setAutomationRunHistorySeenDates({});
}

} // namespace zavovoz
