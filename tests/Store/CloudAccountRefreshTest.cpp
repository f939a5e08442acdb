#include "CloudBridgeFixture.h"

#include "Cloud/ZavovozCloudClerkAuth.h"
#include "Cloud/ZavovozCloudProjectCache.h"
#include "Store/Cloud/CloudDiskQueue.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Services/ClerkCloudSignIn.h"
#include "Store/Services/ZavovozNotificationCenter.h"
#include "Support/InMemoryCredentialStore.h"
#include "TestSupport/FakeIdentityServer.h"
#include "TestSupport/StoreContextAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QThreadPool>

namespace zavovoz::testing {
namespace {

class CloudAccountRefreshTest : public CloudBridgeFixture { };

TEST_F(CloudAccountRefreshTest, TwoWindowsShareOneAccountRefreshWhichLoadsTheProjectList)
{
    answerBootstrap(true, false, QStringLiteral("Acme"), 150);
    answerProjects({ QStringLiteral("Roadmap"), QStringLiteral("Hiring") });
    auto second = makeCloudStore();

    store->cloudBridge().refreshCloudAccount();
    second->cloudBridge().refreshCloudAccount();
    EXPECT_FALSE(identity.hasLoadedInitialCloudData());
    // A list refresh while the account loads is the account refresh's, forced or not.
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
    second->cloudBridge().refreshCloudProjects(CloudListRefresh::joinRunning);
    ASSERT_TRUE(waitUntil([&] { return identity.cloudProjects().size() == 2 && accountRefreshSettled(); }, 10000));

    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/v1/bootstrap")).size(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/v1/projects")).size(), 1);
    ASSERT_TRUE(identity.cloudAccount());
    EXPECT_EQ(identity.cloudAccount()->organizationName, QStringLiteral("Acme"));
    EXPECT_TRUE(identity.cloudAccount()->hasFinishedCloudSetup());
    EXPECT_TRUE(identity.hasLoadedInitialCloudData());
    EXPECT_EQ(cloudProjectNames(), (QStringList { QStringLiteral("Roadmap"), QStringLiteral("Hiring") }));
    EXPECT_EQ(identity.cachedCloudProjects(), identity.cloudProjects());
    EXPECT_FALSE(identity.cloudAccountRefreshRequestID);
}

TEST_F(CloudAccountRefreshTest, AForcedListRefreshReplacesTheRunningOneAndOnlyItsAnswerCounts)
{
    answerBootstrap();
    answerProjects({ QStringLiteral("Old") });
    store->cloudBridge().refreshCloudAccount();
    ASSERT_TRUE(waitUntil([&] { return !identity.cloudProjects().isEmpty() && accountRefreshSettled(); }, 10000));

    answerProjects({ QStringLiteral("Stale") }, 300);
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::joinRunning);
    const auto first = identity.cloudProjectsRefreshRequestID;
    ASSERT_TRUE(server.waitForRequests(3));
    answerProjects({ QStringLiteral("Fresh") });
    // Without force a running refresh serves the request; with it a new one starts.
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::joinRunning);
    EXPECT_EQ(identity.cloudProjectsRefreshRequestID, first);
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
    EXPECT_NE(identity.cloudProjectsRefreshRequestID, first);
    ASSERT_TRUE(waitUntil([&] { return cloudProjectNames() == QStringList { QStringLiteral("Fresh") }; }, 10000));
    // The older answer arrives later and changes nothing.
    pump(500);
    EXPECT_EQ(cloudProjectNames(), QStringList { QStringLiteral("Fresh") });
    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/v1/projects")).size(), 3);
}

TEST_F(CloudAccountRefreshTest, WithoutASessionTheAccountStateIsClearedAndNothingIsAsked)
{
    ZavovozCloudAccount account;
    account.userEmail = QStringLiteral("ana@example.com");
    identity.setCloudAccount(account);
    identity.setCloudProjects({ ZavovozCloudProjectSummary {} });
    identity.setCloudAccountLoadErrorMessage(QStringLiteral("old"));
    cloudSignIn->signedIn = false;
    ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
    const qsizetype before = server.requests().size();

    store->cloudBridge().refreshCloudAccount();
    store->cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
    EXPECT_FALSE(identity.cloudAccount());
    EXPECT_TRUE(identity.cloudProjects().isEmpty());
    EXPECT_FALSE(identity.cloudAccountLoadErrorMessage());
    EXPECT_TRUE(identity.hasLoadedInitialCloudData());
    pump(100);
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(CloudAccountRefreshTest, AnAccountThatIsNotSetUpGetsNoListAndTheStatusActionOpensSetup)
{
    struct Case {
        const char* name;
        bool complete;
        bool required;
        QString organization;
    };
    for (const Case& c : { Case { "onboarding required", true, true, QStringLiteral("Acme") },
             Case { "onboarding not complete", false, false, QStringLiteral("Acme") },
             Case { "no team", true, false, QString() } }) {
        SCOPED_TRACE(c.name);
        identity.setCloudProjects({ ZavovozCloudProjectSummary {} });
        answerBootstrap(c.complete, c.required, c.organization);
        const qsizetype before = server.requests().size();
        store->cloudBridge().refreshCloudAccount();
        ASSERT_TRUE(waitUntil([&] { return identity.cloudAccount() && accountRefreshSettled(); }, 10000));
        EXPECT_TRUE(identity.cloudProjects().isEmpty());
        EXPECT_EQ(server.requests().size(), before + 1);

        store->cloudSession().setCloudAuthPresentation(std::nullopt);
        store->cloudBridge().openCloudStatus(store->editGate().cloudAccessPolicy());
        ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
        EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::setup);
        identity.setCloudAccount(std::nullopt);
    }
}

TEST_F(CloudAccountRefreshTest, TheStatusActionFollowsTheAccountState)
{
    // Unavailable: a retry that loads the account again.
    identity.setCloudInitializationUnavailable(true);
    identity.setHasLoadedInitialCloudData(true);
    answerBootstrap();
    answerProjects({});
    store->cloudBridge().openCloudStatus(store->editGate().cloudAccessPolicy());
    EXPECT_FALSE(identity.cloudInitializationUnavailable());
    ASSERT_TRUE(waitUntil([&] { return identity.cloudAccount() && accountRefreshSettled(); }, 10000));
    EXPECT_FALSE(store->cloudSession().cloudAuthPresentation());

    // Signed out with the state known: the sign-in sheet.
    cloudSignIn->signedIn = false;
    store->cloudBridge().refreshCloudAccount();
    store->cloudBridge().openCloudStatus(store->editGate().cloudAccessPolicy());
    ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::signIn);
    EXPECT_FALSE(store->cloudSession().cloudAuthPresentation()->nextIntent);
}

TEST_F(CloudAccountRefreshTest, AFailedAccountLoadSaysWhyAndEmptiesTheList)
{
    identity.setCloudProjects({ ZavovozCloudProjectSummary {} });
    server.refuse("GET", QStringLiteral("/api/v1/bootstrap"), 500, QStringLiteral("internal"),
        QStringLiteral("The service is down."));
    store->cloudBridge().refreshCloudAccount();
    ASSERT_TRUE(waitUntil([&] { return identity.hasLoadedInitialCloudData(); }, 10000));
    EXPECT_EQ(identity.cloudAccountLoadErrorMessage(), QStringLiteral("The service is down."));
    EXPECT_TRUE(identity.cloudProjects().isEmpty());
    EXPECT_FALSE(identity.cloudAccount());
    EXPECT_EQ(identity.cloudAccountRefreshRetryAttempt, 0);
}

TEST_F(CloudAccountRefreshTest, AnUnreachableLocalServiceIsRetriedFiveTimesThenReported)
{
    // A closed port on the loopback host: every attempt is a transport failure.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
    store->cloudBridge().refreshCloudAccount();
    ASSERT_TRUE(waitUntil([&] { return identity.cloudAccountLoadErrorMessage().has_value(); }, 20000));
    EXPECT_TRUE(identity.hasLoadedInitialCloudData());
    EXPECT_EQ(identity.cloudAccountRefreshRetryAttempt, 0);
    EXPECT_TRUE(accountRefreshSettled());
}

TEST_F(CloudAccountRefreshTest, AWaitingRetryOfTheSharedAccountRefreshOutlivesAClosingWindow)
{
    // Every window shows the account as being checked while the retry waits, so no window's
    // close may end it: the windows that remain get its answer.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
    store.reset();
    const auto window = [&] {
        ZavovozCloudBridge::Options options = bridgeOptions();
        options.retrySecondMilliseconds = 1000;
        return StoreBuilder(*repository, identity)
            .signIn(cloudSignIn)
            .cloudBridge(ZavovozCloudBridge::factory(options))
            .build();
    };
    for (const bool closingTheScheduler : { true, false }) {
        SCOPED_TRACE(closingTheScheduler ? "the window that scheduled it closes" : "another window closes");
        std::unique_ptr<SpreadsheetStore> scheduler = window();
        std::unique_ptr<SpreadsheetStore> other = window();
        scheduler->cloudBridge().refreshCloudAccount();
        ASSERT_TRUE(waitUntil([&] { return identity.cloudAccountRefreshRetryAttempt == 1; }, 10000));
        (closingTheScheduler ? scheduler : other).reset();

        // The first retry runs after its second, fails as the first load did and schedules the next.
        EXPECT_TRUE(waitUntil([&] { return identity.cloudAccountRefreshRetryAttempt == 2; }, 10000));
        EXPECT_FALSE(identity.hasLoadedInitialCloudData());
        if (identity.cloudAccountRefreshRetryTask)
            identity.cloudAccountRefreshRetryTask->cancel();
        identity.cloudAccountRefreshRetryAttempt = 0;
    }
}

// What an account or list load leaves in the shared model, whatever the service answers.
TEST_F(CloudAccountRefreshTest, EachLoadOutcomeLeavesTheAccountAndListsByTheRules)
{
    ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
    ZavovozCloudAccount known;
    known.userEmail = QStringLiteral("old@example.com");
    known.organizationName = QStringLiteral("Acme");
    known.onboardingComplete = true;
    ZavovozCloudProjectSummary listed;
    listed.id = QUuid::createUuid();
    listed.name = QStringLiteral("Kept");
    enum class Load { account, list };
    struct Case {
        const char* name;
        bool accountKnown;
        std::function<void()> answer;
        Load load;
        bool accountAfter; // the known one, or the loaded one when none was known
        QStringList projectsAfter;
        QStringList cachedAfter;
        int resets;
        qsizetype bootstrapLoads;
    };
    const auto refuseBootstrap = [&](int status, const char* code, const char* message) {
        server.refuse("GET", QStringLiteral("/api/v1/bootstrap"), status, QString::fromLatin1(code),
            QString::fromLatin1(message));
    };
    const auto refuseProjects = [&](int status, const char* code, const char* message) {
        server.refuse(
            "GET", QStringLiteral("/api/v1/projects"), status, QString::fromLatin1(code), QString::fromLatin1(message));
    };
    const QStringList kept { QStringLiteral("Kept") };
    const QStringList fresh { QStringLiteral("Roadmap"), QStringLiteral("Hiring") };
    const Case cases[] = {
        { "a bootstrap without onboarding flags counts as set up and lists the projects", false,
            [&] {
                const QJsonObject data {
                    { QStringLiteral("user"),
                        QJsonObject { { QStringLiteral("email"), QStringLiteral("ana@example.com") } } },
                    { QStringLiteral("organization"),
                        QJsonObject {
                            { QStringLiteral("name"), QStringLiteral("Acme") }, { QStringLiteral("isAdmin"), false } } }
                };
                server.succeed("GET", QStringLiteral("/api/v1/bootstrap"), data);
                answerProjects(fresh);
            },
            Load::account, true, fresh, fresh, 0, 1 },
        { "a refused first load resets the session once, repeats at once, then signs out", false,
            [&] { refuseBootstrap(403, "auth_required", "Sign in again."); }, Load::account, false, {}, {}, 1, 2 },
        { "a refused load of a known account does the same", true,
            [&] { refuseBootstrap(403, "auth_required", "Sign in again."); }, Load::account, false, {}, {}, 1, 2 },
        { "a refused project list within the account load does the same", true,
            [&] {
                answerBootstrap();
                refuseProjects(403, "unauthorized", "Sign in again.");
            },
            Load::account, false, {}, {}, 1, 2 },
        { "a server failure while an account is known keeps it and both lists, silently", true,
            [&] { refuseBootstrap(500, "internal", "The service is down."); }, Load::account, true, kept, kept, 0, 1 },
        { "a failed project list within the account load keeps them too", true,
            [&] {
                answerBootstrap();
                refuseProjects(500, "internal", "The service is down.");
            },
            Load::account, true, kept, kept, 0, 1 },
        { "a refused list refresh resets the session once and clears the account and lists", true,
            [&] { refuseProjects(403, "unauthorized", "Sign in again."); }, Load::list, false, {}, {}, 1, 0 },
        { "a failed list refresh keeps them", true, [&] { refuseProjects(500, "internal", "The service is down."); },
            Load::list, true, kept, kept, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        identity.setCloudAccount(c.accountKnown ? std::optional(known) : std::nullopt);
        identity.setCloudProjects(c.accountKnown ? QList { listed } : QList<ZavovozCloudProjectSummary> {});
        identity.setCachedCloudProjects({ listed });
        identity.setCloudAccountLoadErrorMessage(std::nullopt);
        identity.setHasLoadedInitialCloudData(true);
        identity.didAttemptStaleSessionReset = false;
        cloudSignIn->resets = 0;
        c.answer();
        const qsizetype bootstrapsBefore = requestsTo("GET", QStringLiteral("/api/v1/bootstrap"));

        if (c.load == Load::account)
            store->cloudBridge().refreshCloudAccount();
        else
            store->cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
        ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled() && identity.hasLoadedInitialCloudData(); }, 10000));

        EXPECT_EQ(identity.cloudAccount().has_value(), c.accountAfter);
        if (c.accountAfter && c.accountKnown) {
            EXPECT_EQ(identity.cloudAccount(), known);
        } else if (c.accountAfter) {
            EXPECT_TRUE(identity.cloudAccount()->hasFinishedCloudSetup());
        }
        EXPECT_EQ(cloudProjectNames(), c.projectsAfter);
        QStringList cached;
        for (const ZavovozCloudProjectSummary& project : identity.cachedCloudProjects())
            cached.append(project.name);
        EXPECT_EQ(cached, c.cachedAfter);
        EXPECT_FALSE(identity.cloudAccountLoadErrorMessage());
        EXPECT_EQ(cloudSignIn->resets, c.resets);
        EXPECT_EQ(identity.didAttemptStaleSessionReset, c.resets > 0);
        EXPECT_EQ(requestsTo("GET", QStringLiteral("/api/v1/bootstrap")) - bootstrapsBefore, c.bootstrapLoads);
    }
}

TEST_F(CloudAccountRefreshTest, ARefusedBootstrapSignsTheAccountOut)
{
    ZavovozCloudAccount account;
    account.userEmail = QStringLiteral("ana@example.com");
    identity.setCloudAccount(account);
    noteAppConnection();
    server.refuse("GET", QStringLiteral("/api/v1/bootstrap"), 401, QStringLiteral("unauthorized"),
        QStringLiteral("Sign in again."));
    store->cloudBridge().refreshCloudAccount();
    ASSERT_TRUE(waitUntil([&] { return !identity.cloudAccount() && accountRefreshSettled(); }, 10000));
    EXPECT_TRUE(identity.hasLoadedInitialCloudData());
    EXPECT_FALSE(identity.cloudAccountLoadErrorMessage());
    EXPECT_TRUE(noAppConnected());
}

// Every road to the sign-in sheet asks for a new presentation and says it opened, unless the
// road reports why it stopped, which is the line left to read.
TEST_F(CloudAccountRefreshTest, EveryRequestForTheSignInSheetSaysItOpenedOrWhyItWasNeeded)
{
    ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
    ZavovozCloudAccount unfinished;
    unfinished.userEmail = QStringLiteral("ana@example.com");
    unfinished.onboardingComplete = false;
    struct Case {
        const char* name;
        bool signedIn;
        std::function<void()> ask;
        ZavovozCloudAuthPresentationMode mode;
        std::optional<QString> intent;
        QString status;
    };
    const QString signIn = QStringLiteral("Opened Zavovoz Cloud sign in");
    const Case cases[] = {
        { "the account menu, signed out", false,
            [&] { store->cloudBridge().openCloudStatus(store->editGate().cloudAccessPolicy()); },
            ZavovozCloudAuthPresentationMode::signIn, std::nullopt, signIn },
        { "the account menu, setup unfinished", true,
            [&] {
                identity.setCloudAccount(unfinished);
                store->cloudBridge().openCloudStatus(store->editGate().cloudAccessPolicy());
            },
            ZavovozCloudAuthPresentationMode::setup, std::nullopt, QStringLiteral("Opened Zavovoz Cloud setup") },
        { "a cloud link, signed out", false,
            [&] {
                store->cloudBridge().handleCloudRefreshLink(
                    QUrl(QStringLiteral("zavovoz://cloud-refresh?next=migrate-library")));
            },
            ZavovozCloudAuthPresentationMode::signIn, QStringLiteral("migrate-library"), signIn },
        { "the account section's own request", true,
            [&] { store->cloudAccount().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt); },
            ZavovozCloudAuthPresentationMode::signIn, std::nullopt, signIn },
        { "opening a cloud project, signed out", false,
            [&] { store->cloudBridge().openCloudProject(QUuid::createUuid()); },
            ZavovozCloudAuthPresentationMode::signIn, std::nullopt,
            QStringLiteral("Sign in to open this Cloud project") },
    };
    std::optional<QUuid> lastID;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloudSignIn->signedIn = c.signedIn;
        identity.setCloudInitializationUnavailable(false);
        identity.setHasLoadedInitialCloudData(true);
        store->setStatusText(QString());
        c.ask();
        const auto& shown = store->cloudSession().cloudAuthPresentation();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->mode, c.mode);
        EXPECT_EQ(shown->nextIntent, c.intent);
        EXPECT_NE(shown->id, lastID);
        lastID = shown->id;
        EXPECT_EQ(store->statusText(), c.status);
        identity.setCloudAccount(std::nullopt);
    }
}

// --- sign-in completion and sign-out ---

TEST_F(CloudAccountRefreshTest, FinishingSignInFollowsTheNextIntent)
{
    struct Case {
        std::optional<QString> intent;
        bool announcesShare;
        bool announcesSettings;
        bool prompt;
    };
    answerBootstrap();
    answerProjects({});
    for (const Case& c : { Case { QStringLiteral("share-active-project"), true, false, false },
             Case { QStringLiteral("migrate-library"), false, true, true },
             Case { std::nullopt, false, false, false } }) {
        SCOPED_TRACE(c.intent.value_or(QStringLiteral("none")).toStdString());
        int shares = 0;
        int settings = 0;
        ZavovozNotificationCenter& center = ZavovozNotificationCenter::defaultCenter();
        QObject receiver;
        center.addObserver(ZavovozNotificationCenter::resumeActiveProjectShareNotification(), &receiver,
            [&](QObject* object) { shares += object == store.get(); });
        center.addObserver(ZavovozNotificationCenter::showSettingsPageNotification(), &receiver,
            [&](QObject* object) { settings += object == store.get(); });
        identity.setPendingCloudLibraryMigrationPrompt(!c.prompt);
        store->setStatusText(QString());
        const qsizetype before = server.requestsTo(QStringLiteral("/api/v1/bootstrap")).size();

        store->cloudBridge().continueAfterCloudAuth(c.intent);
        EXPECT_EQ(store->statusText(), QStringLiteral("Connected to Zavovoz Cloud"));
        ASSERT_TRUE(store->cloudSession().cloudToast());
        EXPECT_EQ(store->cloudSession().cloudToast()->message, QStringLiteral("Connected to Zavovoz Cloud"));
        EXPECT_EQ(store->cloudSession().cloudToast()->tone, ZavovozCloudToast::Tone::success);
        EXPECT_EQ(identity.pendingCloudLibraryMigrationPrompt(), c.prompt);
        EXPECT_EQ(shares, c.announcesShare ? 1 : 0);
        EXPECT_EQ(settings, c.announcesSettings ? 1 : 0);
        ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
        EXPECT_EQ(server.requestsTo(QStringLiteral("/api/v1/bootstrap")).size(), before + 1);
    }
}

TEST_F(CloudAccountRefreshTest, FinishingSignInToAcceptAnInvitationLeavesItsMessagesToTheInvitation)
{
    store->setStatusText(QStringLiteral("before"));
    store->cloudBridge().continueAfterCloudAuth(QStringLiteral("accept-invitation"));
    EXPECT_EQ(store->statusText(), QStringLiteral("before"));
    EXPECT_FALSE(store->cloudSession().cloudToast());
}

TEST_F(CloudAccountRefreshTest, FinishingSignInWithUnsavedCloudEditsResumesTheAutosave)
{
    answerBootstrap();
    answerProjects({});
    store->creation().createBlankProject();
    ASSERT_TRUE(waitUntil([&] { return store->hasActiveDocument(); }, 10000));
    openCloudProject();
    store->cloudSession().setCloudToast(std::nullopt);
    storeContext(*store).setIsDirty(true);
    storeAreas(*store).autosaveScheduler().cancelAutosave();
    ASSERT_FALSE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
    store->cloudBridge().continueAfterCloudAuth(std::nullopt);
    EXPECT_TRUE(storeAreas(*store).autosaveScheduler().hasAutosaveTask());
}

TEST_F(CloudAccountRefreshTest, SigningOutKeepsALocalProjectOpenAndClearsEveryCloudState)
{
    store->creation().createBlankProject();
    ASSERT_TRUE(waitUntil([&] { return store->hasActiveDocument(); }, 10000));
    const auto projectID = store->activeProjectID();
    const QString cacheFolder = folder.filePath(QStringLiteral("AppData/Cloud/ProjectCache"));
    ASSERT_TRUE(QDir().mkpath(cacheFolder));
    QFile entry(cacheFolder + QStringLiteral("/entry.json"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    ZavovozCloudAccount account;
    account.userEmail = QStringLiteral("ana@example.com");
    identity.setCloudAccount(account);
    identity.setCloudProjects({ ZavovozCloudProjectSummary {} });
    identity.setCachedCloudProjects({ ZavovozCloudProjectSummary {} });
    identity.setLocallyDeletedCloudProjectIDs({ QUuid::createUuid() });
    identity.setPendingCloudLibraryMigrationPrompt(true);
    store->cloudSession().setCloudAuthPresentation(
        ZavovozCloudAuthPresentation { QUuid::createUuid(), ZavovozCloudAuthPresentationMode::signIn, std::nullopt });
    store->cloudSession().setCloudSharingErrorMessage(QStringLiteral("old"));
    noteAppConnection();

    store->cloudAccount().signOutOfCloud();
    EXPECT_TRUE(store->hasActiveDocument());
    EXPECT_EQ(store->activeProjectID(), projectID);
    EXPECT_EQ(cloudSignIn->signOuts, 1);
    EXPECT_FALSE(identity.cloudAccount());
    EXPECT_TRUE(identity.cloudProjects().isEmpty());
    EXPECT_TRUE(identity.cachedCloudProjects().isEmpty());
    EXPECT_TRUE(identity.locallyDeletedCloudProjectIDs().isEmpty());
    EXPECT_TRUE(identity.hasLoadedInitialCloudData());
    EXPECT_FALSE(identity.pendingCloudLibraryMigrationPrompt());
    EXPECT_FALSE(store->cloudSession().cloudAuthPresentation());
    EXPECT_FALSE(store->cloudSession().cloudSharingErrorMessage());
    EXPECT_TRUE(noAppConnected());
    EXPECT_EQ(store->statusText(), QStringLiteral("Signed out of Zavovoz Cloud"));
    EXPECT_TRUE(waitUntil([&] { return !QDir(cacheFolder).exists(); }, 5000));
}

TEST_F(CloudAccountRefreshTest, SigningOutWhileACloudSaveIsOutLeavesNoCloudProjectOnThisComputer)
{
    answerBootstrap();
    const QUuid id = openServiceProject();
    const cloud::ZavovozCloudProjectCache cache(folder.filePath(QStringLiteral("AppData")));
    store->editing().setCellValue(QStringLiteral("last edit"), ViewCell(2, 2));
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudEditLockAcquiring(); }, 10000));
    // The last save is a whole snapshot, which rewrites the cache entry once it is taken.
    storeContext(*store).markFullSaveRequired();
    server.delayNext(id, "PUT", QStringLiteral("/snapshot"), 300);

    store->cloudAccount().signOutOfCloud();
    bool flushed = false;
    store->cloudBridge().waitForBackgroundCloudFlushes([&] { flushed = true; });
    ASSERT_TRUE(waitUntil([&] { return flushed; }, 10000));
    EXPECT_EQ(server.acceptedSnapshots(id), 1);
    CloudDiskQueue::shared().waitForIdle();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QFileInfo::exists(cache.entryPath(id)));
}

TEST_F(CloudAccountRefreshTest, AnIdentityServiceDownAtStartIsReachedLaterAndTheAccountLoadsThen)
{
    ASSERT_TRUE(waitUntil([&] { return accountRefreshSettled(); }, 10000));
    // The stored session of the last run, and an identity service that is not up yet.
    const auto bootstraps = [&] { return server.requestsTo(QStringLiteral("/api/v1/bootstrap")); };
    const qsizetype bootstrapsBefore = bootstraps().size();
    const quint16 port = FakeHttpServer::freePort();
    const QString bundle = QStringLiteral("app.zavovoz.Test");
    auto credentials = std::make_shared<InMemoryCredentialStore>();
    credentials->write(
        bundle, cloud::ClerkIdentityClient::clientTokenAccount(), FakeIdentityServer::issuedClientToken());
    auto clock = std::make_shared<ManualCloudWaitClock>();
    cloud::ZavovozCloudClerkAuth::Options options;
    options.identityBaseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    options.credentials = credentials;
    options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    options.clock = clock;
    auto auth = std::make_shared<cloud::ZavovozCloudClerkAuth>(options);
    auth->configure(
        { { { QStringLiteral("ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY"), QStringLiteral("pk_test") } } }, { {}, bundle });
    ZavovozCloudBridge::Options bridge = bridgeOptions();
    bridge.client.tokens = auth;
    store = StoreBuilder(*repository, identity)
                .signIn(std::make_shared<ClerkCloudSignIn>(auth))
                .cloudBridge(ZavovozCloudBridge::factory(bridge))
                .build();
    answerBootstrap();
    answerProjects({});
    ASSERT_TRUE(waitUntil([&] { return clock->sleepers() == 1; }, 10000));

    // The first account refresh waits its 9 seconds for the client, then says the cloud is
    // unavailable; the client tries again meanwhile.
    store->cloudBridge().refreshCloudAccount();
    clock->advance(9'000);
    ASSERT_TRUE(waitUntil([&] { return identity.cloudInitializationUnavailable(); }, 10000));
    EXPECT_FALSE(identity.cloudAccount());
    EXPECT_EQ(bootstraps().size(), bootstrapsBefore);
    ASSERT_TRUE(waitUntil([&] { return clock->sleepers() == 1 && clock->sleeps().size() == 2; }, 10000));

    // The service comes up: the client's next try loads the session and the account follows.
    FakeIdentityServer up(port);
    up.signInDirectly();
    clock->advance(clock->sleeps().last());
    ASSERT_TRUE(waitUntil([&] { return identity.cloudAccount().has_value(); }, 10000));
    EXPECT_FALSE(identity.cloudInitializationUnavailable());
    ASSERT_GT(bootstraps().size(), bootstrapsBefore);
    EXPECT_EQ(bootstraps().last().header("Authorization"), QByteArray("Bearer jwt-1"));
    store.reset();
}

} // namespace
} // namespace zavovoz::testing
