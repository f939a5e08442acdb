#include "CloudSignIn/ZavovozCloudAuthPanelPresenter.h"
#include "CloudSignIn/ZavovozCloudAuthScreen.h"
#include "CloudSignIn/ZavovozCloudAuthSheet.h"
#include "CloudSignIn/ZavovozCloudAuthSheetHost.h"
#include "CloudSignIn/ZavovozCloudAuthUnavailableSheet.h"
#include "CloudSignIn/ZavovozCloudNativeSetupView.h"
#include "CloudSignIn/ZavovozCloudStatusStages.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "Store/Models/CloudSessionModel.h"
#include "Support/ZavovozError.h"
#include "TestSupport/QueuedWork.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMutex>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace zavovoz {
namespace {

// The sign-in sheet's host as a test scripts it; the blocking calls come from the pool.
class ScriptedSheetHost final : public ZavovozCloudAuthSheetHost {
public:
    bool configured = true;
    bool loaded = true;
    std::optional<QString> userID;
    ZavovozCloudAccessPolicy policy;
    bool ticketPending = false;
    std::atomic<bool> teamStepRan { false };
    std::optional<QString> teamStepFailure;
    std::optional<QString> setupFailure;
    int refreshes = 0;
    int signOuts = 0;
    int acceptances = 0;
    int declines = 0;
    QList<std::optional<QString>> continuations;
    std::atomic<int> teamSteps { 0 };
    QMutex mutex;
    QStringList setupAnswers;

    bool isIdentityConfigured() const override { return configured; }
    bool isIdentityLoaded() const override { return loaded; }
    std::optional<QString> signedInUserID() const override { return userID; }
    std::optional<QString> signedInUserEmail() const override
    {
        return userID ? std::optional<QString>(QStringLiteral("ada@example.com")) : std::nullopt;
    }
    ZavovozCloudAccessPolicy cloudAccessPolicy() const override { return policy; }
    bool hasPendingInvitationTicket() const override { return ticketPending; }
    void refreshCloudAccount() override { ++refreshes; }
    void signOutOfCloud() override { ++signOuts; }
    void continueAfterCloudAuth(const std::optional<QString>& intent) override { continuations.append(intent); }
    void acceptProjectInvitation() override { ++acceptances; }
    void declineProjectInvitation() override { ++declines; }
    void startBrowserSignIn() override { }
    bool finishOrganizationSetup() override
    {
        ++teamSteps;
        if (teamStepFailure)
            throw ZavovozError(*teamStepFailure);
        return teamStepRan.load();
    }
    void finishAccountSetup(const QString& heardAboutUs) override
    {
        QMutexLocker locker(&mutex);
        setupAnswers.append(heardAboutUs);
        if (setupFailure)
            throw ZavovozError(*setupFailure);
    }
};

ZavovozCloudAccount account(bool complete, bool required, std::optional<QString> team)
{
    ZavovozCloudAccount value;
    value.userEmail = QStringLiteral("ada@example.com");
    value.onboardingComplete = complete;
    value.onboardingRequired = required;
    value.organizationName = std::move(team);
    return value;
}

ZavovozCloudAccessPolicy policyOf(
    std::optional<ZavovozCloudAccount> acc, bool loaded, std::optional<QString> error = {}, bool offline = false)
{
    ZavovozCloudAccessPolicy policy;
    policy.account = std::move(acc);
    policy.hasAuthenticatedSession = true;
    policy.hasLoadedAccountState = loaded;
    policy.accountLoadErrorMessage = std::move(error);
    policy.cloudConnectivityUnavailable = offline;
    return policy;
}

TEST(CloudAuthScreenChoice, TheFirstRuleThatHoldsDecides)
{
    using Screen = ZavovozCloudAuthScreen;
    struct Case {
        const char* name;
        ZavovozCloudAuthSheetFacts facts;
        Screen expected;
    };
    const auto facts = [](bool loaded, bool user, std::optional<QString> intent, ZavovozCloudAccessPolicy policy,
                           std::optional<QString> teamError = {}, bool confirmed = false, bool ticket = false) {
        return ZavovozCloudAuthSheetFacts { loaded, user, std::move(intent), confirmed, ticket, std::move(teamError),
            std::move(policy) };
    };
    const QString invite = acceptInvitationIntent;
    const Case cases[] = {
        { "not loaded", facts(false, true, {}, policyOf({}, false)), Screen::loading },
        { "signed out", facts(true, false, {}, {}), Screen::signIn },
        { "invitation waits for the person", facts(true, true, invite, policyOf({}, false)),
            Screen::confirmInvitation },
        { "invitation ticket waits too", facts(true, false, invite, {}, {}, false, true), Screen::confirmInvitation },
        { "invitation without a ticket, signed out", facts(true, false, invite, {}), Screen::signIn },
        { "invitation confirmed", facts(true, true, invite, policyOf({}, false), {}, true), Screen::joiningTeam },
        { "team error beats load error",
            facts(true, true, {}, policyOf({}, true, QStringLiteral("x")), QStringLiteral("e")),
            Screen::teamNotChosen },
        { "loading account", facts(true, true, {}, policyOf({}, false)), Screen::settingUp },
        { "ready", facts(true, true, {}, policyOf(account(true, false, QStringLiteral("T")), true)), Screen::allSet },
        { "no team: one last step", facts(true, true, {}, policyOf(account(true, false, {}), true)),
            Screen::oneLastStep },
        { "empty error counts", facts(true, true, {}, policyOf({}, true, QString())), Screen::cantReach },
        { "unavailable", facts(true, true, {}, policyOf({}, true)), Screen::couldntLoad },
        { "unavailable though offline", facts(true, true, {}, policyOf({}, true, {}, true)), Screen::couldntLoad },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cloudAuthScreen(c.facts), c.expected) << c.name;
    EXPECT_FALSE(needsCloudAccountRefresh(policyOf({}, true, {}, true)));
    EXPECT_TRUE(needsCloudAccountRefresh(policyOf({}, true)));
    EXPECT_EQ(cloudSetupErrorMessage(std::make_exception_ptr(ZavovozError(QString()))),
        QStringLiteral("Zavovoz Cloud setup could not finish."));
}

template <class W> W* child(QWidget& root, const char* name)
{
    W* found = root.findChild<W*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QStringList labels(QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

ZavovozCloudAuthPresentation presentation(std::optional<QString> intent = {})
{
    return { QUuid::createUuid(), ZavovozCloudAuthPresentationMode::signIn, std::move(intent) };
}

TEST(CloudAuthSheet, WithoutAKeyOnlyTheUnavailableSheetShowsAndCloses)
{
    ScriptedSheetHost host;
    host.configured = false;
    int dismissed = 0;
    ZavovozCloudAuthSheet sheet(host, presentation(), [&] { ++dismissed; });
    EXPECT_FALSE(sheet.screen());
    EXPECT_TRUE(labels(sheet).contains(QStringLiteral("Cloud sign-in is not configured in this app build.")));
    EXPECT_TRUE(sheet.findChildren<SheetButton*>().size() == 1);
    QTest::mouseClick(child<SheetButton>(sheet, "close"), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
}

TEST(CloudAuthSheet, TheUnavailableSheetKeepsItsSpacingAroundTheFreeSpaceBeforeClose)
{
    ZavovozCloudAuthUnavailableSheet sheet({});
    sheet.resize(560, 620);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QLabel* subtitle = nullptr;
    for (const QLabel* label : sheet.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Cloud sign-in is not configured in this app build."))
            subtitle = label;
    }
    ASSERT_TRUE(subtitle);
    // Texts, 12, at least 12 of free space, 12, Close.
    EXPECT_EQ(child<SheetButton>(sheet, "close")->geometry().left() - subtitle->geometry().right() - 1, 36);
}

TEST(CloudAuthSheet, AnInvitationLinkJoinsOnlyAfterThePersonAgrees)
{
    ScriptedSheetHost host;
    host.userID = QStringLiteral("user_1");
    host.policy = policyOf({}, false);
    int dismissed = 0;
    ZavovozCloudAuthSheet sheet(host, presentation(acceptInvitationIntent), [&] { ++dismissed; });
    ASSERT_TRUE(testing::runQueuedWork());
    EXPECT_EQ(sheet.screen(), ZavovozCloudAuthScreen::confirmInvitation);
    EXPECT_EQ(host.acceptances, 0);
    EXPECT_EQ(host.teamSteps.load(), 0);
    // Declining closes the panel and accepts nothing.
    QTest::mouseClick(child<SheetButton>(sheet, "declineInvitation"), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(host.acceptances, 0);
    EXPECT_EQ(host.declines, 1);

    QTest::mouseClick(child<SheetButton>(sheet, "joinTeam"), Qt::LeftButton);
    EXPECT_EQ(host.acceptances, 1);
    EXPECT_EQ(sheet.screen(), ZavovozCloudAuthScreen::joiningTeam);
    emit host.changed();
    EXPECT_EQ(host.acceptances, 1);
    EXPECT_EQ(host.teamSteps.load(), 0);
}

TEST(CloudAuthSheet, AFailedTeamStepShowsItsTextAndTryAgainRunsItOnce)
{
    ScriptedSheetHost host;
    host.userID = QStringLiteral("user_1");
    host.policy = policyOf({}, false);
    host.teamStepFailure = QStringLiteral("Choose or create a team before finishing Cloud setup.");
    ZavovozCloudAuthSheet sheet(host, presentation(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.screen() == ZavovozCloudAuthScreen::teamNotChosen; }));
    EXPECT_EQ(child<QLabel>(sheet, "detail")->text(), *host.teamStepFailure);
    EXPECT_EQ(host.teamSteps.load(), 1);

    host.teamStepFailure.reset();
    host.teamStepRan = true;
    QTest::mouseClick(child<SheetButton>(sheet, "tryAgain"), Qt::LeftButton);
    EXPECT_EQ(sheet.screen(), ZavovozCloudAuthScreen::settingUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.refreshes == 1; }));
    EXPECT_EQ(host.teamSteps.load(), 2);
}

TEST(CloudAuthSheet, AllSetContinuesAfterThePanelCloses)
{
    ScriptedSheetHost host;
    host.userID = QStringLiteral("user_1");
    host.policy = policyOf(account(true, false, QStringLiteral("Team")), true);
    int dismissed = 0;
    ZavovozCloudAuthSheet sheet(host, presentation(), [&] { ++dismissed; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.teamSteps.load() == 1; }));
    EXPECT_EQ(sheet.screen(), ZavovozCloudAuthScreen::allSet);
    QTest::mouseClick(child<SheetButton>(sheet, "continue"), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(host.continuations.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.continuations.isEmpty(); }));
    EXPECT_EQ(host.continuations, (QList<std::optional<QString>> { std::nullopt }));
    // The account was present: the completion asked for no refresh.
    EXPECT_EQ(host.refreshes, 0);
}

TEST(CloudAuthSheet, TheSlowConnectionHintOffersSignOut)
{
    int signOuts = 0;
    ZavovozCloudConnectingStage stage(
        QStringLiteral("h"), QStringLiteral("m"), QStringLiteral("s"), [&] { ++signOuts; });
    EXPECT_TRUE(stage.findChildren<SheetButton*>().isEmpty());
    stage.markTooLong();
    EXPECT_TRUE(labels(stage).contains(QStringLiteral("Still working — a slow connection can take a moment longer.")));
    const QList<SheetButton*> buttons = stage.findChildren<SheetButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("Having trouble? Sign out"));
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    EXPECT_EQ(signOuts, 1);
}

TEST(CloudAccountSetupForm, SendsTheChosenAnswerAndKeepsFailuresInTheForm)
{
    ScriptedSheetHost host;
    int finished = 0;
    ZavovozCloudNativeSetupView form(host, [&] { ++finished; });
    auto* picker = child<QComboBox>(form, "heardAboutUs");
    auto* finish = child<SheetButton>(form, "finish");
    ASSERT_EQ(picker->count(), 8);
    EXPECT_EQ(form.heardAboutUs(), QStringLiteral("search"));

    host.setupFailure = QStringLiteral("Zavovoz could not join the invited team.");
    picker->setCurrentIndex(picker->findText(QStringLiteral("X / Twitter")));
    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_EQ(finish->text(), QStringLiteral("Finishing..."));
    EXPECT_FALSE(finish->isEnabled());
    form.finishSetup(); // a second press while saving does nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isSaving(); }));
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(labels(form).contains(QStringLiteral("Setup could not finish")));
    EXPECT_TRUE(labels(form).contains(*host.setupFailure));
    EXPECT_EQ(form.heardAboutUs(), QStringLiteral("x_twitter"));

    host.setupFailure.reset();
    picker->setCurrentIndex(picker->findText(QStringLiteral("A blog or newsletter")));
    QTest::mouseClick(finish, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }));
    EXPECT_EQ(host.setupAnswers, (QStringList { QStringLiteral("x_twitter"), QStringLiteral("blog_newsletter") }));
    EXPECT_FALSE(labels(form).contains(QStringLiteral("Setup could not finish")));
    EXPECT_EQ(finish->text(), QStringLiteral("Finish Setup"));
}

TEST(CloudAuthPanel, OpensOnARequestAndReportsThePersonsCloseOnce)
{
    ScriptedSheetHost host;
    host.userID = QStringLiteral("user_1");
    host.policy = policyOf(account(true, false, QStringLiteral("Team")), true);
    CloudSessionModel session;
    int changes = 0;
    QObject::connect(&session, &CloudSessionModel::cloudAuthPresentationChanged, [&] { ++changes; });
    ZavovozCloudAuthPanelPresenter presenter(session, host, nullptr);
    EXPECT_EQ(presenter.panel(), nullptr);
    session.setCloudAuthPresentation(presentation());
    ASSERT_NE(presenter.panel(), nullptr);
    EXPECT_TRUE(presenter.panel()->isVisible());
    EXPECT_EQ(presenter.panel()->size(), QSize(560, 620));
    QWidget* panel = presenter.panel();
    session.setCloudAuthPresentation(presentation());
    EXPECT_EQ(presenter.panel(), panel);

    const int before = changes;
    panel->close();
    EXPECT_FALSE(session.cloudAuthPresentation());
    EXPECT_EQ(changes, before + 1);

    session.setCloudAuthPresentation(presentation());
    EXPECT_TRUE(panel->isVisible());
    const int again = changes;
    session.setCloudAuthPresentation(std::nullopt);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(changes, again + 1);
}

// Grabs of each screen, light and dark, at the sheet's size; written when
// ZAVOVOZ_SCREEN_GRAB_DIR names a folder.
TEST(CloudAuthScreens, GrabLightAndDark)
{
    const QString folder = qEnvironmentVariable("ZAVOVOZ_SCREEN_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "no grab folder";
    struct Shot {
        const char* name;
        bool configured;
        std::optional<QString> user;
        ZavovozCloudAccessPolicy policy;
        std::optional<QString> intent;
    };
    const Shot shots[] = {
        { "unavailable", false, {}, {}, {} },
        { "signin", true, {}, {}, {} },
        { "confirm", true, QStringLiteral("u"), policyOf({}, false), acceptInvitationIntent },
        { "settingup", true, QStringLiteral("u"), policyOf({}, false), {} },
        { "allset", true, QStringLiteral("u"), policyOf(account(true, false, QStringLiteral("T")), true), {} },
        { "cantreach", true, QStringLiteral("u"),
            policyOf({}, true, QStringLiteral("The network connection was lost.")), {} },
        { "couldntload", true, QStringLiteral("u"), policyOf({}, true), {} },
        { "onelaststep", true, QStringLiteral("u"), policyOf(account(false, true, {}), true), {} },
    };
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const Shot& shot : shots) {
            ScriptedSheetHost host;
            host.configured = shot.configured;
            host.userID = shot.user;
            host.policy = shot.policy;
            ZavovozCloudAuthSheet sheet(host, presentation(shot.intent), [] {});
            sheet.resize(ZavovozCloudAuthSheet::sheetSize);
            sheet.show();
            QTest::qWait(30);
            const QString name
                = QStringLiteral("%1/%2-%3.png")
                      .arg(folder, QLatin1String(shot.name),
                          mode == AppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(sheet.grab().save(name)) << shot.name;
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

} // namespace
} // namespace zavovoz
