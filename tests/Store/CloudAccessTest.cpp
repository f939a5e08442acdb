#include "StoreFixture.h"

#include "EventLoopWait.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Cloud/StoreEditGate.h"
#include "TestSupport/StoreContextAccess.h"

#include <functional>
#include <utility>

namespace zavovoz::testing {
namespace {

// An identity service whose client loads when the test says so.
class LoadingSignIn final : public CloudSignIn {
public:
    bool configured = true;
    int waits = 0;
    bool hasAuthenticatedSession() const override { return false; }
    bool isConfigured() const override { return configured; }
    void waitUntilLoaded(int timeoutMilliseconds, QObject* context, std::function<void(bool)> done) override
    {
        ++waits;
        lastTimeout = timeoutMilliseconds;
        m_context = context;
        m_done = std::move(done);
    }
    // Ends the wait as the client would: loaded, or not within the time.
    void finishWait(bool loaded)
    {
        // The answer may start the next wait, which takes the slot.
        const std::function<void(bool)> done = std::exchange(m_done, {});
        if (m_context && done)
            done(loaded);
    }
    int lastTimeout = 0;

private:
    QPointer<QObject> m_context;
    std::function<void(bool)> m_done;
};

class CountingBridge final : public CloudBridge {
public:
    explicit CountingBridge(int& refreshes)
        : m_refreshes(refreshes)
    {
    }
    void refreshCloudAccount() override { ++m_refreshes; }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode, const std::optional<QString>&) override { }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }

private:
    int& m_refreshes;
};

class CloudAccessTest : public StoreFixture {
protected:
    ZavovozCloudActiveProject cloudProject(qint64 version)
    {
        ZavovozCloudActiveProject project;
        project.id = planID;
        project.name = QStringLiteral("Plan");
        project.latestVersion = version;
        return project;
    }
    void giveProjectState()
    {
        CloudSessionModel& session = store->cloudSession();
        session.setZavovozCloudConflictState(ZavovozCloudConflictState {
            QUuid::createUuid(), planID, QStringLiteral("Plan"), 3, QDateTime::currentDateTimeUtc(), false });
        ZavovozCloudAutomationWebhook webhook;
        webhook.automationId = QUuid::createUuid();
        session.setAutomationWebhooks({ { webhook.automationId, webhook } });
        session.setAutomationWebhookOperationIDs({ webhook.automationId });
    }

    const QUuid planID = QUuid::createUuid();
};

TEST_F(CloudAccessTest, SwitchingTheCloudProjectDropsThePerProjectState)
{
    CloudSessionModel& session = store->cloudSession();
    StoreCloudAccess& access = storeAreas(*store).cloudAccess();
    access.setActiveCloudProject(cloudProject(3));
    giveProjectState();

    // The same project with new metadata keeps its conflict and webhooks.
    access.setActiveCloudProject(cloudProject(4));
    EXPECT_EQ(session.activeZavovozCloudProject()->latestVersion, 4);
    EXPECT_TRUE(session.zavovozCloudConflictState().has_value());
    EXPECT_EQ(session.automationWebhooks().size(), 1);
    EXPECT_EQ(session.automationWebhookOperationIDs().size(), 1);

    // Another project starts clean.
    ZavovozCloudActiveProject other = cloudProject(1);
    other.id = QUuid::createUuid();
    access.setActiveCloudProject(other);
    EXPECT_EQ(session.activeZavovozCloudProject(), other);
    EXPECT_FALSE(session.zavovozCloudConflictState().has_value());
    EXPECT_TRUE(session.automationWebhooks().isEmpty());
    EXPECT_TRUE(session.automationWebhookOperationIDs().isEmpty());

    // Closing tells the webhook observers even when nothing was cached; closing again is no change.
    SignalCounter webhooks(&session, &CloudSessionModel::automationWebhooksChanged);
    SignalCounter operations(&session, &CloudSessionModel::automationWebhookOperationIDsChanged);
    SignalCounter project(&session, &CloudSessionModel::activeZavovozCloudProjectChanged);
    access.setActiveCloudProject(std::nullopt);
    access.setActiveCloudProject(std::nullopt);
    EXPECT_FALSE(session.activeZavovozCloudProject().has_value());
    EXPECT_EQ(webhooks.count(), 1);
    EXPECT_EQ(operations.count(), 1);
    EXPECT_EQ(project.count(), 1);
}

TEST_F(CloudAccessTest, TheShareHintSaysWhatIsMissingAndTheDefaultPolicyIsASignedOutLoadedOne)
{
    ZavovozCloudAccount ready;
    ready.onboardingComplete = true;
    ready.organizationName = QStringLiteral("Acme");
    ZavovozCloudAccount unfinished = ready;
    unfinished.onboardingRequired = true;
    ZavovozCloudAccount noTeam = ready;
    noTeam.organizationName.reset();
    const struct {
        const char* name;
        bool session;
        bool loaded;
        std::optional<ZavovozCloudAccount> account;
        std::optional<QString> error;
        QString hint;
    } cases[] = {
        { "checking", true, false, std::nullopt, std::nullopt, QStringLiteral("Checking your Cloud status.") },
        { "no account", true, true, std::nullopt, std::nullopt,
            QStringLiteral("Cloud account status is unavailable.") },
        { "load error", true, true, std::nullopt, QStringLiteral("Down."),
            QStringLiteral("Zavovoz Cloud is unreachable.") },
        { "setup unfinished", true, true, unfinished, std::nullopt,
            QStringLiteral("Free local projects do not need an account.") },
        { "no team", true, true, noTeam, std::nullopt, QStringLiteral("Free local projects do not need an account.") },
        { "signed out", false, true, std::nullopt, std::nullopt,
            QStringLiteral("Free local projects do not need an account.") },
        { "ready", true, true, ready, std::nullopt, QStringLiteral("Connected to Acme.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn->signedIn = c.session;
        identity.setHasLoadedInitialCloudData(c.loaded);
        identity.setCloudAccount(c.account);
        identity.setCloudAccountLoadErrorMessage(c.error);
        EXPECT_EQ(store->editGate().cloudAccessPolicy().shareStatusHint(), c.hint);
    }

    // A view that no window hands a policy reads a signed-out user whose account has loaded.
    const ZavovozCloudAccessPolicy outside;
    EXPECT_TRUE(outside.hasLoadedAccountState);
    EXPECT_FALSE(outside.isCheckingAccount());
    EXPECT_FALSE(outside.hasAuthenticatedSession);
    EXPECT_FALSE(outside.accountLoadErrorMessage);
    EXPECT_FALSE(outside.cloudConnectivityUnavailable);
    EXPECT_EQ(outside.accountStatusLine(), QStringLiteral("Sign in to share projects with your team."));
}

TEST_F(CloudAccessTest, OpeningALocalProjectLeavesTheCloudProjectWithItsConflict)
{
    storeAreas(*store).cloudAccess().setActiveCloudProject(cloudProject(3));
    giveProjectState();
    const QUuid local = repository->createBlankProject();
    store->openProject(local, QStringLiteral("Opened"));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == local; }));
    EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject().has_value());
    EXPECT_FALSE(store->cloudSession().zavovozCloudConflictState().has_value());
    EXPECT_TRUE(store->cloudSession().automationWebhooks().isEmpty());
}

class DeferredRefreshTest : public StoreFixture {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = builder()
                    .signIn(loading)
                    .cloudBridge([this](StoreContext&) { return std::make_unique<CountingBridge>(refreshes); })
                    .build();
        refreshes = 0; // the store's own refresh at construction
    }

    std::shared_ptr<LoadingSignIn> loading = std::make_shared<LoadingSignIn>();
    int refreshes = 0;
};

TEST_F(DeferredRefreshTest, WaitsOnceForTheIdentityClientThenRefreshes)
{
    StoreCloudAccess& access = storeAreas(*store).cloudAccess();
    access.scheduleDeferredInitialCloudAccountRefresh();
    access.scheduleDeferredInitialCloudAccountRefresh();
    EXPECT_EQ(loading->waits, 1) << "a pending wait starts no second one";
    EXPECT_EQ(loading->lastTimeout, 9'000);
    EXPECT_TRUE(access.isDeferredInitialCloudAccountRefreshPending());
    loading->finishWait(true);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(access.isDeferredInitialCloudAccountRefreshPending());
    access.scheduleDeferredInitialCloudAccountRefresh();
    EXPECT_EQ(loading->waits, 2) << "a finished wait lets a new one start";
}

TEST_F(DeferredRefreshTest, AClientThatDoesNotLoadLeavesTheCloudUnavailableUnlessAnAccountIsKnown)
{
    ZavovozCloudAccount account;
    account.userEmail = QStringLiteral("ana@example.com");
    for (const bool known : { false, true }) {
        SCOPED_TRACE(known ? "account known" : "no account");
        identity.setCloudAccount(known ? std::optional(account) : std::nullopt);
        identity.setCloudAccountLoadErrorMessage(QStringLiteral("Timed out"));
        identity.setCloudInitializationUnavailable(false);
        identity.setHasLoadedInitialCloudData(false);
        refreshes = 0;
        storeAreas(*store).cloudAccess().scheduleDeferredInitialCloudAccountRefresh();
        loading->finishWait(false);
        const ZavovozCloudAccessPolicy policy = store->editGate().cloudAccessPolicy();
        // A known account stays as it was; only without one does the cloud count as unavailable.
        EXPECT_EQ(policy.account.has_value(), known);
        EXPECT_EQ(policy.accountLoadErrorMessage.has_value(), known);
        EXPECT_EQ(policy.cloudConnectivityUnavailable, !known);
        EXPECT_EQ(policy.hasLoadedAccountState, !known);
        EXPECT_EQ(refreshes, 0);

        // The client goes on trying; once it has loaded, the account is refreshed after all.
        EXPECT_LT(loading->lastTimeout, 0);
        loading->finishWait(true);
        EXPECT_EQ(refreshes, 1);
    }
}

TEST_F(DeferredRefreshTest, NothingWaitsWithoutAServiceOrAfterCancelling)
{
    loading->configured = false;
    storeAreas(*store).cloudAccess().scheduleDeferredInitialCloudAccountRefresh();
    EXPECT_EQ(loading->waits, 0);

    loading->configured = true;
    storeAreas(*store).cloudAccess().scheduleDeferredInitialCloudAccountRefresh();
    storeAreas(*store).cloudAccess().cancelDeferredInitialCloudAccountRefresh();
    loading->finishWait(false);
    EXPECT_FALSE(identity.cloudInitializationUnavailable());

    // A store that goes away takes its pending wait with it.
    storeAreas(*store).cloudAccess().scheduleDeferredInitialCloudAccountRefresh();
    store.reset();
    loading->finishWait(true);
    EXPECT_EQ(refreshes, 0);
}

} // namespace
} // namespace zavovoz::testing
