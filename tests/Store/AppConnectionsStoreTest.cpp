// The store's app connection statuses against an in-memory credential store and the fake
// hosted service on 127.0.0.1: saving the company-search key and the PostHog connection (kept
// in the credential store, never in the project's files), the refresh of saved credentials
// and of the Reddit account, and how Reddit failures leave the statuses.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Automation/AutomationAppConnector.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Support/CredentialStore.h"
#include "Support/InMemoryCredentialStore.h"
#include "TestSupport/FakeCloudServer.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace zavovoz::testing {
namespace {

using Registry = AutomationAppRegistry;

// Each test gets a store wired to an in-memory credential store, a fake cloud server and fake
// session tokens. Statuses are read back from the store's runtime model. The installed credential
// store and the Reddit flag are reached through static functions rather than through the store, so
// they outlive it, and SetUp and TearDown both put them into a known state.
class AppConnectionsStore : public StoreFixture {
protected:
    void SetUp() override
    {
        // The shell that starts the tests may already export some of these, and they would then
        // count as values the test never set. They are removed before the store is built.
        for (const char* name : { "ZAVOVOZ_QUORVANE_API_KEY", "ZAVOVOZ_POSTHOG_PROJECT_TOKEN",
                 "ZAVOVOZ_POSTHOG_PERSONAL_API_KEY", "ZAVOVOZ_POSTHOG_PROJECT_ID", "ZAVOVOZ_POSTHOG_REGION",
                 "ZAVOVOZ_DISABLE_KEYCHAIN", "ZAVOVOZ_DISABLE_AUTOMATION_KEYCHAIN", "ZAVOVOZ_QUORVANE_USE_MOCK" })
            qunsetenv(name);
        // The credential store has to be in place before the store is built, so that anything read
        // during the build comes from the test's own empty store.
        CredentialStore::install(credentials);
        AutomationAppConnector::setRedditConnected(false);
        // Nothing in the Services value below names the server, so its address travels through
        // this variable. It is set before the client is constructed.
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", server.baseURL().toString().toUtf8());
        StoreFixture::SetUp();
        cloud::ZavovozCloudClient::Services services { tokens, nullptr, nullptr, QStringLiteral("2.5.0"), 10'000 };
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .cloudClient(std::make_shared<cloud::ZavovozCloudClient>(services))
                    .build();
        // A refresh may already be under way after the build, and an answer arriving later could
        // overwrite the statuses a test has set up. The result of the wait is not asserted, so
        // reaching the limit does not fail the test here.
        waitUntil([&] { return !connections().isRefreshing(); }, 10000);
    }
    void TearDown() override
    {
        // The store goes first, so that it is no longer there when the credential store is swapped
        // and the server address is removed.
        store.reset();
        // A fresh, empty store replaces the test's one, so a key saved here is not found by the
        // next test in the same process.
        CredentialStore::install(std::make_shared<InMemoryCredentialStore>());
        AutomationAppConnector::setRedditConnected(false);
        qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
    }

    StoreAppConnections& connections() { return store->appConnections(); }
    // A key without an entry reads as false. An expected false therefore accepts both a missing
    // entry and one set to false, while an expected true needs a real entry.
    bool status(const QString& app, const QString& action, const QString& connection) const
    {
        return store->automationRuntime().automationAppConnectionStatus().value({ app, action, connection }, false);
    }
    // Gives one value for each Reddit key in the registry, a missing entry counting as false. The
    // tests ask it two questions: no false in the list means that all Reddit actions are
    // connected, no true means that none is. An empty list would pass both, which is why the
    // refresh test first checks that the list has entries.
    QList<bool> redditStatuses() const
    {
        QList<bool> values;
        for (const AutomationAppConnectionKey& key : Registry::allConnectionKeys()) {
            if (key.appID == Registry::redditAppID)
                values.append(store->automationRuntime().automationAppConnectionStatus().value(key, false));
        }
        return values;
    }
    // The account is reported as connected whatever the scopes are, so a test can answer with a
    // linked account that lacks a permission.
    static QJsonObject redditStatus(const QStringList& scopes)
    {
        return QJsonObject { { "connected", true }, { "redditUsername", "ada" },
            { "scopes", QJsonArray::fromStringList(scopes) } };
    }
    // Whether any file under the test's folder holds the text.
    bool anyFileHolds(const QByteArray& text) const
    {
        // Walks the folder with its subfolders and compares raw bytes, so the text is found inside
        // a binary project file as well as in a plain one, provided it is stored as the same run
        // of bytes.
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                return true;
        }
        return false;
    }

    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    FakeCloudServer server;
    std::shared_ptr<FakeCloudSessionTokens> tokens = std::make_shared<FakeCloudSessionTokens>();
    const QString statusPath = QStringLiteral("/api/v1/integrations/reddit/status");
};

TEST_F(AppConnectionsStore, SavedCredentialsMarkTheirConnectionsAndStayOutOfTheProjectFiles)
{
    // A real project has to be open, or the search at the end of the test would have no saved
    // project to look through.
    openLoaded(repository->createProject(
        Workbook(1, QStringLiteral("Work"), SpreadsheetStore::defaultSheetList(), 0, {}, {})));
    // The returned optional carries the refusal and is empty on success. The same text goes to the
    // status line, so both are checked. Three spaces count as no key.
    EXPECT_EQ(connections().saveQuorvaneAPIKey(QStringLiteral("   ")), "Add a Quorvane API key");
    EXPECT_EQ(store->statusText(), "Add a Quorvane API key");
    EXPECT_FALSE(
        status(Registry::quorvaneAppID, Registry::companySearchActionID, Registry::quorvaneDefaultConnectionID));

    // The key is typed with a space on either side, while the search below looks for it without
    // them, so it would be found in a file whether it was stored trimmed or as typed.
    EXPECT_EQ(connections().saveQuorvaneAPIKey(QStringLiteral(" qv-secret-9 ")), std::nullopt);
    EXPECT_EQ(store->statusText(), "Saved Quorvane API key");
    EXPECT_TRUE(
        status(Registry::quorvaneAppID, Registry::companySearchActionID, Registry::quorvaneDefaultConnectionID));
    // One saved key marks both actions of the app; nothing was saved for this second one.
    EXPECT_TRUE(
        status(Registry::quorvaneAppID, Registry::enrichCompanyActionID, Registry::quorvaneDefaultConnectionID));

    // An empty token only sets the region, which needs a saved connection first.
    const std::optional<QString> refused = connections().savePostHogConnection(QString(), QStringLiteral("us"));
    // Stops the test here if there was no refusal, because the next line dereferences the
    // optional.
    ASSERT_TRUE(refused);
    EXPECT_EQ(store->statusText(), *refused);
    EXPECT_FALSE(status(Registry::postHogAppID, Registry::postHogTrackActionID, Registry::postHogDefaultConnectionID));
    // The region is typed as " US " and read back as "us", so spaces and case do not matter.
    EXPECT_EQ(connections().savePostHogConnection(QStringLiteral("phc_token_7"), QStringLiteral(" US ")), std::nullopt);
    EXPECT_EQ(store->statusText(), "Saved PostHog connection");
    EXPECT_EQ(AutomationAppConnector::postHogRegion(Registry::postHogDefaultConnectionID), "us");
    EXPECT_TRUE(status(Registry::postHogAppID, Registry::postHogTrackActionID, Registry::postHogDefaultConnectionID));
    EXPECT_TRUE(
        status(Registry::postHogAppID, Registry::postHogIdentifyActionID, Registry::postHogDefaultConnectionID));
    // The call without a token that was refused above is accepted now that a connection exists,
    // and the region read back changes from "us" to "eu".
    EXPECT_EQ(connections().savePostHogConnection(QString(), QStringLiteral("")), std::nullopt);
    EXPECT_EQ(AutomationAppConnector::postHogRegion(Registry::postHogDefaultConnectionID), "eu");

    // The search has to come after an explicit save. Without it the files might not yet hold the
    // latest state, and finding no secret in them would prove nothing.
    save();
    EXPECT_FALSE(anyFileHolds("qv-secret-9"));
    EXPECT_FALSE(anyFileHolds("phc_token_7"));
}

TEST_F(AppConnectionsStore, ARefreshReadsTheCredentialStoreAndTheRedditAccount)
{
    // The key is written through the connector, past the store's own save method, so the status
    // can turn true only through the refresh.
    AutomationAppConnector::saveQuorvaneAPIKey(u"qv-key");
    server.succeed("GET", statusPath, redditStatus({ "identity", "read", "mysubreddits" }));
    connections().refreshAutomationAppConnections();
    // This refresh takes no callback, so its end is seen by polling isRefreshing.
    ASSERT_TRUE(waitUntil([&] { return !connections().isRefreshing(); }, 10000));
    EXPECT_TRUE(
        status(Registry::quorvaneAppID, Registry::companySearchActionID, Registry::quorvaneDefaultConnectionID));
    EXPECT_FALSE(status(Registry::postHogAppID, Registry::postHogTrackActionID, Registry::postHogDefaultConnectionID));
    EXPECT_FALSE(redditStatuses().isEmpty());
    EXPECT_FALSE(redditStatuses().contains(false));
    EXPECT_TRUE(AutomationAppConnector::isRedditConnected());

    // Without every scope the account is not usable; a failed read leaves the statuses.
    server.succeed("GET", statusPath, redditStatus({ "identity", "read" }));
    // A separate flag is needed because an empty optional is also a possible answer. Waiting for
    // `read` to be filled would run into the time limit on a failed read.
    bool answered = false;
    std::optional<cloud::ZavovozCloudRedditStatus> read;
    connections().refreshRedditConnection([&](std::optional<cloud::ZavovozCloudRedditStatus> got) {
        read = got;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10000));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->redditUsername, "ada");
    // The answer still names the account, yet the missing third scope, "mysubreddits", turns all
    // its statuses off.
    EXPECT_FALSE(redditStatuses().contains(true));

    // Brings the statuses back to connected first. After the answer with two scopes they were
    // false, and a failed read that leaves false as false would show nothing.
    server.succeed("GET", statusPath, redditStatus({ "identity", "read", "mysubreddits" }));
    connections().refreshAutomationAppConnections();
    ASSERT_TRUE(waitUntil([&] { return !connections().isRefreshing(); }, 10000));
    server.refuse("GET", statusPath, 500, QStringLiteral("internal"), QStringLiteral("Broken"));
    connections().refreshAutomationAppConnections();
    ASSERT_TRUE(waitUntil([&] { return !connections().isRefreshing(); }, 10000));
    // The 500 ends the refresh, but the statuses keep the values of the last successful read.
    EXPECT_FALSE(redditStatuses().contains(false));
}

TEST_F(AppConnectionsStore, SigningOutOfTheCloudDisconnectsReddit)
{
    ZavovozCloudAccount account;
    account.onboardingComplete = true;
    store->cloudIdentity().setCloudAccount(account);
    // Sets the statuses directly, without asking the server. The assertion after it makes sure
    // there is a connection for the sign-out to remove.
    connections().resetAutomationAppConnectionStatuses(RedditConnection::connected);
    ASSERT_FALSE(redditStatuses().contains(false));
    // The checks follow without a wait, so the sign-out has to drop the Reddit connection before
    // it returns and not when some answer arrives.
    store->cloudAccount().signOutOfCloud();
    EXPECT_FALSE(redditStatuses().contains(true));
    EXPECT_FALSE(AutomationAppConnector::isRedditConnected());
}

TEST_F(AppConnectionsStore, RedditFailuresSayWhatToDoAndOnlySignInFailuresDisconnect)
{
    connections().resetAutomationAppConnectionStatuses(RedditConnection::connected);
    const QString subreddits = QStringLiteral("/api/v1/integrations/reddit/subreddits");
    // A row pairs a server answer with the text the person sees. For the codes
    // reddit_scope_required and reddit_not_connected a fixed text replaces the server's message;
    // the 500 and 401 rows show the server's message unchanged. The statuses are lost in the 403
    // and 401 rows and kept in the other two.
    const struct {
        const char* name;
        int httpStatus;
        const char* code;
        const char* message;
        const char* shown;
        bool stillConnected;
    } cases[] = {
        { "another server error", 500, "internal", "The service is down", "The service is down", true },
        { "scope missing", 403, "reddit_scope_required", "Scope", "Reconnect Reddit account", false },
        { "not linked", 400, "reddit_not_connected", "Not linked", "Connect a Reddit account", true },
        { "signed out", 401, "unauthorized", "Sign in again", "Sign in again", false },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Needed in each round, because a row may disconnect the account. Without it the "not
        // linked" row would start from the statuses lost in the "scope missing" row and could not
        // find them still connected.
        connections().resetAutomationAppConnectionStatuses(RedditConnection::connected);
        server.refuse(
            "GET", subreddits, item.httpStatus, QString::fromLatin1(item.code), QString::fromLatin1(item.message));
        std::optional<QString> message;
        bool answered = false;
        connections().redditSubreddits([&](QList<cloud::ZavovozCloudRedditSubreddit> list, std::optional<QString> got) {
            EXPECT_TRUE(list.isEmpty());
            message = got;
            answered = true;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }, 20000));
        // An empty optional equals no string, so this also fails when the callback brings no
        // message.
        EXPECT_EQ(message, QString::fromLatin1(item.shown));
        EXPECT_EQ(store->statusText(), QString::fromLatin1(item.shown));
        // The left side is true when all Reddit statuses are on. For a row with stillConnected
        // false, the check asks that at least one of them is off.
        EXPECT_EQ(!redditStatuses().contains(false), item.stillConnected);
    }

    // The 401 row ended the loop with the connection lost. The check after this listing expects
    // all statuses on again, so a successful listing has to mark the account as connected by
    // itself.
    server.succeed("GET", subreddits,
        QJsonObject { { "subreddits",
            QJsonArray { QJsonObject {
                { "name", "cpp" }, { "over18", false }, { "publicDescription", "C++" }, { "title", "C++" } } } } });
    QList<cloud::ZavovozCloudRedditSubreddit> listed;
    bool answered = false;
    connections().redditSubreddits([&](QList<cloud::ZavovozCloudRedditSubreddit> list, std::optional<QString> got) {
        listed = list;
        EXPECT_FALSE(got);
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10000));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.constFirst().name, "cpp");
    EXPECT_FALSE(redditStatuses().contains(false));

    server.succeed(
        "POST", QStringLiteral("/api/v1/integrations/reddit/disconnect"), QJsonObject { { "connected", false } });
    // The flag is still true from the listing. If it were not cleared, the wait below would end
    // before the disconnect had been answered.
    answered = false;
    connections().disconnectReddit([&](std::optional<QString> got) {
        EXPECT_FALSE(got);
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10000));
    EXPECT_EQ(store->statusText(), "Disconnected Reddit");
    EXPECT_FALSE(redditStatuses().contains(true));
    EXPECT_FALSE(AutomationAppConnector::isRedditConnected());
}

TEST_F(AppConnectionsStore, WithoutACloudSessionRedditAsksToSignInFirst)
{
    // Takes the place of the store that SetUp built, so the statuses have to be set again on the
    // new one in the next line.
    store = builder().autosave(StoreBuilder::Autosave::longWaits).build(); // no cloud client
    connections().resetAutomationAppConnectionStatuses(RedditConnection::connected);
    std::optional<QString> message;
    bool answered = false;
    connections().redditSubreddits([&](QList<cloud::ZavovozCloudRedditSubreddit>, std::optional<QString> got) {
        message = got;
        answered = true;
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10000));
    EXPECT_EQ(message, "Sign in to Zavovoz Cloud first");
    // A missing session is treated like the 401 answer: the statuses are dropped, not kept as
    // after a server error.
    EXPECT_FALSE(redditStatuses().contains(true));
}

TEST_F(AppConnectionsStore, TheNotificationCheckSaysWhetherNotificationsCanShow)
{
    // Mocked notifications need no check.
    store->setStatusText(QStringLiteral("Before"));
    qputenv("ZAVOVOZ_NOTIFICATIONS_USE_MOCK", "1");
    store->appConnections().checkNotificationPermission();
    // Removed before the second half, which has to go through the real check. The first half
    // expects the status text to stay as it was.
    qunsetenv("ZAVOVOZ_NOTIFICATIONS_USE_MOCK");
    EXPECT_EQ(store->statusText(), "Before");
    // Without a notification service the window's toast shows them, which is always allowed.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zavovoz-test-bus");
    store->appConnections().checkNotificationPermission();
    // The check has no callback, so the wait polls for the final text. The address set above
    // points to no bus, which keeps the result independent of the desktop the test runs on.
    EXPECT_TRUE(waitUntil([&] { return store->statusText() == QStringLiteral("Notifications are ready"); }, 10000));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace zavovoz::testing
