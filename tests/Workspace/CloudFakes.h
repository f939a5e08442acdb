#pragma once
// The cloud side of a workspace test's store: an identity service the test signs in and out,
// and a bridge that records what the window asks of the cloud and holds the move's
// completion until the test answers it. A store on a real library file in a temporary folder,
// and an updater that stays quiet.

#include "AppServices/Updates/SoftwareUpdater.h"
#include "AppServices/Updates/UpdateController.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/CloudState.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudSignIn.h"
#include "Store/Services/LocalModelServices.h"
#include "TestSupport/TemporaryFolder.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

namespace zavovoz::testing {

class SwitchableSignIn final : public CloudSignIn {
public:
    bool signedIn = false;
    bool hasAuthenticatedSession() const override { return signedIn; }
};

class RecordingCloudBridge final : public CloudBridge {
public:
    explicit RecordingCloudBridge(CloudState& cloud)
        : m_cloud(cloud)
    {
    }
    void refreshCloudAccount() override { ++accountRefreshes; }
    // Shows the sheet as the real bridge does: a new presentation in the session.
    void presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent) override
    {
        authRequests.append({ mode, nextIntent });
        m_cloud.cloudSession().setCloudAuthPresentation(
            ZavovozCloudAuthPresentation { QUuid::createUuid(), mode, nextIntent });
    }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    void moveActiveProjectToCloud(std::function<void(std::optional<QString>)> completion) override
    {
        ++moves;
        moveCompletion = std::move(completion);
    }
    void loadCloudSharing() override { ++sharingLoads; }
    void refreshActiveCloudProject(CloudProjectRefresh asker) override
    {
        refreshes.append(asker == CloudProjectRefresh::userInitiated);
    }
    void takeOverCloudEditLock() override { ++takeOvers; }
    void refreshAfterCloudConflict() override { ++conflictRefreshes; }
    void keepLocalCopyAfterCloudConflict() override { ++localCopiesKept; }
    void saveCloudRecoveryCopy() override { ++recoveryCopies; }
    void retryFailedCloudSave(const QUuid& projectID) override { retriedSaves.append(projectID); }

    int accountRefreshes = 0;
    QList<QPair<ZavovozCloudAuthPresentationMode, std::optional<QString>>> authRequests;
    int moves = 0;
    std::function<void(std::optional<QString>)> moveCompletion;
    int sharingLoads = 0;
    QList<bool> refreshes;
    int takeOvers = 0;
    int conflictRefreshes = 0;
    int localCopiesKept = 0;
    int recoveryCopies = 0;
    QList<QUuid> retriedSaves;

private:
    CloudState& m_cloud;
};

// An updater that never finds anything by itself; tests announce updates to the controller.
class IdleUpdater final : public SoftwareUpdater {
public:
    void start() override { }
    bool isStarted() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void checkForUpdateInformation() override { }
    void checkForUpdates() override { }
    bool canCheckForUpdates() const override { return false; }
    static UpdateController::UpdaterFactory factory()
    {
        return [](SoftwareUpdaterDelegate&) { return std::make_unique<IdleUpdater>(); };
    }
};

// A machine's local models whose install the test starts and ends, announcing each change.
class SwitchableLocalModels final : public LocalModelServices {
public:
    bool installing = false;
    bool isInstalling() const override { return installing; }
    void cancelInstall() override { }
    void refreshInstallState() override { }
    void shutdownWorker(std::function<void()> done) override
    {
        if (done)
            done();
    }
    void onInstallStateChange(QObject* context, std::function<void()> handler) override
    {
        m_listeners.append({ QPointer<QObject>(context), std::move(handler) });
    }
    void setInstalling(bool value)
    {
        installing = value;
        for (const auto& [context, handler] : m_listeners) {
            if (context)
                handler();
        }
    }

private:
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_listeners;
};

// A store whose cloud side is the two fakes above.
struct CloudTestStore {
    CloudTestStore()
    {
        repository = std::make_unique<ProjectRepository>(
            ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")));
        StoreServices services;
        services.cloudSignIn = signIn;
        services.modelInstaller = models;
        services.makeCloudBridge = [this](StoreContext& context) {
            auto made = std::make_unique<RecordingCloudBridge>(context);
            bridge = made.get();
            return made;
        };
        store = std::make_unique<SpreadsheetStore>(*repository, false, identity, services);
    }

    // A ready account: set up, with a team, the state loaded, signed in.
    void signInReady()
    {
        signIn->signedIn = true;
        identity.setHasLoadedInitialCloudData(true);
        identity.setCloudAccount(readyAccount());
    }
    static ZavovozCloudAccount readyAccount()
    {
        ZavovozCloudAccount account;
        account.userEmail = QStringLiteral("ada@example.com");
        account.organizationName = QStringLiteral("Acme");
        account.onboardingComplete = true;
        return account;
    }
    // A stored starter project named `name`, opened and wholly loaded; false when it did not load.
    bool openStarterProject(const QString& name)
    {
        const QUuid id = repository->createStarterProject(name);
        store->openProject(id, QStringLiteral("Opened project"));
        return QTest::qWaitFor(
            [&] {
                return store->activeProjectID() == id && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            30000);
    }
    void openCloudProject(bool canManage, bool canEdit = true)
    {
        ZavovozCloudActiveProject project;
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Shared plan");
        project.canManage = canManage;
        project.canEdit = canEdit;
        store->cloudSession().setActiveZavovozCloudProject(project);
    }

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::shared_ptr<SwitchableSignIn> signIn = std::make_shared<SwitchableSignIn>();
    std::shared_ptr<SwitchableLocalModels> models = std::make_shared<SwitchableLocalModels>();
    RecordingCloudBridge* bridge = nullptr;
    std::unique_ptr<SpreadsheetStore> store;
};

} // namespace zavovoz::testing
