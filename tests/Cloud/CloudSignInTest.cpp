#include "Cloud/RedditAuthenticationSession.h"
#include "Cloud/ZavovozCloudClerkAuth.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "CloudClientHarness.h"
#include "Support/InMemoryCredentialStore.h"
#include "TestSupport/FakeIdentityServer.h"
#include "TestSupport/TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using cloud::ClerkAPIError;
using cloud::ClerkBundle;
using cloud::ClerkProcessInfo;
using cloud::ZavovozCloudClerkAuth;
using cloud::ZavovozCloudClientError;

const QString bundleID = QStringLiteral("app.zavovoz.Test");

ClerkBundle bundleWith(QHash<QString, QVariant> information = {}) { return { std::move(information), bundleID }; }

ClerkProcessInfo environmentWith(QHash<QString, QString> environment) { return { std::move(environment) }; }

TEST(ClerkKeyResolution, TriesTheSourcesInOrderAndRefusesBlankAndUnexpandedValues)
{
    struct Case {
        const char* name;
        QHash<QString, QVariant> bundle;
        QHash<QString, QString> environment;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { "unexpanded first, real second",
            { { "ZavovozClerkPublishableKey", "$(CLERK_KEY)" },
                { "ZavovozClerkProductionPublishableKey", "pk_second" } },
            {}, QStringLiteral("pk_second") },
        { "blank bundle values, prod variable",
            { { "ZavovozClerkPublishableKey", "  " }, { "ZavovozClerkProductionPublishableKey", "\n" } },
            { { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "pk_prod" } }, QStringLiteral("pk_prod") },
        { "production variable wins over prod", {},
            { { "ZAVOVOZ_CLERK_PRODUCTION_PUBLISHABLE_KEY", "pk_production" },
                { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "pk_prod" } },
            QStringLiteral("pk_production") },
        { "a value that is not text is skipped", { { "ZavovozClerkPublishableKey", 42 } },
            { { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "pk_env" } }, QStringLiteral("pk_env") },
        { "trailing newline trimmed", { { "ZavovozClerkPublishableKey", "pk_live\n" } }, {},
            QStringLiteral("pk_live") },
        { "nothing anywhere", {}, { { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "$(UNSET)" } }, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ZavovozCloudClerkAuth::publishableKey(environmentWith(c.environment), bundleWith(c.bundle)), c.expected)
            << c.name;

    const QString fingerprint = ZavovozCloudClerkAuth::instanceFingerprint(QStringLiteral("pk_live"));
    EXPECT_EQ(fingerprint, QStringLiteral("25cc8cfeecda15f001f4e3b587677eb50f61bf88fb21ad45bcf254039828dce5"));
    EXPECT_NE(fingerprint, ZavovozCloudClerkAuth::instanceFingerprint(QStringLiteral("pk_other")));
}

class CloudSignInTest : public CloudClientHarness {
protected:
    std::shared_ptr<ZavovozCloudClerkAuth> makeAuth()
    {
        ZavovozCloudClerkAuth::Options options;
        options.identityBaseURL = identity.baseURL();
        options.credentials = credentials;
        options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
        options.clock = signInClock;
        return std::make_shared<ZavovozCloudClerkAuth>(options);
    }

    std::shared_ptr<ZavovozCloudClerkAuth> configured(const QString& key = QStringLiteral("pk_test"))
    {
        auto auth = makeAuth();
        auth->configure(environmentWith({ { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", key } }), bundleWith());
        EXPECT_TRUE(auth->waitUntilLoaded(5000));
        auth->waitForBackgroundWork();
        return auth;
    }

    // Signs in with the fake's ticket, off the main thread.
    void signIn(ZavovozCloudClerkAuth& auth)
    {
        EXPECT_TRUE(run(
            [&] { return auth.completeInvitationTicket(QStringLiteral(" ticket-ok "), QStringLiteral("sign_in")); }));
        EXPECT_TRUE(auth.hasAuthenticatedSession());
    }

    QString storedClientToken() const
    {
        return credentials->storedValue(bundleID, cloud::ClerkIdentityClient::clientTokenAccount()).value_or(QString());
    }

    TemporaryFolder folder;
    FakeIdentityServer identity;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    // The token deadline's clock; it moves only when a test moves it.
    std::shared_ptr<ManualCloudWaitClock> signInClock = std::make_shared<ManualCloudWaitClock>();
};

TEST_F(CloudSignInTest, WithoutAKeyNothingIsConfiguredAndTokensFailAtOnce)
{
    auto auth = makeAuth();
    auth->configure(environmentWith({}), bundleWith());
    auth->configure(environmentWith({ { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "pk_late" } }), bundleWith());
    EXPECT_FALSE(auth->isConfigured());
    EXPECT_FALSE(auth->hasAuthenticatedSession());
    try {
        auth->sessionToken(false);
        ADD_FAILURE() << "a token without sign-in";
    } catch (const ZavovozCloudClientError& error) {
        EXPECT_EQ(error.kind(), ZavovozCloudClientError::Kind::notConnected);
        EXPECT_EQ(error.message(), QStringLiteral("Sign in to Zavovoz Cloud first."));
    }
    EXPECT_FALSE(auth->completeInvitationTicket(QStringLiteral("ticket-ok"), std::nullopt));
    auth->signOut();
    auth->resetIdentityClient(environmentWith({ { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "pk_late" } }), bundleWith());
    EXPECT_TRUE(identity.requests().isEmpty());
}

TEST_F(CloudSignInTest, SignedInSessionCarriesItsTokenAndA401RetryForcesAFreshOne)
{
    auto auth = configured();
    EXPECT_FALSE(auth->hasAuthenticatedSession());
    EXPECT_EQ(clientError([&] { auth->sessionToken(false); })->kind(), ZavovozCloudClientError::Kind::notConnected);

    signIn(*auth);
    // The client token is in the credential store, and nowhere in the folder.
    EXPECT_EQ(storedClientToken(), FakeIdentityServer::issuedClientToken());
    EXPECT_TRUE(QDir(folder.path()).entryList({ QStringLiteral("*token*") }, QDir::Files).isEmpty());

    server.answerInTurn("GET", QStringLiteral("/api/v1/projects"),
        { FakeCloudServer::json(401, FakeCloudServer::errorBody(QStringLiteral("unauthorized"), QStringLiteral("no"))),
            FakeCloudServer::json(200, FakeCloudServer::envelope(QJsonObject { { "projects", QJsonArray() } })) });
    cloud::ZavovozCloudClient client(
        cloud::ZavovozCloudClient::Services { auth, reporter, clock, QStringLiteral("2.5.0") });
    run([&] { return client.fetchProjects(); });
    const QList<FakeHttpServer::Request> sent = server.requestsTo(QStringLiteral("/api/v1/projects"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer jwt-1"));
    EXPECT_EQ(sent[1].header("Authorization"), QByteArray("Bearer jwt-2"));
    EXPECT_EQ(identity.tokenSkipCache, (QList<bool> { false, true }));

    // Later requests are served from the client's cache until a refresh is forced.
    EXPECT_EQ(run([&] { return auth->sessionToken(false); }), QStringLiteral("jwt-2"));
    EXPECT_EQ(identity.tokenSkipCache.size(), 2);
}

TEST_F(CloudSignInTest, RequestsWaitingOnASlowTokenAllGetItAndAStalledOneEndsAtTwelveSeconds)
{
    auto auth = configured();
    signIn(*auth);
    identity.tokenDelayMilliseconds = 300;
    auto first = PoolTask::run(*QThreadPool::globalInstance(), [&] { return auth->sessionToken(true); });
    auto second = PoolTask::run(*QThreadPool::globalInstance(), [&] { return auth->sessionToken(true); });
    ASSERT_TRUE(waitForCondition([&] { return first.isFinished() && second.isFinished(); }, 10'000));
    EXPECT_TRUE(first.result().startsWith(QLatin1String("jwt-")));
    EXPECT_TRUE(second.result().startsWith(QLatin1String("jwt-")));
    EXPECT_NE(first.result(), second.result());

    identity.tokenDelayMilliseconds = 60'000;
    std::exception_ptr failure;
    auto stalled = PoolTask::run(*QThreadPool::globalInstance(), [&] {
        try {
            auth->sessionToken(true);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    ASSERT_TRUE(waitForCondition([&] { return identity.tokenSkipCache.size() == 3; }, 10'000));
    signInClock->advance(11'999);
    waitForCondition([] { return false; }, 100);
    EXPECT_FALSE(stalled.isFinished());
    signInClock->advance(1);
    ASSERT_TRUE(waitForCondition([&] { return stalled.isFinished(); }, 10'000));
    ASSERT_TRUE(failure);
    std::optional<ZavovozCloudClientError> error;
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozCloudClientError& thrown) {
        error = thrown;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ZavovozCloudClientError::Kind::transport);
    EXPECT_EQ(error->message(), QStringLiteral("Zavovoz Cloud sign-in took too long. Try again in a moment."));
    EXPECT_FALSE(cloud::isCloudAuthenticationError(*error));
}

// Credentials whose reads wait until the test lets them go, as a locked keyring's may.
class GatedCredentialStore final : public CredentialStore {
public:
    CredentialReadResult read(const QString& service, const QString& account) override
    {
        ++reads;
        gate.acquire();
        gate.release();
        return stored.read(service, account);
    }
    void write(const QString& service, const QString& account, const QString& value) override
    {
        stored.write(service, account, value);
    }
    void remove(const QString& service, const QString& account) override { stored.remove(service, account); }

    InMemoryCredentialStore stored;
    QSemaphore gate;
    std::atomic<int> reads { 0 };
};

TEST_F(CloudSignInTest, ATokenAskedWhileTheStoredClientTokenIsReadStillEndsAtTwelveSeconds)
{
    auto gated = std::make_shared<GatedCredentialStore>();
    ZavovozCloudClerkAuth::Options options;
    options.identityBaseURL = identity.baseURL();
    options.credentials = gated;
    options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    options.clock = signInClock;
    auto auth = std::make_shared<ZavovozCloudClerkAuth>(options);
    // The read is let go however the test ends, before the client's loader is joined.
    const auto letGo = qScopeGuard([&] { gated->gate.release(); });
    auth->configure(environmentWith({ { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "pk_test" } }), bundleWith());
    ASSERT_TRUE(waitForCondition([&] { return gated->reads == 1; }, 10'000));
    const int readings = signInClock->readings();
    auto asked = PoolTask::run(*QThreadPool::globalInstance(), [&] { return auth->sessionToken(false); });
    ASSERT_TRUE(waitForCondition([&] { return signInClock->readings() > readings; }, 10'000));
    signInClock->advance(11'999);
    waitForCondition([] { return false; }, 100);
    EXPECT_FALSE(asked.isFinished());
    signInClock->advance(1);
    ASSERT_TRUE(waitForCondition([&] { return asked.isFinished(); }, 10'000));
    try {
        asked.waitForFinished();
        ADD_FAILURE() << "a token from a client that has not loaded";
    } catch (const ZavovozCloudClientError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Zavovoz Cloud sign-in took too long. Try again in a moment."));
    }
    gated->gate.release();
    EXPECT_TRUE(auth->waitUntilLoaded(5000));
}

TEST_F(CloudSignInTest, AnIdentityServiceDownAtStartIsTriedAgainWithLongerWaitsAndTokensSayItCannotBeReached)
{
    const quint16 port = FakeHttpServer::freePort();
    credentials->write(
        bundleID, cloud::ClerkIdentityClient::clientTokenAccount(), FakeIdentityServer::issuedClientToken());
    ZavovozCloudClerkAuth::Options options;
    options.identityBaseURL = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    options.credentials = credentials;
    options.settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    options.clock = signInClock;
    auto auth = std::make_shared<ZavovozCloudClerkAuth>(options);
    auth->configure(environmentWith({ { "ZAVOVOZ_CLERK_PROD_PUBLISHABLE_KEY", "pk_test" } }), bundleWith());
    ASSERT_TRUE(waitForCondition([&] { return signInClock->sleepers() == 1; }, 10'000));
    EXPECT_FALSE(auth->client()->isLoaded());
    const auto down = clientError([&] { auth->sessionToken(false); });
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind(), ZavovozCloudClientError::Kind::transport);
    EXPECT_EQ(
        down->message(), QStringLiteral("Zavovoz cannot reach Zavovoz Cloud. Check your connection and try again."));
    signInClock->advance(1'000);
    ASSERT_TRUE(
        waitForCondition([&] { return signInClock->sleeps().size() == 2 && signInClock->sleepers() == 1; }, 10'000));

    // The service comes up: the next try loads the stored session and tokens flow.
    FakeIdentityServer up(port);
    up.signInDirectly();
    signInClock->advance(2'000);
    ASSERT_TRUE(waitForCondition([&] { return auth->client()->isLoaded(); }, 10'000));
    EXPECT_EQ(signInClock->sleeps(), (QList<int> { 1'000, 2'000 }));
    EXPECT_TRUE(auth->hasAuthenticatedSession());
    EXPECT_EQ(run([&] { return auth->sessionToken(false); }), QStringLiteral("jwt-1"));
    EXPECT_EQ(ZavovozCloudClerkAuth::loadRetryDelayMilliseconds(5), 16'000);
    EXPECT_EQ(ZavovozCloudClerkAuth::loadRetryDelayMilliseconds(6), 30'000);
    EXPECT_EQ(ZavovozCloudClerkAuth::loadRetryDelayMilliseconds(40), 30'000);
}

TEST_F(CloudSignInTest, SignOutClearsTheSessionAndItsStoredToken)
{
    auto auth = configured();
    signIn(*auth);
    run([&] { auth->signOut(); });
    EXPECT_FALSE(auth->hasAuthenticatedSession());
    EXPECT_FALSE(identity.signedIn());
    EXPECT_TRUE(storedClientToken().isEmpty());

    // A service that refuses the sign-out still leaves the client signed out, by a reset.
    signIn(*auth);
    identity.failSignOut = true;
    run([&] { auth->signOut(); });
    EXPECT_FALSE(auth->hasAuthenticatedSession());
    EXPECT_TRUE(storedClientToken().isEmpty());

    credentials->write(
        ZavovozCloudClerkAuth::legacyCloudServiceName(), ZavovozCloudClerkAuth::legacySessionAccount(), "old");
    auth->removeLegacySessionKeychainItem();
    auth->removeLegacySessionKeychainItem();
    EXPECT_FALSE(credentials->storedValue(
        ZavovozCloudClerkAuth::legacyCloudServiceName(), ZavovozCloudClerkAuth::legacySessionAccount()));
}

TEST_F(CloudSignInTest, AChangedInstanceResetsTheStoredSessionOnce)
{
    {
        auto auth = configured(QStringLiteral("pk_first"));
        signIn(*auth);
    }
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(settings.value(ZavovozCloudClerkAuth::fingerprintSettingKey()).toString(),
        ZavovozCloudClerkAuth::instanceFingerprint(QStringLiteral("pk_first")));
    {
        // Same key: the session survives the launch.
        auto auth = configured(QStringLiteral("pk_first"));
        EXPECT_TRUE(auth->hasAuthenticatedSession());
    }
    auto auth = configured(QStringLiteral("pk_second"));
    EXPECT_FALSE(auth->hasAuthenticatedSession());
    EXPECT_TRUE(storedClientToken().isEmpty());
    settings.sync();
    EXPECT_EQ(settings.value(ZavovozCloudClerkAuth::fingerprintSettingKey()).toString(),
        ZavovozCloudClerkAuth::instanceFingerprint(QStringLiteral("pk_second")));
}

QJsonObject invitation(const QString& id, const QString& organization, const QJsonValue& metadata = QJsonObject())
{
    return { { "id", id }, { "publicOrganizationData", QJsonObject { { "id", organization } } },
        { "publicMetadata", metadata } };
}

QJsonObject membership(const QString& organization)
{
    return { { "organization", QJsonObject { { "id", organization }, { "name", organization } } } };
}

TEST_F(CloudSignInTest, TeamSelectionFollowsItsOrderOfAttempts)
{
    struct Case {
        const char* name;
        QJsonArray invitations;
        QJsonArray userMemberships;
        QString lastActive;
        QJsonArray fetched;
        QJsonValue firstName, lastName;
        bool mayCreate;
        QString expectedActive; // empty: fails with the expected error
        QString expectedTeamName;
        QString expectedError;
    };
    const Case cases[] = {
        { "invitation beats membership", { invitation("inv_1", "org_inv") }, { membership("org_a") }, {}, {}, "Ada",
            "Byron", true, "org_inv", {}, {} },
        { "last active membership kept", {}, { membership("org_a"), membership("org_b") }, "org_b", {}, "Ada", "Byron",
            true, "org_b", {}, {} },
        { "first membership otherwise", {}, { membership("org_a"), membership("org_b") }, "org_gone", {}, "Ada",
            "Byron", true, "org_a", {}, {} },
        { "membership fetched from the service", {}, {}, {}, { membership("org_f") }, "Ada", "Byron", true, "org_f", {},
            {} },
        { "new team named after the user", {}, {}, {}, {}, " Ada ", " Byron ", true, "org_new", "Ada Byron's Team",
            {} },
        { "last name alone", {}, {}, {}, {}, QJsonValue::Null, "Byron", true, "org_new", "Byron's Team", {} },
        { "no names: the e-mail's local part", {}, {}, {}, {}, "", QJsonValue::Null, true, "org_new", "ada's Team",
            {} },
        { "creation not permitted", {}, {}, {}, {}, "Ada", "Byron", false, {}, {},
            "Choose or create a team before finishing Cloud setup." },
    };
    for (const Case& c : cases) {
        auto auth = configured();
        identity.invitations = c.invitations;
        identity.user["organizationMemberships"] = c.userMemberships;
        identity.user["firstName"] = c.firstName;
        identity.user["lastName"] = c.lastName;
        identity.user["createOrganizationEnabled"] = c.mayCreate;
        identity.lastActiveOrganizationID = c.lastActive;
        identity.fetchedMemberships = c.fetched;
        identity.activeOrganizationID.clear();
        identity.createdTeams.clear();
        identity.sessionStatus = QStringLiteral("pending");
        identity.sessionTasks = { QStringLiteral("choose-organization") };
        // A session waiting for its team is signed in but not yet authenticated.
        EXPECT_TRUE(run([&] { return auth->completeInvitationTicket(QStringLiteral("ticket-ok"), std::nullopt); }));
        EXPECT_FALSE(auth->hasAuthenticatedSession()) << c.name;
        std::exception_ptr failure;
        const bool ran = run([&] { return auth->finishOrganizationSetup(); }, &failure);
        if (c.expectedError.isEmpty()) {
            EXPECT_TRUE(ran) << c.name;
            EXPECT_EQ(identity.activeOrganizationID, c.expectedActive) << c.name;
        } else {
            try {
                std::rethrow_exception(failure);
            } catch (const ZavovozCloudClientError& error) {
                EXPECT_EQ(error.code(), QStringLiteral("organization_required")) << c.name;
                EXPECT_EQ(error.statusCode(), 403) << c.name;
                EXPECT_EQ(error.message(), c.expectedError) << c.name;
            } catch (...) {
                ADD_FAILURE() << c.name;
            }
        }
        EXPECT_EQ(
            identity.createdTeams, c.expectedTeamName.isEmpty() ? QStringList() : QStringList { c.expectedTeamName })
            << c.name;
        identity.sessionStatus = QStringLiteral("active");
        identity.sessionTasks.clear();
        identity.signInDirectly();
    }
}

TEST_F(CloudSignInTest, InvitationsMatchTheirProjectInvitationAndActiveSessionsNeedNoTeamStep)
{
    auto auth = configured();
    signIn(*auth);
    EXPECT_FALSE(run([&] { return auth->finishOrganizationSetup(); }));
    EXPECT_TRUE(identity.activeOrganizationID.isEmpty());

    const QJsonObject matching { { "zavovoz", QJsonObject { { "projectInviteID", "  abc-DEF " } } } };
    identity.invitations = { invitation("inv_plain", "org_plain", QJsonObject { { "projectInviteID", "abc-def" } }),
        invitation("inv_match", "org_match", matching) };
    EXPECT_TRUE(run([&] { return auth->acceptPendingOrganizationInvitation(QStringLiteral(" ABC-def ")); }));
    EXPECT_EQ(identity.acceptedInvitations, QStringList { QStringLiteral("inv_match") });
    EXPECT_EQ(identity.activeOrganizationID, QStringLiteral("org_match"));

    EXPECT_FALSE(run([&] { return auth->acceptPendingOrganizationInvitation(QStringLiteral("zzz")); }));
    EXPECT_TRUE(run([&] { return auth->acceptPendingOrganizationInvitation(QStringLiteral("   ")); }));
    EXPECT_EQ(identity.acceptedInvitations.last(), QStringLiteral("inv_plain"));
}

TEST_F(CloudSignInTest, TicketsFollowTheirStatusAndFallBackToSignUp)
{
    auto auth = configured();
    EXPECT_FALSE(run([&] { return auth->completeInvitationTicket(QStringLiteral("   "), std::nullopt); }));
    EXPECT_FALSE(run([&] { return auth->completeInvitationTicket(std::nullopt, QStringLiteral("sign_in")); }));
    const qsizetype before = identity.requests().size();
    EXPECT_EQ(identity.requests().size(), before);

    EXPECT_TRUE(run(
        [&] { return auth->completeInvitationTicket(QStringLiteral(" ticket-ok "), QStringLiteral(" SIGN_UP ")); }));
    EXPECT_EQ(identity.requests()[before].path, QStringLiteral("/v1/client/sign_ups"));
    EXPECT_EQ(
        FakeCloudServer::jsonBody(identity.requests()[before]).toObject().value("ticket"), QStringLiteral("ticket-ok"));

    // Without a known status a refused sign-in falls back to sign-up, whose error is reported.
    identity.validTickets.clear();
    const qsizetype next = identity.requests().size();
    std::exception_ptr failure;
    run([&] { return auth->completeInvitationTicket(QStringLiteral("ticket-bad"), QStringLiteral("other")); },
        &failure);
    ASSERT_TRUE(failure);
    EXPECT_EQ(identity.requests()[next].path, QStringLiteral("/v1/client/sign_ins"));
    EXPECT_EQ(identity.requests()[next + 1].path, QStringLiteral("/v1/client/sign_ups"));
    try {
        std::rethrow_exception(failure);
    } catch (const ClerkAPIError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("form_code_incorrect"));
    }
}

TEST_F(CloudSignInTest, ABrowserRedirectSignsInOnlyWithTheStateThisClientSent)
{
    auto auth = configured();
    cloud::ClerkIdentityClient& client = *auth->client();
    const QUrl page = client.beginBrowserSignIn();
    EXPECT_EQ(page.host(), QStringLiteral("127.0.0.1"));
    const QString state = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
    ASSERT_FALSE(state.isEmpty());
    EXPECT_EQ(QUrlQuery(page).queryItemValue(QStringLiteral("redirect_url"), QUrl::FullyDecoded),
        QStringLiteral("zavovoz://clerk-auth"));

    const auto redirect = [](const QString& code, const QString& withState) {
        return QUrl(QStringLiteral("zavovoz://clerk-auth?code=%1&state=%2").arg(code, withState));
    };
    EXPECT_FALSE(run([&] { return client.completeBrowserSignIn(redirect("code-ok", "forged")); }));
    EXPECT_FALSE(
        run([&] { return client.completeBrowserSignIn(QUrl("zavovoz://cloud-auth?code=code-ok&state=" + state)); }));
    EXPECT_FALSE(auth->hasAuthenticatedSession());
    EXPECT_TRUE(run([&] { return client.completeBrowserSignIn(redirect("code-ok", state)); }));
    EXPECT_TRUE(auth->hasAuthenticatedSession());
    // The state is used once.
    EXPECT_FALSE(run([&] { return client.completeBrowserSignIn(redirect("code-ok", state)); }));
}

TEST(CloudAuthenticationErrors, TellALostSignInFromOtherFailures)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        bool expected;
    };
    const Case cases[] = {
        { "server 401", [] { throw ZavovozCloudClientError::server("anything", "m", 401); }, true },
        { "server 403 team", [] { throw ZavovozCloudClientError::server("organization_required", "m", 403); }, false },
        { "code alone", [] { throw ZavovozCloudClientError::server("auth_required", "m", 500); }, true },
        { "unauthorized code", [] { throw ZavovozCloudClientError::server("unauthorized", "m", 400); }, true },
        { "case differs", [] { throw ZavovozCloudClientError::server("Auth_Required", "m", 500); }, false },
        { "server resource_not_found", [] { throw ZavovozCloudClientError::server("resource_not_found", "m", 404); },
            false },
        { "not connected", [] { throw ZavovozCloudClientError::notConnected(); }, true },
        { "transport", [] { throw ZavovozCloudClientError::transport("offline"); }, false },
        { "invalid response", [] { throw ZavovozCloudClientError::invalidResponse(); }, false },
        { "identity resource_not_found", [] { throw ClerkAPIError("resource_not_found", "m"); }, true },
        { "identity session_token_invalid", [] { throw ClerkAPIError("session_token_invalid", "m"); }, true },
        { "identity other", [] { throw ClerkAPIError("form_code_incorrect", "m"); }, false },
        { "cancelled", [] { throw cloud::CloudTaskCancelled(); }, false },
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (const std::exception& error) {
            EXPECT_EQ(cloud::isCloudAuthenticationError(error), c.expected) << c.name;
        }
    }
}

} // namespace
} // namespace zavovoz::testing

namespace zavovoz::testing {
namespace {

class RedditLinkingTest : public CloudClientHarness { };

TEST_F(RedditLinkingTest, TheCallbackDecidesAndTheStatusIsReadAfterIt)
{
    struct Case {
        const char* name;
        QString callback;
        std::optional<QString> expectedCode; // none: linked
    };
    const Case cases[] = {
        { "connected", "zavovoz://reddit-auth?status=connected", std::nullopt },
        { "no query", "zavovoz://reddit-auth", QStringLiteral("reddit_connection_failed") },
        { "exact comparison", "zavovoz://reddit-auth?status=Connected", QStringLiteral("reddit_connection_failed") },
        { "other host", "zavovoz://cloud-auth?status=connected&reason=wrong_host", QStringLiteral("wrong_host") },
        { "first reason", "zavovoz://reddit-auth?status=denied&reason=first&reason=second", QStringLiteral("first") },
    };
    server.succeed("POST", QStringLiteral("/api/v1/integrations/reddit/authorize"),
        QJsonObject { { "url", "https://reddit.example/authorize?x=1" } });
    server.succeed("GET", QStringLiteral("/api/v1/integrations/reddit/status"),
        QJsonObject { { "connected", true }, { "redditUsername", "ada" }, { "scopes", QJsonArray { "read" } } });
    const cloud::ZavovozCloudClient cloudClient = client();
    for (const Case& c : cases) {
        QUrl opened;
        const auto open = [&](const QUrl& url) {
            opened = url;
            // The browser comes back through the running instance.
            EXPECT_TRUE(cloud::RedditAuthenticationSession::deliverCallback(QUrl(c.callback)));
            return true;
        };
        std::exception_ptr failure;
        const cloud::ZavovozCloudRedditStatus status
            = run([&] { return cloud::connectReddit(cloudClient, open); }, &failure);
        EXPECT_EQ(opened, QUrl(QStringLiteral("https://reddit.example/authorize?x=1"))) << c.name;
        if (!c.expectedCode) {
            EXPECT_FALSE(failure) << c.name;
            EXPECT_TRUE(status.connected) << c.name;
            continue;
        }
        try {
            ASSERT_TRUE(failure) << c.name;
            std::rethrow_exception(failure);
        } catch (const ZavovozCloudClientError& error) {
            EXPECT_EQ(error.code(), *c.expectedCode) << c.name;
            EXPECT_EQ(error.statusCode(), 400) << c.name;
            EXPECT_EQ(error.message(), QStringLiteral("Reddit could not be connected. Try again.")) << c.name;
        }
    }
    EXPECT_FALSE(cloud::RedditAuthenticationSession::deliverCallback(QUrl("zavovoz://reddit-auth?status=connected")));

    const auto refused = clientError([&] { cloud::connectReddit(cloudClient, [](const QUrl&) { return false; }); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), QStringLiteral("Reddit connection could not start."));

    // Cancelling the waiting work ends it without a callback.
    auto cancellation = std::make_shared<cloud::CloudCancellation>();
    std::exception_ptr cancelled;
    run(
        [&] {
            cloud::CloudCancellation::Scope scope(cancellation);
            cloud::connectReddit(cloudClient, [&](const QUrl&) {
                cancellation->cancel();
                return true;
            });
        },
        &cancelled);
    EXPECT_THROW(std::rethrow_exception(cancelled), cloud::CloudTaskCancelled);
}

} // namespace
} // namespace zavovoz::testing
