// Saves PNG grabs of the automation chat (empty, a proposal, a failure, thinking) for a person to look at, light and
// dark, at the panel's ideal and minimum size. Runs only when ZAVOVOZ_GRAB_DIR names a folder.

#include "AutomationChatFixture.h"

#include "AutomationChat/ZadAutomationChatView.h"
#include "DesignSystem/Appearance.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace zavovoz::testing {
namespace {

class ZadAutomationChatGrabs : public AutomationChatFixture {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("ZAVOVOZ_GRAB_DIR");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "ZAVOVOZ_GRAB_DIR is not set";
        QDir().mkpath(m_folder);
        AutomationChatFixture::SetUp();
    }
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        if (!m_folder.isEmpty())
            AutomationChatFixture::TearDown();
    }
    void grabAll(const QString& name)
    {
        for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (QSize size : { ZadAutomationChatView::idealPanelSize, ZadAutomationChatView::minimumPanelSize }) {
                ZadAutomationChatView view(*store, *flow);
                view.resize(size);
                view.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
                waitUntil([] { return false; }, 300);
                // The latest rows, as a conversation that grew while open shows them.
                view.messageList()->verticalScrollBar()->setValue(view.messageList()->verticalScrollBar()->maximum());
                waitUntil([] { return false; }, 50);
                const QString file
                    = QStringLiteral("%1/chat-%2-%3-%4x%5.png")
                          .arg(m_folder, name,
                              mode == AppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light"))
                          .arg(size.width())
                          .arg(size.height());
                EXPECT_TRUE(view.grab().save(file));
            }
        }
    }

    QString m_folder;
};

TEST_F(ZadAutomationChatGrabs, EmptyConversationAndFailure)
{
    grabAll(QStringLiteral("empty"));
    scriptProposal(QStringLiteral("Here is a draft that shows a notification whenever someone adds a task."));
    flow->send(QStringLiteral("When a task is created, send me a notification with its name"), *store);
    ASSERT_TRUE(flowSettled());
    grabAll(QStringLiteral("proposal"));
    assistant.answerTurns({ FakeZadAutomationAssistant::failedTurn(QStringLiteral("model_timeout")) });
    flow->send(QStringLiteral("Also when the status changes"), *store);
    ASSERT_TRUE(flowSettled());
    grabAll(QStringLiteral("failed"));
    assistant.answerTurns({ FakeZadAutomationAssistant::turn(QStringLiteral("Late"), std::nullopt, 4000) });
    flow->send(QStringLiteral("Try once more"), *store);
    grabAll(QStringLiteral("thinking"));
    ASSERT_TRUE(flowSettled());
}

} // namespace
} // namespace zavovoz::testing
