// A backend driven in this process, on a clock the test moves: a server that keeps sending a
// byte now and then is cut off once the chat's whole deadline has passed, however short the
// silences between its bytes.

#include "ServerBackends.h"
#include "WorkerHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>

using namespace zavovoz::testing;
using namespace zavovoz::worker;

namespace {

bool spinUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(replyLimitMilliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

TEST(ChatDeadline, AServerThatTricklesItsAnswerIsCutOffAtTheDeadline)
{
    WorkerSetup setup;
    qputenv("FAKE_MODEL_SERVER_LOG", setup.environment.value(QStringLiteral("FAKE_MODEL_SERVER_LOG")).toUtf8());
    WorkerConfiguration configuration
        = WorkerConfiguration::parse(QStringList { QStringLiteral("worker") } + setup.llamaArguments());
    std::atomic<qint64> now = 1'000'000;
    WorkerLlamaCppServerModel backend(configuration, nullptr, [&now] { return now.load(); });

    WorkerCommand command;
    command.id = 7;
    command.type = QStringLiteral("complete");
    command.systemPrompt = QStringLiteral("Be brief.");
    command.userPrompt = QStringLiteral("fake:trickle");
    std::optional<CompletionOutcome> outcome;
    backend.complete(command, [&](const CompletionOutcome& ended) { outcome = ended; });
    ASSERT_TRUE(spinUntil([&] {
        return !setup.events("request").isEmpty() && setup.events("request").constLast().value("method") == "POST";
    }));

    // Bytes keep coming; until the deadline that is an answer on its way.
    now += ModelServerBackend::chatDeadlineMilliseconds - 1000;
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_FALSE(outcome.has_value());

    now += 2000;
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->result);
    EXPECT_FALSE(outcome->cancelled);
    EXPECT_EQ(outcome->failureDescription, QStringLiteral("Local AI could not finish."));
    backend.shutdown();
}

} // namespace
