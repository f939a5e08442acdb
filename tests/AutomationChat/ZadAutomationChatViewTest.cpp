// The chat panel driven with real key and mouse events against the fake assistant: type and
// send, the thinking row, a proposal card applied into the store, refine and suggestions,
// "New", and what is refused while busy.

#include "AutomationChatFixture.h"

#include "AutomationChat/ZadAutomationChatView.h"
#include "AutomationChat/ZadAutomationProposalCard.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SheetButton.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace zavovoz::testing {
namespace {

class ZadAutomationChatViewTest : public AutomationChatFixture {
protected:
    void SetUp() override
    {
        AutomationChatFixture::SetUp();
        view = std::make_unique<ZadAutomationChatView>(*store, *flow);
        view->resize(ZadAutomationChatView::idealPanelSize);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        AutomationChatFixture::TearDown();
    }
    void type(const QString& text) { QTest::keyClicks(view->composer(), text); }
    void pressReturn(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view->composer(), Qt::Key_Return, modifiers);
    }

    std::unique_ptr<ZadAutomationChatView> view;
};

TEST_F(ZadAutomationChatViewTest, TypingAndReturnSendAndAnAppliedCardBecomesAnAutomation)
{
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_FALSE(view->newButton()->isVisible());
    EXPECT_TRUE(view->composer()->hasFocus());
    EXPECT_EQ(view->subtitle(), QStringLiteral("Describe an automation for Work"));
    EXPECT_FALSE(view->sendButton()->isEnabled());

    // Blank drafts send nothing and stay as typed.
    type(QStringLiteral("   "));
    pressReturn();
    EXPECT_EQ(view->draft(), QStringLiteral("   "));
    EXPECT_FALSE(view->sendButton()->isEnabled());
    view->setDraft(QString());

    scriptProposal(QStringLiteral("Here is a draft."));
    type(QStringLiteral("Notify me"));
    pressReturn(Qt::ShiftModifier);
    type(QStringLiteral("about tasks "));
    EXPECT_EQ(view->draft(), QStringLiteral("Notify me\nabout tasks "));
    EXPECT_EQ(view->composer()->shownLines(), 2);
    ASSERT_TRUE(view->sendButton()->isEnabled());
    QTest::mouseClick(view->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(view->draft().isEmpty());
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_TRUE(view->showsThinking());
    EXPECT_TRUE(view->newButton()->isVisible());
    EXPECT_FALSE(view->newButton()->isEnabled());

    // Typed while busy, it waits.
    type(QStringLiteral("wait"));
    EXPECT_FALSE(view->sendButton()->isEnabled());
    pressReturn();
    EXPECT_EQ(view->draft(), QStringLiteral("wait"));

    ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 1 && !flow->phase().isBusy(); }));
    EXPECT_FALSE(view->showsThinking());
    EXPECT_EQ(view->bubbleTexts(),
        (QStringList { QStringLiteral("Notify me\nabout tasks"), QStringLiteral("Here is a draft.") }));
    EXPECT_TRUE(view->sendButton()->isEnabled());
    EXPECT_TRUE(view->newButton()->isEnabled());

    ZadAutomationProposalCard* card = view->cards().first();
    ASSERT_TRUE(card->applyButton()->isEnabled());
    QSignalSpy added(view.get(), &ZadAutomationChatView::automationAdded);
    QTest::mouseClick(card->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return flowSettled(100) && view->cards().isEmpty(); }));
    ASSERT_EQ(store->workbook().automations().size(), 1);
    const Automation automation = store->workbook().automations().first();
    EXPECT_EQ(automation.name, QStringLiteral("Notify on new task"));
    EXPECT_FALSE(automation.isEnabled);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().first().toUuid(), automation.id);
    EXPECT_EQ(view->bubbleTexts().last(), ZadAutomationFlow::appliedText(QStringLiteral("Notify on new task")));
    EXPECT_TRUE(view->composer()->hasFocus());
}

TEST_F(ZadAutomationChatViewTest, SuggestionsAndRefineOnlyFillTheDraftAndNewStartsOver)
{
    ASSERT_EQ(view->suggestionButtons().size(), 3);
    type(QStringLiteral("old text"));
    QTest::mouseClick(view->suggestionButtons().at(1), Qt::LeftButton);
    EXPECT_EQ(view->draft(), QStringLiteral("Every Monday, check for overdue items"));
    EXPECT_TRUE(server.requestsTo(assistant.sessionsPath()).isEmpty());

    scriptProposal();
    pressReturn();
    ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 1 && !flow->phase().isBusy(); }));
    type(QStringLiteral("half typed"));
    QTest::mouseClick(view->cards().first()->refineButton(), Qt::LeftButton);
    EXPECT_EQ(view->draft(), ZadAutomationChatView::refinePrefix());
    EXPECT_TRUE(view->composer()->hasFocus());
    EXPECT_EQ(server.requestsTo(assistant.runsPath()).size(), 1);

    QTest::mouseClick(view->newButton(), Qt::LeftButton);
    EXPECT_TRUE(view->draft().isEmpty());
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_TRUE(view->cards().isEmpty());
    EXPECT_FALSE(view->newButton()->isVisible());
    EXPECT_FALSE(flow->sessionID());
}

TEST_F(ZadAutomationChatViewTest, AFailureShowsUntilTheNextSendAndCloseAsksTheHost)
{
    assistant.answerTurns({ FakeZadAutomationAssistant::failedTurn(QStringLiteral("ai_validation_failed")) });
    type(QStringLiteral("Something vague"));
    pressReturn();
    ASSERT_TRUE(waitUntil([&] { return !view->shownFailure().isEmpty(); }));
    EXPECT_EQ(view->shownFailure(),
        QStringLiteral("Zad could not produce a valid result from that description. Try rephrasing it."));
    EXPECT_TRUE(view->newButton()->isEnabled());

    assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Better.")) });
    type(QStringLiteral("Something clear"));
    pressReturn();
    EXPECT_TRUE(view->shownFailure().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return view->bubbleTexts().size() == 3; }));
    EXPECT_EQ(view->bubbleTexts().last(), QStringLiteral("Better."));

    QSignalSpy closed(view.get(), &ZadAutomationChatView::closeRequested);
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(ZadAutomationChatViewTest, TheComposerGrowsToFiveLinesAndTheConversationOutlivesThePanel)
{
    const int oneLine = view->composer()->height();
    view->setDraft(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    EXPECT_EQ(view->composer()->shownLines(), ZadChatComposerField::maximumLines);
    ASSERT_TRUE(waitUntil([&] { return view->composer()->height() > oneLine * 4; }));
    EXPECT_EQ(
        view->sendButton()->geometry().bottom() + view->sendButton()->parentWidget()->mapTo(view.get(), QPoint()).y(),
        view->composer()->parentWidget()->geometry().bottom()
            + view->composer()->parentWidget()->parentWidget()->mapTo(view.get(), QPoint()).y());

    assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Kept.")) });
    view->sendDraft();
    ASSERT_TRUE(flowSettled());
    view.reset();
    ZadAutomationChatView again(*store, *flow);
    EXPECT_EQ(again.bubbleTexts().size(), 2);
    EXPECT_FALSE(again.showsEmptyState());
}

TEST_F(ZadAutomationChatViewTest, EachAnswerScrollsTheListToItsLatestRow)
{
    QScrollBar* bar = view->messageList()->verticalScrollBar();
    for (int turn = 0; turn < 10; ++turn) {
        assistant.answerTurns({ FakeZadAutomationAssistant::turn(
            QStringLiteral("A long answer that wraps over several lines of the bubble, turn %1.").arg(turn)) });
        view->setDraft(QStringLiteral("Question %1").arg(turn));
        view->sendDraft();
        ASSERT_TRUE(flowSettled());
    }
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); })) << bar->value() << " of " << bar->maximum();
}

TEST_F(ZadAutomationChatViewTest, ThePresentedSheetKeepsItsSizesAndClosesFromTheHeader)
{
    QWidget host;
    host.resize(900, 800);
    host.show();
    QPointer<QDialog> dialog = ZadAutomationChatView::present(&host, *store, *flow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    EXPECT_EQ(dialog->size(), ZadAutomationChatView::idealPanelSize);
    EXPECT_EQ(dialog->minimumSize(), ZadAutomationChatView::minimumPanelSize);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    auto* panel = dialog->findChild<ZadAutomationChatView*>();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

qsizetype dividers(const QWidget& widget)
{
    const QList<QWidget*> children = widget.findChildren<QWidget*>();
    return std::count_if(children.cbegin(), children.cend(),
        [](const QWidget* child) { return dynamic_cast<const HairlineDivider*>(child) != nullptr; });
}

TEST(ZadAutomationProposalCardTest, RowsFollowTheProposalAndTheButtonsTheBusyState)
{
    ZadAutomationProposal proposal;
    proposal.name = QStringLiteral("Escalate");
    proposal.actionSummaries = { QStringLiteral("First"), QString(), QStringLiteral("Third") };
    proposal.warnings = { QString() };
    {
        ZadAutomationProposalCard card(proposal);
        const QStringList texts = labelTexts(card);
        EXPECT_EQ(texts.count(QStringLiteral("TRIGGER")), 1);
        EXPECT_EQ(texts.count(QStringLiteral("ACTIONS")), 3);
        // The empty trigger and the empty step read as a dash; an empty note stays empty.
        EXPECT_EQ(texts.count(ZadAutomationProposalCard::emptySummaryText()), 2);
        EXPECT_LT(texts.indexOf(QStringLiteral("First")), texts.indexOf(QStringLiteral("Third")));
        EXPECT_EQ(dividers(card), 1);
    }
    proposal.assumptions = { QStringLiteral("Assumed") };
    ZadAutomationProposalCard card(proposal, /*isBusy=*/true);
    EXPECT_EQ(dividers(card), 2);
    card.resize(480, 320);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QSignalSpy applied(&card, &ZadAutomationProposalCard::applyRequested);
    QSignalSpy refined(&card, &ZadAutomationProposalCard::refineRequested);
    QTest::mouseClick(card.applyButton(), Qt::LeftButton);
    QTest::mouseClick(card.refineButton(), Qt::LeftButton);
    EXPECT_EQ(applied.size() + refined.size(), 0);
    card.setBusy(false);
    QTest::mouseClick(card.applyButton(), Qt::LeftButton);
    QTest::mouseClick(card.refineButton(), Qt::LeftButton);
    EXPECT_EQ(applied.size(), 1);
    EXPECT_EQ(refined.size(), 1);
}

TEST(ZadAutomationProposalCardTest, ANotesSeparatorLiesFourBelowTheRowAboveAndFourAboveTheFirstNote)
{
    ZadAutomationProposal proposal;
    proposal.triggerSummary = QStringLiteral("When a record is created");
    proposal.warnings = { QStringLiteral("Careful") };
    ZadAutomationProposalCard card(proposal);
    // As tall as the chat's list lets it be: no row is stretched.
    card.resize(480, std::max(card.heightForWidth(480), card.sizeHint().height()));
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // The divider has no meta-object of its own, so it is told apart by its type.
    const QWidget* divider = nullptr;
    for (const QWidget* child : card.findChildren<QWidget*>()) {
        if (dynamic_cast<const HairlineDivider*>(child))
            divider = child;
    }
    ASSERT_NE(divider, nullptr);
    const auto topIn = [&card](const QWidget* widget) { return widget->mapTo(&card, QPoint(0, 0)).y(); };
    const QLabel* note = nullptr;
    const QLabel* trigger = nullptr;
    for (const QLabel* label : card.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Careful"))
            note = label;
        if (label->text() == QStringLiteral("When a record is created"))
            trigger = label;
    }
    ASSERT_NE(note, nullptr);
    ASSERT_NE(trigger, nullptr);
    const QWidget* triggerRow = trigger->parentWidget();
    // The body's spacing of 12 plus the block's own 4.
    EXPECT_EQ(topIn(divider) - (topIn(triggerRow) + triggerRow->height()), 16);
    EXPECT_EQ(topIn(note) - topIn(divider), 4);
}

} // namespace
} // namespace zavovoz::testing
