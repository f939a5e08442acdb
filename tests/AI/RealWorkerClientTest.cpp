// The worker client with the real worker program, which runs the fake model server through the
// runtime script of the resources: the worker starts on the first completion, keeps its
// server, stops on request and after the idle wait, and a cancellation or a worker that dies
// end the completion without leaving the client stuck.

#include "LocalAIClientFixture.h"
#include "WorkerHarness.h"

#include "AI/LocalAIError.h"
#include "AI/LocalAIPlatform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <csignal>

namespace zavovoz::testing {
namespace {

// The tests see the processes behind the worker through a log that the fake server writes, one
// JSON object per line. The fixture prepares the model, the runtime script and the log path before
// a client exists.
class RealWorkerTest : public LocalAIFixture {
protected:
    void SetUp() override
    {
        LocalAIFixture::SetUp();
        installModel(QStringLiteral("gemma-4-e2b-it-litert-lm"));
        const QString resources = path(QStringLiteral("resources"));
        QDir().mkpath(resources + QStringLiteral("/LocalAIRuntime"));
        QFile script(resources + QStringLiteral("/LocalAIRuntime/litert-lm.sh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // `exec` lets the server take the shell's place, so no shell is left between the worker
        // and the server it has to stop. `"$@"` hands the worker's arguments on unchanged.
        script.write("#!/bin/sh\nexec '" + QFile::encodeName(fakeModelServerProgram()) + "' \"$@\"\n");
        script.close();
        LocalAIPlatform::setResourcesFolderOverride(resources);
        // Child processes inherit the environment, which is how the path gets through the worker
        // to the server. It must be set before the worker starts.
        qputenv("FAKE_MODEL_SERVER_LOG", QFile::encodeName(path(QStringLiteral("server-log.jsonl"))));
    }

    void TearDown() override
    {
        qunsetenv("FAKE_MODEL_SERVER_LOG");
        LocalAIFixture::TearDown();
    }

    LocalAIWorkerClientOptions realOptions() const
    {
        LocalAIWorkerClientOptions options;
        options.workerExecutable = workerProgram();
        // Long enough that the idle stop cannot interfere with tests that compare process numbers;
        // the idle test sets its own delay.
        options.idleShutdownDelay = std::chrono::hours(1);
        return options;
    }

    // The fake servers' process numbers, in the order they started.
    QList<qint64> serverProcesses() const
    {
        QList<qint64> processes;
        QFile file(path(QStringLiteral("server-log.jsonl")));
        // Before the first server start there may be no log, which counts as no servers.
        if (!file.open(QIODevice::ReadOnly))
            return processes;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The empty piece after the last newline, like a line that is not complete yet, parses
            // to an empty object and is skipped.
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.value(QStringLiteral("event")).toString() == QLatin1String("start"))
                processes.append(event.value(QStringLiteral("pid")).toInteger());
        }
        return processes;
    }

    bool sawChatRequest() const
    {
        QFile file(path(QStringLiteral("server-log.jsonl")));
        // A plain text search, so it depends on the log having no space after the colon.
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"path\":\"/v1/responses\"");
    }
};

TEST_F(RealWorkerTest, StartsOnTheFirstCompletionKeepsItsServerAndStopsOnRequest)
{
    LocalAIWorkerClient client(realOptions());
    // Making the client starts no process; 0 stands for no worker.
    EXPECT_EQ(client.workerProcessID(), 0);
    auto first = startCompletion(client, QStringLiteral("hello"));
    const LocalAIResponse answer = finish(first);
    EXPECT_EQ(answer.text, QStringLiteral("answer: hello"));
    EXPECT_EQ(answer.runtime, LocalAIRuntime::liteRTLM);
    EXPECT_EQ(answer.modelID, QStringLiteral("litert-community/gemma-4-E2B-it-litert-lm"));
    const qint64 worker = client.workerProcessID();
    ASSERT_NE(worker, 0);

    auto second = startCompletion(client, QStringLiteral("again"));
    EXPECT_EQ(finish(second).text, QStringLiteral("answer: again"));
    EXPECT_EQ(client.workerProcessID(), worker);
    const QList<qint64> servers = serverProcesses();
    // Two completions but one start event: the second was answered by the server already running.
    ASSERT_EQ(servers.size(), 1);

    client.shutdown();
    // The client forgets the worker at once, while the processes may need a moment to exit, hence
    // the waits below.
    EXPECT_EQ(client.workerProcessID(), 0);
    EXPECT_TRUE(waitUntilGone(worker));
    EXPECT_TRUE(waitUntilGone(servers[0]));
}

TEST_F(RealWorkerTest, TheIdleWaitStopsTheWorkerAndItsServer)
{
    LocalAIWorkerClientOptions options = realOptions();
    options.idleShutdownDelay = std::chrono::milliseconds(300);
    LocalAIWorkerClient client(options);
    auto completion = startCompletion(client, QStringLiteral("hello"));
    finish(completion);
    // Read straight after the answer, before the 300 ms of idle time can pass and turn this number
    // into 0.
    const qint64 worker = client.workerProcessID();
    const QList<qint64> servers = serverProcesses();
    ASSERT_EQ(servers.size(), 1);
    EXPECT_TRUE(waitUntilGone(worker));
    EXPECT_TRUE(waitUntilGone(servers[0]));
    // The process can be gone before the client has handled its exit, so this too is awaited.
    EXPECT_TRUE(spinUntil([&] { return client.workerProcessID() == 0; }));
}

TEST_F(RealWorkerTest, ACancelledCompletionEndsAndTheNextOneRunsOnTheSameWorker)
{
    LocalAIWorkerClient client(realOptions());
    const CancellationToken token;
    auto held = startCompletion(client, QStringLiteral("fake:hold"), token);
    // Waiting until the request has reached the server makes sure that the cancel hits a chat in
    // progress and not the start of the worker.
    ASSERT_TRUE(spinUntil([&] { return sawChatRequest(); }));
    const qint64 worker = client.workerProcessID();
    token.cancel();
    // The worker ends a chat in progress with its failure, which reaches the caller unchanged.
    EXPECT_EQ(failureOf(held), QStringLiteral("Local AI could not finish."));
    auto next = startCompletion(client, QStringLiteral("after"));
    EXPECT_EQ(finish(next).text, QStringLiteral("answer: after"));
    EXPECT_EQ(client.workerProcessID(), worker);
    // The cancel stopped the model server, so the next completion started another one.
    EXPECT_EQ(serverProcesses().size(), 2);
}

TEST_F(RealWorkerTest, AWorkerThatDiesMidRequestEndsTheCompletionAndIsReplaced)
{
    LocalAIWorkerClient client(realOptions());
    auto held = startCompletion(client, QStringLiteral("fake:hold"));
    ASSERT_TRUE(spinUntil([&] { return sawChatRequest(); }));
    const qint64 worker = client.workerProcessID();
    ::kill(static_cast<pid_t>(worker), SIGKILL);
    // A dead worker gives a different message from a cancelled chat, so callers can tell the two
    // apart.
    EXPECT_EQ(failureOf(held), QStringLiteral("Local AI stopped unexpectedly."));
    ASSERT_TRUE(waitUntilGone(worker));
    auto next = startCompletion(client, QStringLiteral("after"));
    EXPECT_EQ(finish(next).text, QStringLiteral("answer: after"));
    // The client must have dropped the dead process by itself: the same client object gets its
    // next answer from a new worker.
    EXPECT_NE(client.workerProcessID(), worker);
}

} // namespace
} // namespace zavovoz::testing
