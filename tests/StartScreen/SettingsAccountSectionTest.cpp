// The settings page's account card: its state from the access facts, the initials of the
// avatar, and the card's buttons acting on the store signed out and signed in.

#include "StartScreenFixture.h"

#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "StartScreen/CloudAuthPanelPresenter.h"
#include "StartScreen/SettingsAccountSection.h"
#include "StartScreen/SettingsBlocks.h"
#include "StartScreen/SettingsView.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

using State = SettingsAccountSection::State;

class SettingsAccountSectionTest : public StartScreenFixture {
protected:
    static QStringList titles(QWidget& card, const QString& name)
    {
        QStringList texts;
        for (auto* label : card.findChildren<SheetLabel*>(name)) {
            if (!label->isHidden())
                texts.append(label->text());
        }
        return texts;
    }
    static SheetButton* button(QWidget& card, const char* name)
    {
        return card.findChild<SheetButton*>(QLatin1String(name));
    }
};

TEST_F(SettingsAccountSectionTest, TheStateIsTheFirstRuleThatHolds)
{
    ZavovozCloudAccount noTeam = finishedAccount();
    noTeam.organizationName.reset();
    ZavovozCloudAccount flagged = finishedAccount();
    flagged.onboardingRequired = true;
    ZavovozCloudAccount unfinished = finishedAccount();
    unfinished.onboardingComplete = false;
    struct Case {
        const char* name;
        ZavovozCloudAccessPolicy policy;
        State state;
    };
    const QString error = QStringLiteral("Zavovoz Cloud did not answer.");
    const Case cases[] = {
        { "not loaded, signed out", { std::nullopt, false, false, std::nullopt, false }, State::checking },
        { "not loaded, signed in", { std::nullopt, true, false, error, false }, State::checking },
        { "load error", { std::nullopt, true, true, error, false }, State::unreachable },
        { "no account, no error", { std::nullopt, true, true, std::nullopt, false }, State::unavailable },
        { "signed out", { std::nullopt, false, true, error, true }, State::signedOut },
        { "finished", { finishedAccount(), true, true, std::nullopt, false }, State::signedIn },
        { "finished, not loaded", { finishedAccount(), true, false, std::nullopt, false }, State::signedIn },
        { "no team", { noTeam, true, true, std::nullopt, false }, State::setupIncomplete },
        { "asked again", { flagged, true, true, std::nullopt, false }, State::setupIncomplete },
        { "not onboarded", { unfinished, true, true, std::nullopt, false }, State::setupIncomplete },
    };
    for (const Case& test : cases)
        EXPECT_EQ(SettingsAccountSection::state(test.policy), test.state) << test.name;
}

TEST_F(SettingsAccountSectionTest, InitialsComeFromTheFirstTwoWordsOrTheEmail)
{
    struct Case {
        std::optional<QString> displayName;
        QString email;
        QString initials;
    };
    const Case cases[] = {
        { QStringLiteral("mira holt"), QStringLiteral("m@x.io"), QStringLiteral("MH") },
        { QStringLiteral("  jo   ann  lee  "), QStringLiteral("m@x.io"), QStringLiteral("JA") },
        { QStringLiteral("\u03c9"), QStringLiteral("m@x.io"), QStringLiteral("\u03a9") },
        { QStringLiteral("e\u0301mile zola"), QStringLiteral("m@x.io"), QStringLiteral("E\u0301Z") },
        { QStringLiteral("   "), QStringLiteral("xavier@x.io"), QStringLiteral("X") },
        { std::nullopt, QStringLiteral("ana@x.io"), QStringLiteral("A") },
        { QString(), QString(), QStringLiteral("?") },
    };
    for (const Case& test : cases) {
        ZavovozCloudAccount account;
        account.displayName = test.displayName;
        account.userEmail = test.email;
        EXPECT_EQ(SettingsAccountSection::initials(account), test.initials) << test.email.toStdString();
    }
}

TEST_F(SettingsAccountSectionTest, SignedOutTheCardOffersSignInWhichAsksTheWindowsPanel)
{
    identity.setHasLoadedInitialCloudData(true);
    SettingsAccountSection card(*store);
    card.show();
    EXPECT_EQ(card.currentState(), State::signedOut);
    EXPECT_EQ(
        titles(card, QStringLiteral("settings-message-title")), QStringList { QStringLiteral("You're not signed in") });
    EXPECT_TRUE(titles(card, QStringLiteral("settings-message-detail"))
                    .value(0)
                    .startsWith(QStringLiteral("Local projects work without an account.")));
    EXPECT_EQ(button(card, "settings-sign-out-button"), nullptr);
    QTest::mouseClick(button(card, "settings-sign-in-button"), Qt::LeftButton);
    const auto& presentation = store->cloudSession().cloudAuthPresentation();
    ASSERT_TRUE(presentation);
    EXPECT_EQ(presentation->mode, ZavovozCloudAuthPresentationMode::signIn);
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened Zavovoz Cloud sign in"));
}

TEST_F(SettingsAccountSectionTest, SignedInTheCardShowsTheAccountAndSignOutClearsIt)
{
    ZavovozCloudAccount account = finishedAccount();
    account.isAdmin = false;
    signInWith(account);
    SettingsAccountSection card(*store);
    card.show();
    EXPECT_EQ(card.currentState(), State::signedIn);
    EXPECT_EQ(
        card.findChild<SheetLabel*>(QStringLiteral("settings-identity-name"))->text(), QStringLiteral("Mira Holt"));
    EXPECT_EQ(card.findChild<SheetLabel*>(QStringLiteral("settings-identity-email"))->text(),
        QStringLiteral("mira@example.com"));
    EXPECT_EQ(titles(card, QStringLiteral("settings-detail-value")),
        (QStringList { QStringLiteral("Northwind"), QStringLiteral("Member") }));

    store->cloudSession().setCloudSharingErrorMessage(QStringLiteral("old"));
    QTest::mouseClick(button(card, "settings-sign-out-button"), Qt::LeftButton);
    EXPECT_EQ(cloud.signOuts, 1);
    EXPECT_FALSE(identity.cloudAccount());
    EXPECT_FALSE(store->cloudSession().cloudSharingErrorMessage());
    EXPECT_EQ(store->statusText(), QStringLiteral("Signed out of Zavovoz Cloud"));
    signIn->signedIn = false;
    card.refresh();
    EXPECT_EQ(card.currentState(), State::signedOut);
}

TEST_F(SettingsAccountSectionTest, TheCardFollowsTheIdentityAsItLoadsFailsAndRetries)
{
    signIn->signedIn = true;
    SettingsAccountSection card(*store);
    card.show();
    EXPECT_EQ(card.currentState(), State::checking);
    EXPECT_EQ(
        titles(card, QStringLiteral("settings-message-title")), QStringList { QStringLiteral("Checking account") });

    identity.setCloudAccountLoadErrorMessage(QStringLiteral("Zavovoz Cloud did not answer."));
    identity.setHasLoadedInitialCloudData(true);
    EXPECT_EQ(card.currentState(), State::unreachable);
    EXPECT_EQ(titles(card, QStringLiteral("settings-message-detail")),
        QStringList { QStringLiteral("Zavovoz Cloud did not answer.") });
    const int refreshes = cloud.accountRefreshes;
    QTest::mouseClick(button(card, "settings-retry-account-button"), Qt::LeftButton);
    EXPECT_EQ(cloud.accountRefreshes, refreshes + 1);

    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    EXPECT_EQ(card.currentState(), State::unavailable);
    EXPECT_EQ(titles(card, QStringLiteral("settings-message-title")),
        QStringList { QStringLiteral("Cloud account unavailable") });

    ZavovozCloudAccount account = finishedAccount();
    account.organizationName.reset();
    account.displayName.reset();
    identity.setCloudAccount(account);
    EXPECT_EQ(card.currentState(), State::setupIncomplete);
    EXPECT_EQ(card.findChild<SheetLabel*>(QStringLiteral("settings-identity-name")), nullptr);
    EXPECT_TRUE(titles(card, QStringLiteral("settings-detail-value")).isEmpty());
    QTest::mouseClick(button(card, "settings-finish-setup-button"), Qt::LeftButton);
    ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->mode, ZavovozCloudAuthPresentationMode::setup);
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened Zavovoz Cloud setup"));
}

// The Settings window's page shows the sign-in panel itself; the main window's page leaves
// the request to the window.
TEST_F(SettingsAccountSectionTest, OnlyAPageThatPresentsTheSheetShowsTheSignInPanel)
{
    identity.setHasLoadedInitialCloudData(true);
    for (bool presents : { true, false }) {
        SCOPED_TRACE(presents);
        SettingsPageInputs inputs;
        inputs.store = store.get();
        inputs.presentsCloudAuthSheet = presents;
        SettingsView page(inputs);
        showAt(page, { 720, 620 });
        QTest::mouseClick(button(page, "settings-sign-in-button"), Qt::LeftButton);
        ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
        auto* presenter = page.findChild<CloudAuthPanelPresenter*>();
        EXPECT_EQ(presenter != nullptr, presents);
        if (presenter) {
            ASSERT_NE(presenter->panel(), nullptr);
            presenter->panel()->reject();
            EXPECT_TRUE(waitUntil([&] { return !store->cloudSession().cloudAuthPresentation(); }));
        }
        store->cloudSession().setCloudAuthPresentation(std::nullopt);
    }
}

// Scrolled as on the settings page, a one-line message takes one line, so the loading row
// stands 12 points below its text.
TEST_F(SettingsAccountSectionTest, AMessageThatFitsOnOneLineLeavesTwelvePointsToTheNextItem)
{
    QScrollArea page;
    page.setWidgetResizable(true);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* card = new SettingsAccountSection(*store);
    layout->addWidget(card);
    layout->addStretch(1);
    page.setWidget(column);
    page.resize(600, 400);
    page.show();
    QApplication::processEvents();
    ASSERT_EQ(card->currentState(), SettingsAccountSection::State::checking);
    auto* detail = card->findChild<SheetLabel*>(QStringLiteral("settings-message-detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->height(), QFontMetrics(detail->font()).height());
    QWidget* message = detail->parentWidget();
    auto* spinnerRow = card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).at(1);
    EXPECT_EQ(spinnerRow->y() - message->geometry().bottom() - 1, 12);
}

TEST(SettingsBlocksTest, ADetailRowKeepsItsSpacingOnBothSidesOfTheFreeSpace)
{
    // At a width that leaves no free space, 12 + 16 + 12 still stand between label and value.
    std::unique_ptr<QWidget> row(
        SettingsBlocks::detailRow(QStringLiteral("Version"), QStringLiteral("1.0.0 (42)"), nullptr));
    auto* label = row->findChildren<SheetLabel*>().at(0);
    auto* value = row->findChild<QWidget*>(QStringLiteral("settings-detail-value"));
    ASSERT_NE(value, nullptr);
    for (const int width : { row->minimumSizeHint().width(), 480 }) {
        row->resize(width, row->sizeHint().height());
        row->show();
        QApplication::processEvents();
        EXPECT_GE(value->geometry().left() - label->geometry().right() - 1, 40) << width;
    }
}

} // namespace
} // namespace zavovoz::testing
