// The worker client against the fake worker program: start on demand, reuse, the order of
// completions, cancellation, replies it must skip or refuse, a worker that dies, the stops
// (explicit, idle, memory pressure, model switch) and the reports to the load monitor.

#include "LocalAIClientFixture.h"
#include "WorkerHarness.h"

#include "AI/LocalAIError.h"
#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/LocalModelManifest.h"
#include "TestSupport/AddressSanitized.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <atomic>
#include <csignal>

namespace zavovoz::testing {
namespace {

using State = LocalAIModelLoadState;

// The id of the catalogue's default entry, which is what a client serves while no active model is
// stored; most tests below rely on that.
const QString e2b = QStringLiteral("gemma-4-e2b-it-litert-lm");
const QString e4b = QStringLiteral("gemma-4-e4b-it-litert-lm");

class WorkerClientTest : public LocalAIFixture {
protected:
    // The idle wait of an hour keeps the idle stop out of tests that are about something else; the
    // idle test shortens it.
    LocalAIWorkerClientOptions fakeOptions() const
    {
        LocalAIWorkerClientOptions options;
        options.workerExecutable = fakeWorkerProgram();
        options.idleShutdownDelay = std::chrono::hours(1);
        return options;
    }

    // Waits for the answer while events are processed, and rethrows a failure. Tests that must act
    // during a request use startCompletion directly.
    LocalAIResponse complete(LocalAIWorkerClient& client, const QString& prompt, const CancellationToken& token = {})
    {
        auto completion = startCompletion(client, prompt, token);
        return finish(completion);
    }

    // Covers every worker of the test, since they all write to one log; after a restart the
    // commands of the earlier worker are still counted.
    QList<QJsonObject> commandsOfType(const QString& type) const
    {
        QList<QJsonObject> chosen;
        for (const QJsonObject& command : workerCommands()) {
            if (command.value(QStringLiteral("type")).toString() == type)
                chosen.append(command);
        }
        return chosen;
    }
};

// Follows one client from no process, through a first answer that has to load the model, to a
// second answer from the same process. The different reports tell the two apart: loading before
// the first, busy before the second.
TEST_F(WorkerClientTest, StartsOnDemandReusesTheWorkerAndReportsItsResidency)
{
    LocalAIWorkerClient client(fakeOptions());
    // Zero stands for no process; constructing the client starts nothing.
    EXPECT_EQ(client.workerProcessID(), 0);
    EXPECT_TRUE(workerEvents(QStringLiteral("start")).isEmpty());

    const LocalAIResponse first = complete(client, QStringLiteral("one"));
    EXPECT_EQ(first.text, QStringLiteral("echo: one"));
    EXPECT_EQ(first.runtime, LocalAIRuntime::liteRTLM);
    EXPECT_EQ(first.modelID, QStringLiteral("litert-community/gemma-4-E2B-it-litert-lm"));
    EXPECT_EQ(first.elapsedMilliseconds, 1);
    const qint64 pid = client.workerProcessID();
    EXPECT_NE(pid, 0);
    drainReports();
    EXPECT_EQ(reports, (QList<State> { State::loading(e2b), State::loaded(e2b) }));

    // Forgets the loading and loaded of the first request, so the comparison below holds the
    // second request alone.
    resetReports();
    EXPECT_EQ(complete(client, QStringLiteral("two")).text, QStringLiteral("echo: two"));
    drainReports();
    EXPECT_EQ(reports, (QList<State> { State::busy(e2b), State::loaded(e2b) }));
    EXPECT_EQ(client.workerProcessID(), pid);
    EXPECT_EQ(workerEvents(QStringLiteral("start")).size(), 1);

    const QList<QJsonObject> commands = commandsOfType(QStringLiteral("complete"));
    ASSERT_EQ(commands.size(), 2);
    // Compares the whole object, so a field added to the command fails here too. The system prompt
    // and the 64 tokens come from startCompletion; the id is 1 because numbering starts there.
    EXPECT_EQ(commands[0],
        (QJsonObject { { QStringLiteral("id"), 1 }, { QStringLiteral("type"), QStringLiteral("complete") },
            { QStringLiteral("systemPrompt"), QStringLiteral("system") },
            { QStringLiteral("userPrompt"), QStringLiteral("one") }, { QStringLiteral("temperature"), 0 },
            { QStringLiteral("maxOutputTokens"), 64 }, { QStringLiteral("responseFormat"), QStringLiteral("text") } }));
    EXPECT_EQ(commands[1].value(QStringLiteral("id")).toInteger(), 2);
}

// Checks the command line twice: as a started worker received it, and as workerArguments builds it
// for an altered entry without starting a process.
TEST_F(WorkerClientTest, TheWorkerGetsTheEntrysCommandLineWithTheResourcesItFinds)
{
    useResources(
        { QStringLiteral("LocalAIRuntime/litert-lm.sh"), QStringLiteral("LocalAIRuntime/LlamaCpp/llama-server") },
        { QStringLiteral("LocalAIRuntime/llama-server") });
    LocalAIWorkerClient client(fakeOptions());
    complete(client, QStringLiteral("hello"));
    const QString data = path(QStringLiteral("data"));
    const QString resources = path(QStringLiteral("resources"));
    // The list is compared as a whole, so the order of the options counts as well as their values.
    // The script is passed on although it lacks the execute bit, whereas the server needs it.
    const QStringList expected { QStringLiteral("--runtime"), QStringLiteral("liteRTLM"),
        QStringLiteral("--model-path"),
        data + QStringLiteral("/Models/gemma-4-e2b-it-litert-lm/gemma-4-E2B-it.litertlm"),
        QStringLiteral("--public-model-id"), QStringLiteral("litert-community/gemma-4-E2B-it-litert-lm"),
        QStringLiteral("--server-model-id"), QStringLiteral("zavovoz/gemma-4-e2b-it-litert-lm"),
        QStringLiteral("--max-context-tokens"), QStringLiteral("8192"), QStringLiteral("--runtime-home"),
        data + QStringLiteral("/LocalAI/RuntimeHome"), QStringLiteral("--runtime-script"),
        resources + QStringLiteral("/LocalAIRuntime/litert-lm.sh"), QStringLiteral("--llama-server-path"),
        // The one in LlamaCpp may not be executed, so the next candidate serves.
        resources + QStringLiteral("/LocalAIRuntime/llama-server") };
    const QList<QJsonObject> starts = workerEvents(QStringLiteral("start"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].value(QStringLiteral("argv")).toVariant().toStringList(), expected);

    // A copy of the default entry with another id and no repository: the public id then falls back
    // to the entry's own id.
    LocalModelManifest entry = LocalModelManifest::defaultEntry();
    entry.id = QStringLiteral("lfm2-1-2b-instruct-gguf-q4-k-m");
    entry.repo.clear();
    const QStringList arguments = LocalAIWorkerClient::workerArguments(entry);
    // Skips the four strings of --runtime and --model-path with their values and takes the next
    // two pairs.
    EXPECT_EQ(arguments.mid(4, 4),
        (QStringList { QStringLiteral("--public-model-id"), entry.id, QStringLiteral("--server-model-id"),
            QStringLiteral("zavovoz-lfm2-1-2b-instruct-gguf-q4-k-m") }));
}

// Holds the first request open with a file the fake worker waits for, which lets the test look at
// the log while two more callers are queued.
TEST_F(WorkerClientTest, CompletionsThatArriveWhileOneRunsWaitTheirTurn)
{
    LocalAIWorkerClient client(fakeOptions());
    const QString gate = path(QStringLiteral("gate"));
    auto first = startCompletion(client, QStringLiteral("fake:wait-file:") + gate);
    // The first request must be with the worker before the others start; otherwise one of them
    // could overtake it and the gate would hold up the wrong one.
    ASSERT_TRUE(spinUntil([&] { return commandsOfType(QStringLiteral("complete")).size() == 1; }));
    auto second = startCompletion(client, QStringLiteral("second"));
    auto third = startCompletion(client, QStringLiteral("third"));
    // Nothing of the others reaches the worker while the first is in flight.
    EXPECT_EQ(commandsOfType(QStringLiteral("complete")).size(), 1);
    // Opening for writing creates the file, which is all the worker waits for; the temporary
    // closes it at once.
    QFile(gate).open(QIODevice::WriteOnly);
    EXPECT_EQ(finish(first).text, QStringLiteral("echo: waited"));
    const QString secondText = finish(second).text;
    const QString thirdText = finish(third).text;
    // The second and third callers run on threads of their own and may join the queue in either
    // order, so the answers are compared as a set.
    EXPECT_EQ(QSet<QString>({ secondText, thirdText }),
        QSet<QString>({ QStringLiteral("echo: second"), QStringLiteral("echo: third") }));
    const QList<QJsonObject> commands = commandsOfType(QStringLiteral("complete"));
    ASSERT_EQ(commands.size(), 3);
    // Ids follow the order in which commands are sent, whichever caller gets its turn first.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(commands[index].value(QStringLiteral("id")).toInteger(), index + 1);
    EXPECT_EQ(workerEvents(QStringLiteral("start")).size(), 1);
}

// Goes through cancellation at three moments: while the worker is answering, before the call is
// made, and while waiting behind another request. Only the first of them sends the worker
// anything.
TEST_F(WorkerClientTest, CancellingSendsACancelOfTheRequestAndKeepsTheLoadedWorker)
{
    LocalAIWorkerClient client(fakeOptions());
    // Loads the model beforehand, so the reports below show busy instead of loading, and the held
    // request gets id 2.
    complete(client, QStringLiteral("warm"));
    const qint64 pid = client.workerProcessID();
    resetReports();

    // Copies of a token share one state, so cancelling this one reaches the copy held by the
    // completion's thread.
    const CancellationToken token;
    auto held = startCompletion(client, QStringLiteral("fake:hold"), token);
    // The request has to be with the worker before the cancel, or no cancel command would be sent
    // for it.
    ASSERT_TRUE(spinUntil([&] { return commandsOfType(QStringLiteral("complete")).size() == 2; }));
    token.cancel();
    EXPECT_THROW(finish(held), GenerationCancelled);
    // The command names the request it ends, id 2, and appears once.
    EXPECT_EQ(commandsOfType(QStringLiteral("cancel")),
        (QList<QJsonObject> { { { QStringLiteral("id"), 2 }, { QStringLiteral("type"), QStringLiteral("cancel") } } }));
    drainReports();
    // The model stayed in memory: the failure goes to the caller only.
    EXPECT_EQ(reports, (QList<State> { State::busy(e2b), State::loaded(e2b) }));
    EXPECT_EQ(client.workerProcessID(), pid);

    // An already cancelled caller never reaches the worker; a waiting one leaves the queue.
    EXPECT_THROW(complete(client, QStringLiteral("late"), token), GenerationCancelled);
    const CancellationToken second;
    auto blocking = startCompletion(client, QStringLiteral("fake:hold"));
    // Three commands are the warm-up, the cancelled one and this one; the "late" call left no
    // trace in the log.
    ASSERT_TRUE(spinUntil([&] { return commandsOfType(QStringLiteral("complete")).size() == 3; }));
    auto waiting = startCompletion(client, QStringLiteral("queued"), second);
    // The waiting thread may or may not have joined the queue by now; in both cases it ends as
    // cancelled and the count stays at three.
    second.cancel();
    EXPECT_THROW(finish(waiting), GenerationCancelled);
    EXPECT_EQ(commandsOfType(QStringLiteral("complete")).size(), 3);
    // Stopping the client is what ends the held request. Without it the future would keep waiting
    // for an answer that does not come.
    client.shutdown();
    EXPECT_EQ(failureOf(blocking), QStringLiteral("Local AI stopped unexpectedly."));
}

// Tells apart output that is passed over, after which the answer still arrives, and replies that
// end the request with a failure text.
TEST_F(WorkerClientTest, RepliesBreakingTheFormatAreSkippedOrRefused)
{
    LocalAIWorkerClient client(fakeOptions());
    EXPECT_EQ(complete(client, QStringLiteral("fake:noise")).text, QStringLiteral("echo: noise"));
    // An error reply without a text of its own gets the general sentence, one with a text passes
    // it on word for word, and a result lacking its elapsed time counts as unreadable.
    const struct {
        const char* prompt;
        const char* failure;
    } cases[] = {
        { "fake:no-elapsed", "Local AI returned a result the app could not read." },
        { "fake:error", "Local AI could not finish." },
        { "fake:error:The model file is damaged.", "The model file is damaged." },
    };
    for (const auto& row : cases) {
        auto completion = startCompletion(client, QString::fromLatin1(row.prompt));
        EXPECT_EQ(failureOf(completion), QString::fromLatin1(row.failure)) << row.prompt;
    }
    // Failed requests leave the worker in place.
    EXPECT_EQ(workerEvents(QStringLiteral("start")).size(), 1);
}

// The memory this process holds now and the most it has held since the mark was reset, in bytes.
struct ResidentMemory {
    // Minus one means not read: both stay so when the status file cannot be opened, and either
    // does when its line is missing.
    qint64 now = -1;
    qint64 peak = -1;
};

// Reads Linux's status file of this process, where VmRSS is the current resident size and VmHWM
// its peak.
ResidentMemory residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    ResidentMemory memory;
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Both labels are six characters long, so one cut serves both: "VmRSS:    1234 kB" leaves
        // "1234 kB", and the part before the space is 1234. Other lines give a meaningless number
        // that is not used.
        const qint64 kibibytes = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        if (line.startsWith("VmRSS:"))
            memory.now = kibibytes * 1024;
        else if (line.startsWith("VmHWM:"))
            memory.peak = kibibytes * 1024;
    }
    return memory;
}

// Measures the growth of the whole process while the worker sends an overlong line. A client that
// gathered the line before refusing it would show in the peak, even if it had freed the memory
// since.
TEST_F(WorkerClientTest, ALinePastTheLimitIsRefusedWithoutBeingHeld)
{
    LocalAIWorkerClient client(fakeOptions());
    // Starts the worker first, so the memory that takes is already in the starting figure.
    complete(client, QStringLiteral("warm"));
    QFile peakMark(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(peakMark.open(QIODevice::WriteOnly));
    // On Linux, writing 5 to clear_refs resets the peak resident size to the current one. Without
    // it an earlier, higher peak of the process would be measured instead.
    ASSERT_EQ(peakMark.write("5"), 1);
    peakMark.close();
    const ResidentMemory before = residentMemory();

    auto completion = startCompletion(client, QStringLiteral("fake:long-line"));
    EXPECT_EQ(failureOf(completion), QStringLiteral("Local AI returned a result the app could not read."));
    // The highest point since the reset less the size at the start, so memory taken and given back
    // in between still counts.
    const qint64 held = residentMemory().peak - before.now;
    // Under the address sanitizer freed reads stay resident in its quarantine, so the
    // process's peak says nothing of what the client holds.
    if (!addressSanitized) {
        // 48 shifted left by 20 is 48 * 1048576 = 50331648 bytes; the shift back by 20 turns the
        // difference into MiB for the message.
        EXPECT_LT(held, qint64(48) << 20) << "the client held " << (held >> 20) << " MiB";
    }
    // The worker is kept, and what it writes next is read.
    EXPECT_EQ(complete(client, QStringLiteral("after")).text, QStringLiteral("echo: after"));
    EXPECT_EQ(workerEvents(QStringLiteral("start")).size(), 1);
}

// The request in flight fails when its process dies and is not repeated; the next call starts a
// new process without any step by the caller.
TEST_F(WorkerClientTest, AWorkerThatDiesMidRequestIsReplacedByTheNextCompletion)
{
    LocalAIWorkerClient client(fakeOptions());
    complete(client, QStringLiteral("warm"));
    // Kept to recognise the replacement by its different process id, since the client forgets the
    // old one.
    const qint64 first = client.workerProcessID();
    auto dying = startCompletion(client, QStringLiteral("fake:die"));
    EXPECT_EQ(failureOf(dying), QStringLiteral("Local AI stopped unexpectedly."));
    // Makes sure the old process has really ended before the reports of its end are awaited.
    ASSERT_TRUE(waitUntilGone(first));
    // The failure and the exit notice come in either order.
    const State failed = State::failed(e2b, QStringLiteral("Local AI stopped unexpectedly."));
    // Both reports must have come before the next completion starts, or a late one would fall
    // among those of the new worker.
    EXPECT_TRUE(spinUntil([&] { return reports.contains(failed) && reports.contains(State::unloaded()); }));

    EXPECT_EQ(complete(client, QStringLiteral("again")).text, QStringLiteral("echo: again"));
    EXPECT_NE(client.workerProcessID(), first);
    EXPECT_EQ(workerEvents(QStringLiteral("start")).size(), 2);
    // Request ids go on across workers.
    EXPECT_EQ(commandsOfType(QStringLiteral("complete")).last().value(QStringLiteral("id")).toInteger(), 3);
}

// Runs the stop once with a worker that obeys and once with one that does not. Both rounds share
// one log, so the expected counts add up: one shutdown command after the first round, two after
// the second.
TEST_F(WorkerClientTest, ShutdownAsksTheWorkerToEndAndTerminatesOneThatStays)
{
    for (const bool stays : { false, true }) {
        SCOPED_TRACE(stays ? "worker ignores shutdown" : "worker obeys");
        // Must be set before the completion below, because a process gets its environment when it
        // is started.
        if (stays)
            qputenv("FAKE_WORKER_IGNORE_SHUTDOWN", "1");
        else
            qunsetenv("FAKE_WORKER_IGNORE_SHUTDOWN");
        LocalAIWorkerClient client(fakeOptions());
        complete(client, QStringLiteral("hello"));
        const qint64 pid = client.workerProcessID();
        // Drops the reports of loading, so that the comparison below holds nothing but the stop.
        resetReports();
        client.shutdown();
        // Read straight after shutdown returns, without processing events: by then the client has
        // already let go of the process.
        EXPECT_EQ(client.workerProcessID(), 0);
        EXPECT_EQ(client.lifecycleState(), WorkerLifecycleState::notRunning);
        EXPECT_TRUE(waitUntilGone(pid));
        EXPECT_EQ(commandsOfType(QStringLiteral("shutdown")).size(), stays ? 2 : 1);
        // Only the worker that stayed through the waits is sent the termination signal.
        EXPECT_EQ(workerEvents(QStringLiteral("term")).size(), stays ? 1 : 0);
        drainReports();
        EXPECT_EQ(reports, (QList<State> { State::unloading(e2b), State::unloaded() }));
    }
    // With nothing running it still reports the reset.
    LocalAIWorkerClient idle(fakeOptions());
    resetReports();
    idle.shutdown();
    drainReports();
    EXPECT_EQ(reports, (QList<State> { State::unloaded() }));
}

TEST_F(WorkerClientTest, TheWorkerStopsAfterTheIdleWait)
{
    LocalAIWorkerClientOptions options = fakeOptions();
    // Short enough to pass during the test, in place of the hour that fakeOptions sets.
    options.idleShutdownDelay = std::chrono::milliseconds(200);
    LocalAIWorkerClient client(options);
    complete(client, QStringLiteral("hello"));
    const qint64 pid = client.workerProcessID();
    // A fatal check: the id is read right after the answer, and with 0 the wait for the process to
    // end would prove nothing.
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(waitUntilGone(pid));
    // The process can be gone before the client has noticed and reported it, so the last report is
    // awaited.
    EXPECT_TRUE(spinUntil([&] { return !reports.isEmpty() && reports.last() == State::unloaded(); }));
    EXPECT_TRUE(reports.contains(State::unloading(e2b)));
    EXPECT_EQ(client.workerProcessID(), 0);
}

// Feeds the client made-up pressure levels. Pressure during an answer leaves the worker alone and
// is not acted on afterwards; a new rise with nothing running stops it.
TEST_F(WorkerClientTest, MemoryPressureStopsAnIdleWorkerButNotOneAnswering)
{
    // Shared with the source by value, so both stay valid for as long as the client keeps the
    // source. They are atomic, so the level can be changed while polling goes on.
    auto level = std::make_shared<std::atomic<MemoryPressureLevel>>(MemoryPressureLevel::normal);
    auto polls = std::make_shared<std::atomic<int>>(0);
    LocalAIWorkerClientOptions options = fakeOptions();
    options.memoryPressureSource = [level, polls] {
        ++*polls;
        return level->load();
    };
    options.memoryPressureInterval = std::chrono::milliseconds(20);
    LocalAIWorkerClient client(options);
    // Counts polls from the moment of the call. The level is set before it, so the polls counted
    // here have read the new level.
    const auto waitForPolls = [&](int count) {
        const int start = polls->load();
        return spinUntil([&] { return polls->load() >= start + count; });
    };

    const QString gate = path(QStringLiteral("gate"));
    auto answering = startCompletion(client, QStringLiteral("fake:wait-file:") + gate);
    ASSERT_TRUE(spinUntil([&] { return commandsOfType(QStringLiteral("complete")).size() == 1; }));
    const qint64 pid = client.workerProcessID();
    *level = MemoryPressureLevel::critical;
    // Gives the client several chances to stop the worker wrongly before the test checks that it
    // has not.
    ASSERT_TRUE(waitForPolls(3));
    EXPECT_EQ(client.workerProcessID(), pid);
    EXPECT_TRUE(commandsOfType(QStringLiteral("shutdown")).isEmpty());
    QFile(gate).open(QIODevice::WriteOnly);
    EXPECT_EQ(finish(answering).text, QStringLiteral("echo: waited"));
    // The level is still critical here, yet the end of the answer does not bring the stop with it.
    EXPECT_EQ(client.workerProcessID(), pid);

    *level = MemoryPressureLevel::normal;
    // Two readings of normal lie between the critical phase and the warning, so what follows is a
    // response to the warning itself.
    ASSERT_TRUE(waitForPolls(2));
    EXPECT_EQ(client.workerProcessID(), pid);
    *level = MemoryPressureLevel::warning;
    EXPECT_TRUE(waitUntilGone(pid));
    // The end of the process and the client's notice of it are separate events, so the second
    // needs its own wait.
    EXPECT_TRUE(spinUntil([&] { return client.workerProcessID() == 0; }));
    // The log covers the whole test, so a single command also shows that the critical phase sent
    // none.
    EXPECT_EQ(commandsOfType(QStringLiteral("shutdown")).size(), 1);
}

TEST_F(WorkerClientTest, AnotherActiveModelStopsTheOldWorkerAndALateNoticeOfItChangesNothing)
{
    // The first worker neither leaves on shutdown nor on the termination signal, so its end
    // (the test kills it) is noticed only after the second worker has started.
    qputenv("FAKE_WORKER_IGNORE_SHUTDOWN", "1");
    // Both switches are needed: a worker that ignored only the shutdown command would still end on
    // the signal.
    qputenv("FAKE_WORKER_IGNORE_TERM", "1");
    LocalAIWorkerClient client(fakeOptions());
    complete(client, QStringLiteral("first"));
    const qint64 old = client.workerProcessID();
    // The running worker keeps the environment it was started with; unsetting the switches now
    // affects the second worker alone.
    qunsetenv("FAKE_WORKER_IGNORE_SHUTDOWN");
    qunsetenv("FAKE_WORKER_IGNORE_TERM");

    // Storing the id does nothing to the running worker; the client takes it up at the next
    // completion.
    setActiveModel(e4b);
    resetReports();
    const LocalAIResponse answer = complete(client, QStringLiteral("second"));
    EXPECT_EQ(answer.modelID, QStringLiteral("litert-community/gemma-4-E4B-it-litert-lm"));
    const qint64 current = client.workerProcessID();
    EXPECT_NE(current, old);
    drainReports();
    // The new model is announced as loading before the old one is unloaded, so a reader of the
    // reports must not take the unloaded in the middle for the final state.
    EXPECT_EQ(
        reports, (QList<State> { State::loading(e4b), State::unloading(e2b), State::unloaded(), State::loaded(e4b) }));
    const QList<QJsonObject> starts = workerEvents(QStringLiteral("start"));
    ASSERT_EQ(starts.size(), 2);
    EXPECT_TRUE(starts[1]
                    .value(QStringLiteral("argv"))
                    .toVariant()
                    .toStringList()
                    .contains(QStringLiteral("zavovoz/gemma-4-e4b-it-litert-lm")));

    ::kill(static_cast<pid_t>(old), SIGKILL);
    // SIGKILL cannot be ignored, so this ends the old worker despite its switches, while the
    // second one is in use.
    ASSERT_TRUE(waitUntilGone(old));
    resetReports();
    EXPECT_EQ(complete(client, QStringLiteral("third")).text, QStringLiteral("echo: third"));
    // The exit of the old process must not be taken for that of the current one: the id stays, no
    // third worker starts, and no unloaded appears in the reports below.
    EXPECT_EQ(client.workerProcessID(), current);
    EXPECT_EQ(workerEvents(QStringLiteral("start")).size(), 2);
    drainReports();
    EXPECT_EQ(reports, (QList<State> { State::busy(e4b), State::loaded(e4b) }));
}

// The failure reaches the caller as an error and the monitor as a failed state with the same text;
// no unloaded follows it.
TEST_F(WorkerClientTest, AMissingWorkerProgramFailsToStart)
{
    LocalAIWorkerClientOptions options = fakeOptions();
    options.workerExecutable = path(QStringLiteral("no-such-worker"));
    LocalAIWorkerClient client(options);
    auto completion = startCompletion(client, QStringLiteral("hello"));
    EXPECT_EQ(failureOf(completion), QStringLiteral("Local AI could not start."));
    drainReports();
    EXPECT_EQ(reports,
        (QList<State> { State::loading(e2b), State::failed(e2b, QStringLiteral("Local AI could not start.")) }));
}

TEST(MemoryPressure, ReadsTheSystemsPressureAndAvailableMemory)
{
    // Samples in the form of Linux's pressure files. They lie well inside each level and leave the
    // exact limits open: ten-second averages of 12.50 and 2.00 are a warning, 40.00 and 15.00 are
    // critical.
    const struct {
        const char* text;
        MemoryPressureLevel level;
    } pressure[] = {
        { "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
            MemoryPressureLevel::normal },
        { "some avg10=12.50 avg60=1.00 avg300=0.00 total=9\nfull avg10=2.00 avg60=0.00 avg300=0.00 total=1\n",
            MemoryPressureLevel::warning },
        { "some avg10=40.00 avg60=1.00 avg300=0.00 total=9\nfull avg10=15.00 avg60=0.00 avg300=0.00 total=1\n",
            MemoryPressureLevel::critical },
    };
    for (const auto& row : pressure)
        EXPECT_EQ(MemoryPressureMonitor::levelOfPressureText(row.text), row.level) << row.text;
    // What counts is available memory against the total: 8000000 of 16000000 kB is 50 percent,
    // 1200000 is 7.5 and 400000 is 2.5. The tiny MemFree in the first row changes nothing, and a
    // text without MemAvailable reads as normal.
    const struct {
        const char* text;
        MemoryPressureLevel level;
    } memory[] = {
        { "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n", MemoryPressureLevel::normal },
        { "MemTotal:       16000000 kB\nMemAvailable:    1200000 kB\n", MemoryPressureLevel::warning },
        { "MemTotal:       16000000 kB\nMemAvailable:     400000 kB\n", MemoryPressureLevel::critical },
        { "MemTotal:       16000000 kB\n", MemoryPressureLevel::normal },
    };
    for (const auto& row : memory)
        EXPECT_EQ(MemoryPressureMonitor::levelOfMemoryInfo(row.text), row.level) << row.text;
}

// States are equal only if kind, model and message agree. The monitor does not use that to drop
// repeats: setting an equal state again is announced again.
TEST(LoadMonitor, AnnouncesEveryAssignmentAndComparesPayloads)
{
    EXPECT_EQ(State::unloading(std::nullopt), State::unloading(std::nullopt));
    EXPECT_NE(State::unloading(std::nullopt), State::unloading(e2b));
    EXPECT_NE(State::failed(e2b, QStringLiteral("a")), State::failed(e2b, QStringLiteral("b")));
    EXPECT_NE(State::loaded(e2b), State::busy(e2b));
    LocalAIModelLoadMonitor& monitor = LocalAIModelLoadMonitor::shared();
    int announced = 0;
    // The counter is a local captured by reference and the monitor outlives this test, so the
    // connection has to be cut before the function ends.
    const QMetaObject::Connection counting
        = QObject::connect(&monitor, &LocalAIModelLoadMonitor::stateChanged, [&] { ++announced; });
    monitor.setState(State::loaded(e2b));
    monitor.setState(State::loaded(e2b));
    QObject::disconnect(counting);
    // No events are processed in between, so both announcements were made directly inside
    // setState.
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(monitor.state(), State::loaded(e2b));
}

} // namespace
} // namespace zavovoz::testing
