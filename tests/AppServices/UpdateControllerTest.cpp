/*
 * Runs UpdateController over a FeedUpdater that asks a local FakeHttpServer for its feed, then
 * checks the version, help text, menu item and notices that each check leaves behind. The
 * fixture's factory joins the parts: the updater reports to the delegate it is handed and to the
 * notices object the test keeps. Answers arrive through the event loop, so a test sets the feed's
 * answer first, starts a check, waits for a condition and only then looks at the state.
 * CallbacksSetAndClearTheVersion leaves the network out and calls the delegate methods itself, and
 * the last test covers version comparison and feed settings.
 */
#include "AppServices/Updates/UpdateController.h"
#include "AppServices/Updates/FeedUpdater.h"
#include "AppServices/Updates/UpdateNotices.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/TemporaryFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

using namespace zavovoz;
using zavovoz::testing::FakeHttpServer;
using zavovoz::testing::waitForCondition;

namespace {

// Stands in for the visible notices by adding one string per call, in call order. The page address
// and the texts given to the up-to-date and failed notices are dropped, so tests can tell which
// notice came but not those details.
class RecordedNotices : public UpdateNotices {
public:
    void showUpdateAvailable(const QString& version, const QUrl&) override
    {
        shown.append(QStringLiteral("available ") + version);
    }
    void showUpToDate(const QString&) override { shown.append(QStringLiteral("up to date")); }
    void showCheckFailed(const QString&) override { shown.append(QStringLiteral("failed")); }
    void showUnavailable(const QString& reason) override { shown.append(QStringLiteral("unavailable: ") + reason); }
    QStringList shown;
};

class UpdateControllerTest : public ::testing::Test {
protected:
    // The starting feed offers 2.0 while controller() reports 1.4.2 as installed, so a test that
    // sets no answer of its own finds an update.
    UpdateControllerTest() { answerFeed(200, R"({"version": "2.0", "page": "https://example.invalid/download"})"); }

    // The path must stay the one controller() appends to the server's address, or the updater asks
    // for something that has no answer here.
    void answerFeed(int status, const QByteArray& body)
    {
        server.answer("GET", QStringLiteral("/feed.json"), { status, {}, body, 0 });
    }

    // With none, feedURL stays empty, which is how an updater without a feed is configured.
    enum class Feed { served, none };
    std::unique_ptr<UpdateController> controller(
        const QStringList& arguments = { QStringLiteral("zavovoz") }, Feed feed = Feed::served)
    {
        // The lambda reaches the server and the notices through this, so the fixture has to
        // outlive its calls. Tests keep the controller in a local variable, which is destroyed
        // before the fixture's members.
        return std::make_unique<UpdateController>(arguments, [this, feed](SoftwareUpdaterDelegate& delegate) {
            FeedUpdaterSettings settings;
            if (feed == Feed::served)
                settings.feedURL = QUrl(server.baseURL().toString() + QStringLiteral("/feed.json"));
            settings.currentVersion = QStringLiteral("1.4.2");
            return std::make_unique<FeedUpdater>(settings, delegate, notices);
        });
    }

    // Runs a silent check and waits for its answer and the queued callbacks after it.
    bool check(UpdateController& updates)
    {
        // Counted before the check starts, so an earlier request cannot satisfy the wait. The wait
        // needs both halves: a higher count shows that the request arrived, and
        // canCheckForUpdates() turning true again shows that the updater has finished with the
        // answer. A timeout returns false, which callers assert on.
        const qsizetype before = server.requests().size();
        updates.updater().checkForUpdateInformation();
        const bool answered = waitForCondition(
            [&] { return server.requests().size() > before && updates.updater().canCheckForUpdates(); });
        QCoreApplication::processEvents();
        return answered;
    }

    FakeHttpServer server;
    std::shared_ptr<RecordedNotices> notices = std::make_shared<RecordedNotices>();
};

// Follows one controller through probe, no update, update and two kinds of failure, so the version
// held must come from the latest check and not from an earlier one.
TEST_F(UpdateControllerTest, FeedVersionComesAndGoesWithEachCheck)
{
    const auto updates = controller();
    int changes = 0;
    QObject::connect(updates.get(), &UpdateController::availableVersionChanged, [&] { ++changes; });
    EXPECT_EQ(updates->updateButtonHelpText(), QStringLiteral("Check for updates"));

    updates->probeForAvailableUpdate();
    ASSERT_TRUE(waitForCondition([&] { return updates->availableVersion().has_value(); }));
    EXPECT_EQ(*updates->availableVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(updates->updateButtonHelpText(), QStringLiteral("Install Zavovoz 2.0"));
    EXPECT_TRUE(updates->didProbeForAvailableUpdate());
    updates->probeForAvailableUpdate(); // once per process
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1);

    answerFeed(200, R"({"version": "1.4.2"})");
    ASSERT_TRUE(check(*updates));
    EXPECT_FALSE(updates->availableVersion().has_value());

    answerFeed(200, R"({"version": "2.0"})");
    ASSERT_TRUE(check(*updates));
    ASSERT_TRUE(updates->availableVersion().has_value());
    // A failed check takes the stale version away.
    for (const auto& [status, body] :
        std::vector<std::pair<int, QByteArray>> { { 500, "oops" }, { 200, "not json" } }) {
        // The version is put back before each failure. Without this the second round would start
        // with no version, and its final expectation would hold even if the failure cleared
        // nothing.
        answerFeed(200, R"({"version": "2.0"})");
        ASSERT_TRUE(check(*updates));
        ASSERT_TRUE(updates->availableVersion().has_value());
        answerFeed(status, body);
        ASSERT_TRUE(check(*updates));
        EXPECT_FALSE(updates->availableVersion().has_value()) << status;
    }
    // Six is the least the steps above can give: the probe sets the version, 1.4.2 clears it, 2.0
    // sets it, the first failure clears it, 2.0 sets it again and the second failure clears it.
    // The lower bound leaves room for a signal when 2.0 is found twice running.
    EXPECT_GE(changes, 6);
    EXPECT_TRUE(notices->shown.isEmpty()); // silent checks show nothing
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path, QStringLiteral("/feed.json")); // nothing but the feed is fetched
}

TEST_F(UpdateControllerTest, UserStartedCheckTellsTheUserAndEndsTheSession)
{
    const auto updates = controller();
    updates->checkForUpdates();
    ASSERT_TRUE(waitForCondition([&] { return !notices->shown.isEmpty(); }));
    EXPECT_EQ(notices->shown, QStringList { QStringLiteral("available 2.0") });
    // The user has seen it and the session is over: the button goes once the queued callbacks ran.
    ASSERT_TRUE(waitForCondition([&] { return !updates->availableVersion().has_value(); }));

    answerFeed(503, {});
    // Waits until another check can start, as the second one could otherwise be asked for while
    // the first is still finishing.
    ASSERT_TRUE(waitForCondition([&] { return updates->updater().canCheckForUpdates(); }));
    updates->checkForUpdates();
    ASSERT_TRUE(waitForCondition([&] { return notices->shown.size() == 2; }));
    EXPECT_EQ(notices->shown.last(), QStringLiteral("failed"));
}

// The verification argument keeps the updater from starting. Unlike the case without a feed, a
// check the user asks for then shows no notice at all, not even that updates are unavailable.
TEST_F(UpdateControllerTest, AutomatedLaunchLeavesTheUpdaterUnstarted)
{
    const auto updates = controller(
        { QStringLiteral("zavovoz"), QStringLiteral("--zavovoz-verification-root"), QStringLiteral("/tmp/v") });
    QObject owner;
    QAction* item = updates->makeCheckForUpdatesAction(&owner);
    EXPECT_EQ(item->text(), QStringLiteral("Check for Updates..."));
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(updates->updater().isStarted());
    updates->probeForAvailableUpdate();
    updates->checkForUpdates();
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(notices->shown.isEmpty());
}

TEST_F(UpdateControllerTest, WithoutAFeedACheckTheUserStartsSaysWhyNoneCanRun)
{
    const auto updates = controller({ QStringLiteral("zavovoz") }, Feed::none);
    QObject owner;
    QAction* item = updates->makeCheckForUpdatesAction(&owner);
    const QString reason = QStringLiteral(
        "This copy of Zavovoz has not been told where to look for updates. Newer versions come from where you got "
        "this one.");
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->toolTip(), reason);
    updates->probeForAvailableUpdate();
    // The settings page's button, always enabled, starts this check.
    updates->checkForUpdates();
    QCoreApplication::processEvents();
    // Comparing the whole list also shows that the silent probe before it added no notice of its
    // own.
    EXPECT_EQ(notices->shown, QStringList { QStringLiteral("unavailable: ") + reason });
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(updates->availableVersion().has_value());
}

TEST_F(UpdateControllerTest, MenuItemFollowsWhetherACheckCanStart)
{
    const auto updates = controller();
    QObject owner;
    QAction* item = updates->makeCheckForUpdatesAction(&owner);
    EXPECT_TRUE(item->isEnabled());
    updates->updater().checkForUpdateInformation();
    // No events run between the call and this line, so the item has to be disabled within the call
    // itself.
    EXPECT_FALSE(item->isEnabled()); // a check is running
    ASSERT_TRUE(waitForCondition([&] { return item->isEnabled(); }));
}

TEST_F(UpdateControllerTest, CallbacksSetAndClearTheVersion)
{
    UpdateController updates({ QStringLiteral("zavovoz") }, [](SoftwareUpdaterDelegate& delegate) {
        // Default settings name no feed and the notices are null, so the state below changes
        // through the direct calls alone.
        return std::make_unique<FeedUpdater>(FeedUpdaterSettings {}, delegate, nullptr);
    });
    EXPECT_TRUE(updates.supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(updates.shouldShowScheduledUpdate(true));
    EXPECT_FALSE(updates.shouldShowScheduledUpdate(false));

    updates.didFindValidUpdate(QStringLiteral("2.0"));
    // A cycle that ends without an error keeps the version just found, while one that ends with an
    // error clears it.
    updates.didFinishUpdateCycle(std::nullopt);
    EXPECT_EQ(updates.availableVersion(), QStringLiteral("2.0"));
    updates.didFinishUpdateCycle(QStringLiteral("network down"));
    EXPECT_FALSE(updates.availableVersion().has_value());

    // The user-interface callbacks take effect after the current event.
    updates.willShowUpdate(QStringLiteral("3.1"));
    EXPECT_FALSE(updates.availableVersion().has_value());
    QCoreApplication::processEvents();
    EXPECT_EQ(updates.availableVersion(), QStringLiteral("3.1"));
    // Both callbacks must clear the version, and both are queued, hence the second
    // processEvents(). The version is set anew for each, or the second would have nothing to
    // clear.
    for (const auto clear :
        { &UpdateController::didGiveUserAttentionToUpdate, &UpdateController::willFinishUpdateSession }) {
        updates.willShowUpdate(QStringLiteral("3.1"));
        QCoreApplication::processEvents();
        (updates.*clear)();
        QCoreApplication::processEvents();
        EXPECT_FALSE(updates.availableVersion().has_value());
    }
    updates.didFindValidUpdate(QStringLiteral("2.0"));
    updates.didNotFindUpdate(std::nullopt);
    EXPECT_FALSE(updates.availableVersion().has_value());
}

TEST(FeedUpdaterTest, VersionsCompareByNumberAndFeedsNeedAWebAddress)
{
    // Parts compare as numbers, so 1.10 is above 1.9 and 0.9 below 0.10. A missing part counts as
    // zero, which makes 1.0 equal to 1, and a suffix as in 1.0beta ranks above the plain number.
    const QList<std::tuple<const char*, const char*, int>> versions {
        { "2.0", "1.4.2", 1 },
        { "1.10", "1.9", 1 },
        { "1.0", "1", 0 },
        { "1.0.1", "1.0", 1 },
        { "0.9", "0.10", -1 },
        { "1.0beta", "1.0", 1 },
    };
    for (const auto& [left, right, expected] : versions)
        EXPECT_EQ(FeedUpdater::compareVersions(QString::fromLatin1(left), QString::fromLatin1(right)), expected)
            << left << " vs " << right;

    const zavovoz::testing::TemporaryFolder folder;
    // The settings file lies in a new folder and is not written to, so a feed address can come
    // only from the environment variable set below.
    const QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    for (const auto& [feed, accepted] : std::vector<std::pair<const char*, bool>> {
             { "https://updates.example.invalid/feed.json", true }, { "http://127.0.0.1:9/feed", true },
             { "file:///tmp/feed.json", false }, { "javascript:alert(1)", false }, { "", false } }) {
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(FeedUpdaterSettings::feedVariable), QString::fromLatin1(feed));
        EXPECT_EQ(!FeedUpdaterSettings::read(environment, settings).feedURL.isEmpty(), accepted) << feed;
    }
}

} // namespace
