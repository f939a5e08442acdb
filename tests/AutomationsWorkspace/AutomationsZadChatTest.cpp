// The assistant's chat as the automations workspace opens it, on a real project file: the
// empty state's row opens it only for an account that is set up and otherwise leads to the
// cloud account; a conversation kept across closing and opening the sheet; an automation
// accepted in the chat (against the fake assistant on 127.0.0.1) becomes the selected one;
// the builder's header opens a chat of the builder's own. Grabs in light and dark at the
// default and the smallest window size go to ZAVOVOZ_SCREENSHOT_DIR when it is set.
#include "AutomationsFixture.h"
#include "FormScreens.h"
#include "StoreNavigation.h"

#include "AutomationChat/ZadAutomationChatView.h"
#include "AutomationChat/ZadAutomationProposalCard.h"
#include "AutomationsWorkspace/AutomationBuilderState.h"
#include "AutomationsWorkspace/AutomationBuilderView.h"
#include "AutomationsWorkspace/AutomationEmptyStateView.h"
#include "AutomationsWorkspace/AutomationZadChatHost.h"
#include "AutomationsWorkspace/AutomationsSidebarView.h"
#include "AutomationsWorkspace/AutomationsWorkspaceDetailView.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "Store/Cloud/CloudProjectSync.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "TestSupport/FakeZadAutomationAssistant.h"

#include <QAbstractAnimation>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <algorithm>

namespace zavovoz::testing {
namespace {

class AutomationsZadChatTest : public AutomationsFixture {
protected:
    void SetUp() override
    {
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", server.baseURL().toString().toUtf8());
        AutomationsFixture::SetUp();
    }
    void TearDown() override
    {
        window.reset();
        navigation.reset();
        AutomationsFixture::TearDown();
        qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
    }

    // The store's cloud side is the real bridge, whose client the chat talks through.
    void useCloudBridge()
    {
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .cloudBridge([this](StoreContext& context) -> std::unique_ptr<CloudBridge> {
                        cloud::ZavovozCloudClient::Services client;
                        client.tokens = std::make_shared<FakeCloudSessionTokens>();
                        client.clock = clock;
                        CloudProjectSync::Services sync;
                        sync.keptFlushFolder = folder.filePath(QStringLiteral("AppData/Cloud/PendingFlushes"));
                        return std::make_unique<ZavovozCloudBridge>(context, client, sync);
                    })
                    .build();
    }
    void show(const QList<Automation>& automations = {})
    {
        open(automations);
        navigation = std::make_unique<StoreNavigation>(*store);
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new AutomationsSidebarView(*store, *navigation, 80));
        detail = new AutomationsWorkspaceDetailView(*store, *navigation);
        row->addWidget(detail, 1);
        window->resize(1180, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }
    void setAccount(bool signedIn, bool loaded, const std::optional<ZavovozCloudAccount>& account)
    {
        signIn->signedIn = signedIn;
        identity.setHasLoadedInitialCloudData(loaded);
        identity.setCloudAccount(account);
    }
    static ZavovozCloudAccount readyAccount()
    {
        ZavovozCloudAccount account;
        account.userEmail = QStringLiteral("ada@example.com");
        account.organizationName = QStringLiteral("Acme");
        account.onboardingComplete = true;
        return account;
    }
    // Closes the sheet from its header and waits until it is gone.
    static void closeSheet(AutomationZadChatHost& chat)
    {
        ASSERT_NE(chat.panel(), nullptr);
        QPointer<QDialog> sheet = chat.sheet();
        QTest::mouseClick(chat.panel()->closeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
        EXPECT_FALSE(chat.isShowing());
    }
    // Sends a request in the open chat that the assistant answers with a proposal, applies it
    // and returns the automation it became.
    QUuid acceptProposal(AutomationZadChatHost& chat)
    {
        const QUuid artifact = QUuid::createUuid();
        assistant.draft(
            artifact, FakeZadAutomationAssistant::notifyBlueprint(), FakeZadAutomationAssistant::notifyPreview());
        assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Here is a draft."), artifact) });
        ZadAutomationChatView* panel = chat.panel();
        QTest::keyClicks(panel->composer(), QStringLiteral("Tell me when a task is added"));
        QTest::keyClick(panel->composer(), Qt::Key_Return);
        if (!waitUntil([&] { return panel->cards().size() == 1 && !chat.flow().phase().isBusy(); }, 10000))
            return {};
        const qsizetype before = store->workbook().automations().size();
        QTest::mouseClick(panel->cards().first()->applyButton(), Qt::LeftButton);
        if (!waitUntil([&] { return store->workbook().automations().size() == before + 1; }))
            return {};
        return store->workbook().automations().last().id;
    }
    // The window with the open sheet drawn over its middle, as the person sees it.
    void grabWithSheet(QDialog& sheet, const QString& name)
    {
        const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                window->resize(size);
                QTest::qWait(30);
                QImage image = window->grab().toImage();
                QPainter painter(&image);
                painter.fillRect(image.rect(), QColor(0, 0, 0, 40));
                const QPixmap panel = sheet.grab();
                painter.drawPixmap((size.width() - panel.width()) / 2, (size.height() - panel.height()) / 2, panel);
                painter.end();
                image.save(QDir(shots).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                    .arg(name, Appearance::rawValue(mode))
                                                    .arg(size.width())
                                                    .arg(size.height())));
            }
        }
        Appearance::instance().setMode(AppearanceMode::light);
    }

    FakeCloudServer server;
    FakeZadAutomationAssistant assistant { server };
    std::shared_ptr<SteppingCloudWaitClock> clock = std::make_shared<SteppingCloudWaitClock>();
    std::unique_ptr<StoreNavigation> navigation;
    std::unique_ptr<QWidget> window;
    AutomationsWorkspaceDetailView* detail = nullptr;
};

TEST_F(AutomationsZadChatTest, TheAssistantRowOpensTheChatOnlyForAnAccountThatIsSetUp)
{
    show();
    AutomationEmptyStateView* empty = detail->emptyState();
    ASSERT_NE(empty, nullptr);
    AutomationEmptyStateZadRow* row = empty->zadRow();
    ASSERT_TRUE(row->isVisible());
    EXPECT_LT(row->geometry().bottom(), empty->templateRows().first()->geometry().top());
    grabInBothAppearances(*window, QStringLiteral("automations-empty-with-zad"));

    QTest::mouseMove(row, row->rect().center());
    ASSERT_TRUE(waitUntil([&] { return row->isHovered(); }));
    // Half way through the 0.12-second ease the fill, the outline and the arrow all stand between
    // their resting and their hovered colours.
    const QList<EasedProgress*> eases = row->findChildren<EasedProgress*>();
    ASSERT_EQ(eases.size(), 1);
    QAbstractAnimation* timeline = eases.first()->timeline();
    EXPECT_EQ(timeline->duration(), 120);
    timeline->setCurrentTime(60);
    row->repaint();
    const auto expectBetween = [](const QColor& color, const ColorToken& from, const ColorToken& to) {
        const QColor a = from.resolved();
        const QColor b = to.resolved();
        EXPECT_NE(color, a);
        EXPECT_NE(color, b);
        for (const auto channel : { &QColor::red, &QColor::green, &QColor::blue }) {
            const int low = std::min((a.*channel)(), (b.*channel)());
            const int high = std::max((a.*channel)(), (b.*channel)());
            EXPECT_TRUE(low == high ? (color.*channel)() == low : low < (color.*channel)() && (color.*channel)() < high)
                << color.name().toStdString() << " between " << a.name().toStdString() << " and "
                << b.name().toStdString();
        }
    };
    expectBetween(row->currentFill(), DesignTokens::appBackground, DesignTokens::hoverFill);
    expectBetween(row->currentOutline(), DesignTokens::border, DesignTokens::borderStrong);
    expectBetween(row->arrow()->color().resolved(), DesignTokens::textTertiary, DesignTokens::textPrimary);
    timeline->setCurrentTime(120);
    row->repaint();
    ASSERT_TRUE(waitUntil([&] { return row->isHovered() && row->currentFill() == DesignTokens::hoverFill.resolved(); }))
        << "the row does not take the hover look";
    EXPECT_EQ(row->currentOutline(), DesignTokens::borderStrong.resolved());
    EXPECT_EQ(row->arrow()->color().resolved(), DesignTokens::textPrimary.resolved());
    grabInBothAppearances(*window, QStringLiteral("automations-empty-zad-hovered"));
    QTest::mouseMove(window.get(), QPoint(2, 2));
    ASSERT_TRUE(waitUntil([&] { return row->currentFill() == DesignTokens::appBackground.resolved(); }));
    row->repaint();
    EXPECT_EQ(row->arrow()->color().resolved(), DesignTokens::textTertiary.resolved());

    using Mode = ZavovozCloudAuthPresentationMode;
    ZavovozCloudAccount unfinished = readyAccount();
    unfinished.onboardingComplete = false;
    ZavovozCloudAccount setupAgain = readyAccount();
    setupAgain.onboardingRequired = true;
    ZavovozCloudAccount noTeam = readyAccount();
    noTeam.organizationName.reset();
    const struct {
        const char* name;
        bool signedIn;
        bool loaded;
        std::optional<ZavovozCloudAccount> account;
        std::optional<Mode> leadsTo; // none: neither the chat nor a sheet of the account
        bool opensChat;
    } cases[] = {
        { "signed out", false, true, std::nullopt, Mode::signIn, false },
        { "onboarding not finished", true, true, unfinished, Mode::setup, false },
        { "onboarding asked for again", true, true, setupAgain, Mode::setup, false },
        { "no team", true, true, noTeam, Mode::setup, false },
        { "account still loading", true, false, std::nullopt, std::nullopt, false },
        { "ready, local project", true, true, readyAccount(), std::nullopt, true },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        store->cloudSession().setCloudAuthPresentation(std::nullopt);
        setAccount(each.signedIn, each.loaded, each.account);
        QTest::mouseClick(row, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(detail->zadChat().isShowing(), each.opensChat);
        const std::optional<ZavovozCloudAuthPresentation> presented = store->cloudSession().cloudAuthPresentation();
        EXPECT_EQ(presented ? std::optional<Mode>(presented->mode) : std::optional<Mode>(), each.leadsTo);
        if (each.opensChat) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(detail->zadChat().sheet()));
            EXPECT_EQ(detail->zadChat().sheet()->parentWidget(), detail);
            QStringList offered;
            for (QAbstractButton* chip : detail->zadChat().panel()->suggestionButtons())
                offered.append(chip->text());
            EXPECT_EQ(offered,
                (QStringList { QStringLiteral("When a record is created, send me a notification"),
                    QStringLiteral("Every Monday, check for overdue items"),
                    QStringLiteral("When a status changes to Done, update another field") }));
            closeSheet(detail->zadChat());
        }
    }
    EXPECT_TRUE(store->workbook().automations().isEmpty());
    EXPECT_NE(detail->emptyState(), nullptr);
}

TEST_F(AutomationsZadChatTest, AnAcceptedProposalIsSelectedAndTheConversationOutlivesTheSheet)
{
    useCloudBridge();
    show();
    setAccount(true, true, readyAccount());
    QTest::mouseClick(detail->emptyState()->zadRow(), Qt::LeftButton);
    AutomationZadChatHost& chat = detail->zadChat();
    ASSERT_TRUE(chat.isShowing());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chat.sheet()));
    grabWithSheet(*chat.sheet(), QStringLiteral("automations-zad-chat-open"));
    // A second open while it shows brings the same sheet forward.
    QDialog* sheet = chat.sheet();
    detail->openZadAutomations();
    EXPECT_EQ(chat.sheet(), sheet);

    const QUuid added = acceptProposal(chat);
    ASSERT_FALSE(added.isNull()) << chat.flow().phase().message().toStdString();
    ASSERT_TRUE(waitUntil([&] { return detail->builder() != nullptr && detail->emptyState() == nullptr; }));
    EXPECT_EQ(store->gridSession().selectedAutomationID(), added);
    EXPECT_EQ(navigation->highlightedAutomationID(), added);
    EXPECT_EQ(detail->builder()->state().automation().id, added);
    EXPECT_EQ(stored(added).name, QStringLiteral("Notify on new task"));
    EXPECT_FALSE(stored(added).isEnabled);
    // The sheet stays over the builder until the apply's report is back and says so.
    ASSERT_TRUE(waitUntil([&] { return !chat.flow().hasTask(); }));
    ASSERT_TRUE(chat.isShowing());
    const QStringList conversation = chat.panel()->bubbleTexts();
    EXPECT_EQ(conversation.last(), ZadAutomationFlow::appliedText(QStringLiteral("Notify on new task")));

    closeSheet(chat);
    detail->openZadAutomations();
    ASSERT_TRUE(chat.isShowing());
    EXPECT_EQ(chat.panel()->bubbleTexts(), conversation);
    EXPECT_FALSE(chat.panel()->showsEmptyState());
    EXPECT_EQ(server.requestsTo(assistant.sessionsPath()).size(), 1);
    closeSheet(chat);
}

TEST_F(AutomationsZadChatTest, TheBuildersHeaderOpensAChatOfItsOwn)
{
    useCloudBridge();
    show({ automation(QStringLiteral("Stamp"), trigger(AutomationTriggerKind::recordCreated), { statusStep() }) });
    setAccount(true, true, readyAccount());
    AutomationBuilderView* builder = detail->builder();
    ASSERT_NE(builder, nullptr);
    SheetButton* button = builder->header()->zadButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->size(), QSize(28, 28));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Build an automation with Zad"));
    EXPECT_LT(button->geometry().right(), builder->header()->enabledSwitch()->geometry().left());
    grabInBothAppearances(*window, QStringLiteral("automations-builder-with-zad"));

    QTest::mouseClick(button, Qt::LeftButton);
    AutomationZadChatHost& chat = builder->zadChat();
    ASSERT_TRUE(chat.isShowing());
    EXPECT_FALSE(detail->zadChat().isShowing());
    EXPECT_NE(&chat.flow(), &detail->zadChat().flow());
    EXPECT_TRUE(chat.panel()->showsEmptyState());

    // What it adds is opened in the same builder, whose chat goes on.
    const QUuid added = acceptProposal(chat);
    ASSERT_FALSE(added.isNull()) << chat.flow().phase().message().toStdString();
    ASSERT_TRUE(waitUntil([&] { return builder->state().automation().id == added; }));
    EXPECT_EQ(detail->builder(), builder);
    EXPECT_EQ(navigation->highlightedAutomationID(), added);
    ASSERT_TRUE(waitUntil([&] { return !chat.flow().hasTask(); }));
    closeSheet(chat);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(chat.isShowing());
    EXPECT_EQ(chat.panel()->cards().size(), 0);
    EXPECT_EQ(chat.panel()->bubbleTexts().last(), ZadAutomationFlow::appliedText(QStringLiteral("Notify on new task")));
    EXPECT_TRUE(detail->zadChat().flow().messages().isEmpty());
    closeSheet(chat);
}

} // namespace
} // namespace zavovoz::testing
