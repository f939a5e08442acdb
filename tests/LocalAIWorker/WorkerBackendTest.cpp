// The worker against the fake model server: how each backend launches its server, waits for
// it, asks it, reads its answers and failures, and stops it.

#include "WorkerHarness.h"

#include "TestSupport/AddressSanitized.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>
#include <memory>

using namespace zavovoz::testing;

namespace {

QJsonObject parsed(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

QByteArray completeLine(qint64 id, const QString& userPrompt, const QJsonObject& extra = {})
{
    QJsonObject command { { "id", id }, { "type", "complete" }, { "systemPrompt", "Be brief." },
        { "userPrompt", userPrompt } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        command.insert(it.key(), it.value());
    return QJsonDocument(command).toJson(QJsonDocument::Compact);
}

QJsonObject errorReply(qint64 id, const char* message)
{
    return { { "id", id }, { "type", "error" }, { "message", message } };
}

bool isChat(const QJsonObject& event) { return event.value("event") == "request" && event.value("method") == "POST"; }

QList<QJsonObject> requests(const WorkerSetup& folder, const QString& method)
{
    QList<QJsonObject> chosen;
    for (const QJsonObject& event : folder.events("request")) {
        if (event.value("method").toString() == method)
            chosen.append(event);
    }
    return chosen;
}

QStringList argv(const QJsonObject& startEvent)
{
    QStringList arguments;
    for (const QJsonValue& value : startEvent.value("argv").toArray())
        arguments.append(value.toString());
    return arguments;
}

qint64 pidOf(const std::optional<QJsonObject>& event) { return event ? event->value("pid").toInteger() : 0; }

// The most memory the process has held so far, in bytes.
qint64 peakMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

enum class Backend { liteRT, llamaCpp };

struct BackendCase {
    Backend backend;
    const char* name;
    const char* runtime;
    const char* readinessPath;
    const char* chatPath;
};

const BackendCase liteRTCase { Backend::liteRT, "LiteRT", "liteRTLM", "/", "/v1/responses" };
const BackendCase llamaCase { Backend::llamaCpp, "LlamaCpp", "llamaCppServer", "/health", "/v1/chat/completions" };

void PrintTo(const BackendCase& backendCase, std::ostream* stream) { *stream << backendCase.name; }

class EachBackend : public ::testing::TestWithParam<BackendCase> {
protected:
    QStringList arguments(const QStringList& extra = {}) const
    {
        return GetParam().backend == Backend::liteRT ? setup().liteRTArguments(extra) : setup().llamaArguments(extra);
    }
    // A valid reply body of this backend's shape around `json`'s value.
    QByteArray answerBody(const QByteArray& value) const
    {
        return GetParam().backend == Backend::liteRT ? R"({"output":[{"content":[{"text":)" + value + "}]}]}"
                                                     : R"({"choices":[{"message":{"content":)" + value + "}}]}";
    }
    QJsonObject result(qint64 id, const QString& text) const
    {
        return { { "id", id }, { "type", "result" }, { "text", text }, { "runtime", GetParam().runtime },
            { "modelID", GetParam().backend == Backend::liteRT ? "public/gemma" : "public/lfm" } };
    }
    // The reply without its elapsed time, which must be a whole number of milliseconds.
    static QJsonObject withoutElapsed(QJsonObject reply)
    {
        if (reply.value("type") == "result") {
            const QJsonValue elapsed = reply.take("elapsedMilliseconds");
            EXPECT_TRUE(elapsed.isDouble() && elapsed.toInteger(-1) >= 0) << "elapsed: " << elapsed.toDouble();
        }
        return reply;
    }

    WorkerSetup& setup() { return *m_setup; }
    const WorkerSetup& setup() const { return *m_setup; }
    std::unique_ptr<WorkerSetup> m_setup = std::make_unique<WorkerSetup>();
};

TEST_P(EachBackend, CompletionStartsOneServerOnLoopbackAndLaterCompletionsReuseIt)
{
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "hello"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(1, "answer: hello"));
    const QList<QJsonObject> starts = setup().events("start");
    ASSERT_EQ(starts.size(), 1);
    const QStringList launched = argv(starts[0]);
    const qsizetype portIndex = launched.indexOf("--port");
    ASSERT_GE(portIndex, 0);
    const int port = launched.value(portIndex + 1).toInt();
    EXPECT_GT(port, 0);
    EXPECT_EQ(launched.value(launched.indexOf("--host") + 1), "127.0.0.1");
    EXPECT_EQ(requests(setup(), "GET").value(0).value("path"), GetParam().readinessPath);
    const QList<QJsonObject> chats = requests(setup(), "POST");
    ASSERT_EQ(chats.size(), 1);
    EXPECT_EQ(chats[0].value("path"), GetParam().chatPath);
    EXPECT_EQ(chats[0].value("contentType"), "application/json");

    const qsizetype readinessRequests = requests(setup(), "GET").size();
    worker.send(completeLine(2, "again"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(2, "answer: again"));
    EXPECT_EQ(setup().events("start").size(), 1);
    EXPECT_EQ(requests(setup(), "GET").size(), readinessRequests);
    ASSERT_EQ(requests(setup(), "POST").size(), 2);
    EXPECT_EQ(requests(setup(), "POST")[1].value("port").toInt(), port);

    worker.closeInput();
    ASSERT_TRUE(worker.waitForExit());
    EXPECT_TRUE(worker.exitedNormallyWith(0));
    EXPECT_TRUE(waitUntilGone(pidOf(starts[0])));
}

// The fake's answer to one chat, chosen by the user prompt, and the worker's reply to it.
struct ChatFailure {
    QString prompt;
    const char* message;
};

TEST_P(EachBackend, EveryFailureAnswerOfTheServerBecomesItsMessageAndTheServerIsKept)
{
    const QList<ChatFailure> failures = {
        { "fake:500\n{\"error\":\"Model x not found\"}", "Local AI could not start." },
        { "fake:404\n{\"error\":\"Model gemma not found\"}", "Local AI model is not installed." },
        { "fake:400\n  model gemma not found \n", "model gemma not found" },
        { "fake:422\nModel is not there", "Model is not there" },
        { "fake:503\n \n\t", "Local AI could not finish. (503)" },
        { "fake:503", "Local AI could not finish. (503)" },
        { "fake:bad-utf8", "Local AI could not finish. (404)" },
        { "fake:raw\nnot json at all", "Local AI could not finish." },
        { "fake:raw\n[]", "Local AI returned a result the app could not read." },
        { "fake:raw\n{}", "Local AI returned a result the app could not read." },
        { "fake:raw\n{\"output\":[],\"choices\":[]}", "Local AI returned a result the app could not read." },
        { "fake:raw\n" + QString::fromUtf8(answerBody("42")), "Local AI returned a result the app could not read." },
        { "fake:raw\n" + QString::fromUtf8(answerBody("null")), "Local AI returned a result the app could not read." },
        { "fake:close", "Local AI could not finish." },
    };
    WorkerProcess worker(arguments(), setup().environment);
    qint64 id = 0;
    for (const ChatFailure& failure : failures) {
        SCOPED_TRACE(failure.prompt.toStdString());
        worker.send(completeLine(++id, failure.prompt));
        EXPECT_EQ(worker.nextReply(), errorReply(id, failure.message));
    }
    // Blank and padded answers are answers.
    worker.send(completeLine(++id, "fake:raw\n" + QString::fromUtf8(answerBody(R"(" \n\t ")"))));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(id, ""));
    worker.send(completeLine(++id, "fake:raw\n" + QString::fromUtf8(answerBody(R"("  two words\n")"))));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(id, "two words"));
    EXPECT_EQ(setup().events("start").size(), 1);
}

TEST_P(EachBackend, TheChatIsSentOnceWhenTheServerDropsTheConnection)
{
    // The server keeps connections open and drops a second request on one, as a server does
    // that closes an idle kept-alive connection while a request is on its way.
    setup().environment.insert("FAKE_MODEL_SERVER_KEEP_ALIVE", "1");
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "hello"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(1, "answer: hello"));
    EXPECT_EQ(requests(setup(), "POST").size(), 1);
    // A connection dropped under the chat itself ends the completion; nothing asks again.
    worker.send(completeLine(2, "fake:close"));
    EXPECT_EQ(worker.nextReply(), errorReply(2, "Local AI could not finish."));
    EXPECT_EQ(requests(setup(), "POST").size(), 2);
    // The dropped connection is no reason for the worker to write anything on its own.
    EXPECT_EQ(worker.standardError(), QByteArray());
}

TEST_P(EachBackend, AnAnswerPastTheSizeLimitIsRefusedWithoutBeingHeld)
{
    // The server's answer is 1 GiB, made as the connection takes it: with its length, and in
    // chunks with none, where nothing tells the worker the size before the bytes come. What
    // the network layer takes in before the worker reads is a race with the server, so each
    // worker is asked several times. It may hold the answer up to its limit of 16 MiB, and a
    // copy while that grows; never more.
    constexpr qint64 allowed = qint64(2 * 16) << 20;
    for (const char* framing : { "endless", "endless-chunked" }) {
        SCOPED_TRACE(framing);
        m_setup = std::make_unique<WorkerSetup>();
        WorkerProcess worker(arguments(), setup().environment);
        worker.send(completeLine(1, "hello"));
        EXPECT_EQ(withoutElapsed(worker.nextReply()), result(1, "answer: hello"));
        const qint64 before = peakMemory(worker.pid());
        EXPECT_GT(before, 0);
        constexpr qint64 refused = 6;
        for (qint64 id = 2; id < 2 + refused; ++id) {
            worker.send(completeLine(id, QStringLiteral("fake:") + QLatin1String(framing)));
            EXPECT_EQ(worker.nextReply(), errorReply(id, "Local AI returned a result the app could not read."));
        }
        const qint64 peak = peakMemory(worker.pid());
        // The sanitizer's quarantine keeps the refused reads resident.
        if (!addressSanitized) {
            EXPECT_LT(peak - before, allowed) << "the worker held " << ((peak - before) >> 20) << " MiB more";
        }
        // The server was not at fault for the worker: it is kept, and the next answer is read.
        worker.send(completeLine(2 + refused, "hello"));
        EXPECT_EQ(withoutElapsed(worker.nextReply()), result(2 + refused, "answer: hello"));
        EXPECT_EQ(setup().events("start").size(), 1);
    }
}

TEST_P(EachBackend, ServerThatExitedByItselfIsReplacedOnTheNextCompletion)
{
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "fake:exit-after"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(1, "last"));
    const qint64 first = pidOf(setup().waitForEventCount("start", 1));
    ASSERT_TRUE(waitUntilGone(first));
    worker.send(completeLine(2, "next"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(2, "answer: next"));
    const QList<QJsonObject> starts = setup().events("start");
    ASSERT_EQ(starts.size(), 2);
    EXPECT_NE(pidOf(starts[1]), first);
}

TEST_P(EachBackend, CancelOfTheRunningRequestStopsItsServerWhileOtherCommandsAreAnswered)
{
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "fake:hold"));
    ASSERT_TRUE(setup().waitForEvent(isChat));
    const qint64 server = pidOf(setup().waitForEventCount("start", 1));

    worker.send(completeLine(2, "second"));
    EXPECT_EQ(worker.nextReply(), errorReply(2, "Local AI is already running."));
    worker.send(R"({"id":7,"type":"cancel"})");
    EXPECT_TRUE(worker.repliesBeforePong(5).isEmpty());
    EXPECT_FALSE(processGone(server));

    // Stopping the server ends the exchange under way.
    worker.send(R"({"id":1,"type":"cancel"})");
    EXPECT_EQ(worker.nextReply(), errorReply(1, "Local AI could not finish."));
    EXPECT_TRUE(waitUntilGone(server));
    EXPECT_TRUE(worker.repliesBeforePong(6).isEmpty());

    worker.send(completeLine(3, "after"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(3, "answer: after"));
    EXPECT_EQ(setup().events("start").size(), 2);
}

TEST_P(EachBackend, CancelWhileTheServerStartsEndsTheRequestAsCancelled)
{
    setup().environment.insert("FAKE_MODEL_SERVER_NO_LISTEN", "1");
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "hello"));
    const qint64 server = pidOf(setup().waitForEventCount("start", 1));
    ASSERT_NE(server, 0);
    worker.send(R"({"id":1,"type":"cancel"})");
    EXPECT_EQ(worker.nextReply(), parsed(R"({"id":1,"type":"cancelled","message":"Local AI was cancelled."})"));
    EXPECT_TRUE(waitUntilGone(server));
    EXPECT_TRUE(worker.repliesBeforePong(2).isEmpty());
}

TEST_P(EachBackend, CancelWithoutIdWhileIdleStopsTheServerAndTheNextCompletionStartsAnother)
{
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "one"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(1, "answer: one"));
    const qint64 first = pidOf(setup().waitForEventCount("start", 1));
    worker.send(R"({"id":1,"type":"cancel"})");
    EXPECT_TRUE(worker.repliesBeforePong(10).isEmpty());
    EXPECT_FALSE(processGone(first));
    worker.send(R"({"type":"cancel"})");
    EXPECT_TRUE(worker.repliesBeforePong(11).isEmpty());
    EXPECT_TRUE(waitUntilGone(first));
    worker.send(completeLine(2, "two"));
    EXPECT_EQ(withoutElapsed(worker.nextReply()), result(2, "answer: two"));
    const QList<QJsonObject> starts = setup().events("start");
    ASSERT_EQ(starts.size(), 2);
    EXPECT_NE(pidOf(starts[1]), first);
}

TEST_P(EachBackend, ServerThatExitsBeforeItIsReadyCouldNotStartAndIsLaunchedAgainNextTime)
{
    setup().environment.insert("FAKE_MODEL_SERVER_EXIT_AT_START", "1");
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "hello"));
    EXPECT_EQ(worker.nextReply(), errorReply(1, "Local AI could not start."));
    worker.send(completeLine(2, "hello"));
    EXPECT_EQ(worker.nextReply(), errorReply(2, "Local AI could not start."));
    EXPECT_EQ(setup().events("start").size(), 2);
}

TEST_P(EachBackend, AnotherProgramAnsweringOnThePortIsNotTakenForTheServer)
{
    // Another process of a parallel run can take the free port the worker found before the
    // stand-in's other program listens on it; then nothing was tried, so try on a new port.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        m_setup = std::make_unique<WorkerSetup>();
        setup().environment.insert("FAKE_MODEL_SERVER_IMPOSTOR", "1");
        WorkerProcess worker(arguments(), setup().environment);
        worker.send(completeLine(1, "secret cells"));
        const QJsonObject reply = worker.nextReply();
        if (!setup().events("impostorCouldNotListen").isEmpty())
            continue;
        if (const std::optional<QJsonObject> impostor = setup().waitForEventCount("impostor", 1))
            ::kill(static_cast<pid_t>(pidOf(impostor)), SIGKILL);
        EXPECT_EQ(reply, errorReply(1, "Local AI could not start."));
        EXPECT_TRUE(requests(setup(), "POST").isEmpty()) << "the prompt went to another program";
        return;
    }
    FAIL() << "the other program could never listen on the port";
}

TEST_P(EachBackend, MissingModelOrIncompleteRequestLaunchesNothing)
{
    WorkerProcess worker(arguments({ "--model-path", setup().path("absent.bin") }), setup().environment);
    worker.send(completeLine(1, "hello"));
    EXPECT_EQ(worker.nextReply(), errorReply(1, "Local AI model is not installed."));
    worker.send(R"({"id":2,"type":"complete","systemPrompt":"s"})");
    EXPECT_EQ(worker.nextReply(), errorReply(2, "Local AI received a request it could not read."));
    worker.send(R"({"id":3,"type":"complete","userPrompt":"u"})");
    EXPECT_EQ(worker.nextReply(), errorReply(3, "Local AI received a request it could not read."));
    EXPECT_TRUE(setup().events().isEmpty());
}

// How the worker is ended while a chat is under way.
enum class Ending { shutdownCommand, endOfInput, terminationSignal };

TEST_P(EachBackend, EndingTheWorkerDuringACompletionStopsTheServerWithoutAReply)
{
    // A server that holds its answer back, and one that keeps sending it a byte at a time: the
    // worker heeds its end while it reads.
    for (const char* prompt : { "fake:hold", "fake:trickle" })
        for (const Ending ending : { Ending::shutdownCommand, Ending::endOfInput, Ending::terminationSignal }) {
            SCOPED_TRACE(std::string(prompt) + " " + std::to_string(static_cast<int>(ending)));
            m_setup = std::make_unique<WorkerSetup>();
            WorkerProcess worker(arguments(), setup().environment);
            worker.send(completeLine(1, prompt));
            ASSERT_TRUE(setup().waitForEvent(isChat));
            const qint64 server = pidOf(setup().waitForEventCount("start", 1));
            switch (ending) {
            case Ending::shutdownCommand:
                worker.send(R"({"type":"shutdown"})");
                break;
            case Ending::endOfInput:
                worker.closeInput();
                break;
            case Ending::terminationSignal:
                worker.process().terminate();
                break;
            }
            ASSERT_TRUE(worker.waitForExit());
            EXPECT_TRUE(worker.exitedNormallyWith(0));
            EXPECT_TRUE(worker.remainingOutput().isEmpty());
            EXPECT_TRUE(waitUntilGone(server));
        }
}

TEST_P(EachBackend, WorkerKilledOutrightLeavesNoServerRunning)
{
    WorkerProcess worker(arguments(), setup().environment);
    worker.send(completeLine(1, "fake:hold"));
    ASSERT_TRUE(setup().waitForEvent(isChat));
    const qint64 server = pidOf(setup().waitForEventCount("start", 1));
    worker.process().kill();
    ASSERT_TRUE(worker.waitForExit());
    EXPECT_TRUE(waitUntilGone(server));
}

INSTANTIATE_TEST_SUITE_P(LocalAIWorker, EachBackend, ::testing::Values(liteRTCase, llamaCase),
    [](const auto& info) { return std::string(info.param.name); });

QJsonObject chatBody(const WorkerSetup& folder, int index)
{
    return parsed(requests(folder, "POST").value(index).value("body").toString().toUtf8());
}

TEST(LiteRTServer, LaunchesThroughTheScriptWithItsHomeAndAFreshModelRegistryLink)
{
    WorkerSetup setup;
    // A leftover entry where the link goes is replaced.
    const QString registry = setup.path("RuntimeHome/.litert-lm/models/org--name--v2");
    ASSERT_TRUE(QDir().mkpath(registry));
    QFile leftover(registry + "/model.litertlm");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    WorkerProcess worker(setup.liteRTArguments({ "--server-model-id", "org/name/v2" }), setup.environment);
    worker.send(completeLine(1, "hello", { { "systemPrompt", "" }, { "stop", QJsonArray { "END" } } }));
    EXPECT_EQ(worker.nextReply().value("text"), "answer: hello");

    const QFileInfo link(registry + "/model.litertlm");
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), setup.modelPath());
    const std::optional<QJsonObject> start = setup.waitForEventCount("start", 1);
    ASSERT_TRUE(start);
    const QStringList launched = argv(*start);
    ASSERT_EQ(launched.size(), 7);
    EXPECT_EQ(launched, QStringList({ "serve", "--host", "127.0.0.1", "--port", launched[4], "--api", "openai" }));
    EXPECT_EQ(start->value("home"), setup.path("RuntimeHome"));
    EXPECT_EQ(start->value("pythonDontWriteBytecode"), "1");
    // The input is the system prompt, two line feeds and the user prompt; stop words are
    // not this server's.
    EXPECT_EQ(chatBody(setup, 0),
        parsed(R"({"model":"org/name/v2","input":"\n\nhello","temperature":0,"max_tokens":512,"stream":false})"));
    for (const QJsonObject& request : requests(setup, "GET"))
        EXPECT_EQ(request.value("path"), "/") << "any answer to \"/\" is ready, its 404 too";

    worker.send(completeLine(2, "more", { { "temperature", 0.7 }, { "maxOutputTokens", 64 } }));
    EXPECT_EQ(worker.nextReply().value("text"), "answer: more");
    EXPECT_EQ(chatBody(setup, 1),
        parsed(
            R"({"model":"org/name/v2","input":"Be brief.\n\nmore","temperature":0.7,"max_tokens":64,"stream":false})"));
}

TEST(LiteRTServer, DefaultsOfTheCommandLineNameTheModelItsRegistryAndItsHome)
{
    WorkerSetup setup;
    ASSERT_TRUE(QDir().mkpath(setup.path("tmp")));
    setup.environment.insert("TMPDIR", setup.path("tmp"));
    WorkerProcess worker(
        { "--model-path", setup.modelPath(), "--runtime-script", setup.writeRuntimeScript() }, setup.environment);
    worker.send(completeLine(1, "hello"));
    const QJsonObject reply = worker.nextReply();
    EXPECT_EQ(reply.value("modelID"), "litert-community/gemma-4-E2B-it-litert-lm");
    EXPECT_EQ(reply.value("runtime"), "liteRTLM");
    // The shared temporary folder holds a home of this user's alone.
    const QString home = setup.path("tmp/ZavovozLocalAIWorker-") + QString::number(::getuid());
    EXPECT_EQ(QFileInfo(home + "/.litert-lm/models/zavovoz--gemma-4-e2b-it-litert-lm/model.litertlm").symLinkTarget(),
        setup.modelPath());
    EXPECT_EQ(setup.waitForEventCount("start", 1).value_or(QJsonObject()).value("home"), home);
    EXPECT_EQ(chatBody(setup, 0).value("model"), "zavovoz/gemma-4-e2b-it-litert-lm");
    EXPECT_EQ(QFileInfo(home).ownerId(), ::getuid());
    EXPECT_EQ(QFile::permissions(home) & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
}

TEST(LiteRTServer, TheHomeIsThisUsersAloneOrRefused)
{
    const struct {
        const char* name;
        bool anotherUsers; // else this user's, open to every user's writes
    } cases[] = { { "this user's, open to all", false }, { "another user's", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherUsers && ::geteuid() != 0) {
            // Only the superuser can give a folder away.
            continue;
        }
        WorkerSetup setup;
        const QString home = setup.path("shared-home");
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0777), 0);
        if (c.anotherUsers) {
            ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
        }
        QStringList arguments = setup.liteRTArguments();
        arguments[arguments.indexOf("--runtime-home") + 1] = home;
        WorkerProcess worker(arguments, setup.environment);
        worker.send(completeLine(1, "hello"));
        if (c.anotherUsers) {
            const QByteArray refusal = (home + ": the runtime folder must be this user's own.").toUtf8();
            EXPECT_EQ(worker.nextReply(), errorReply(1, refusal.constData()));
            EXPECT_FALSE(QFileInfo::exists(home + "/.litert-lm"));
            EXPECT_TRUE(setup.events().isEmpty());
        } else {
            EXPECT_EQ(worker.nextReply().value("text"), "answer: hello");
            EXPECT_EQ(QFile::permissions(home) & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        }
    }
}

// Where the LiteRT tool comes from when the runtime script is not there.
struct LauncherCase {
    const char* name;
    bool uvxOnPath;
    bool uvxExecutable;
};

TEST(LiteRTServer, WithoutTheScriptUvxOnThePathRunsTheToolElseTheToolIsUnavailable)
{
    for (const LauncherCase& launcher : { LauncherCase { "uvx", true, true },
             LauncherCase { "uvx not executable", true, false }, LauncherCase { "no uvx", false, false } }) {
        SCOPED_TRACE(launcher.name);
        WorkerSetup setup;
        const QString bin = setup.path("bin");
        ASSERT_TRUE(QDir().mkpath(bin));
        if (launcher.uvxOnPath)
            setup.writeRuntimeScript("bin/uvx", launcher.uvxExecutable);
        setup.environment.insert("PATH", bin);
        QStringList arguments = setup.liteRTArguments();
        arguments.append({ "--runtime-script", setup.path("no-such-script.sh") });
        WorkerProcess worker(arguments, setup.environment);
        worker.send(completeLine(1, "hello"));
        const QJsonObject reply = worker.nextReply();
        // The link is made before the tool is looked for.
        EXPECT_TRUE(
            QFileInfo(setup.path("RuntimeHome/.litert-lm/models/zavovoz--test-model/model.litertlm")).isSymLink());
        if (launcher.uvxExecutable) {
            EXPECT_EQ(reply.value("text"), "answer: hello");
            const std::optional<QJsonObject> start = setup.waitForEventCount("start", 1);
            ASSERT_TRUE(start);
            EXPECT_EQ(argv(*start).mid(0, 4), QStringList({ "litert-lm", "serve", "--host", "127.0.0.1" }));
            EXPECT_EQ(argv(*start).mid(5), QStringList({ argv(*start).value(5), "--api", "openai" }));
        } else {
            EXPECT_EQ(reply, errorReply(1, "The LiteRT-LM command line tool is not available."));
            EXPECT_TRUE(setup.events().isEmpty());
        }
    }
}

TEST(LlamaCppServer, LaunchesTheProgramWithTheModelItsAliasAndTheContextSizeInTheWorkersSetting)
{
    WorkerSetup setup;
    setup.environment.remove("PYTHONDONTWRITEBYTECODE");
    setup.environment.insert("HOME", setup.path("home"));
    // The value after "--model-path" is taken whatever it looks like.
    QFile model(setup.path("--runtime"));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.close();
    WorkerProcess worker({ "--runtime", "llamaCppServer", "--model-path", "--runtime", "--max-context-tokens", "+512",
                             "--server-model-id", "first", "--unknown", "--server-model-id", "zavovoz-x",
                             "--llama-server-path", fakeModelServerProgram() },
        setup.environment, setup.path(""));
    worker.send(completeLine(1, "hello"));
    const QJsonObject reply = worker.nextReply();
    EXPECT_EQ(reply.value("runtime"), "llamaCppServer");
    EXPECT_EQ(reply.value("modelID"), "litert-community/gemma-4-E2B-it-litert-lm");
    const std::optional<QJsonObject> start = setup.waitForEventCount("start", 1);
    ASSERT_TRUE(start);
    const QStringList launched = argv(*start);
    ASSERT_EQ(launched.size(), 12);
    EXPECT_EQ(launched,
        QStringList({ "-m", "--runtime", "--alias", "zavovoz-x", "--host", "127.0.0.1", "--port", launched[7],
            "--ctx-size", "512", "--n-gpu-layers", "99" }));
    EXPECT_EQ(start->value("home"), setup.path("home"));
    EXPECT_TRUE(start->value("pythonDontWriteBytecode").isNull());
    EXPECT_EQ(QDir(start->value("cwd").toString()).canonicalPath(), QDir(setup.path("")).canonicalPath());
}

TEST(LlamaCppServer, HealthMustAnswerSuccessBeforeTheChatIsSent)
{
    WorkerSetup setup;
    setup.environment.insert("FAKE_MODEL_SERVER_HEALTH_FAILURES", "3");
    WorkerProcess worker(setup.llamaArguments(), setup.environment);
    worker.send(completeLine(1, "hello"));
    EXPECT_EQ(worker.nextReply().value("text"), "answer: hello");
    const QList<QJsonObject> events = setup.events("request");
    ASSERT_EQ(events.size(), 5);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(events[index].value("path"), "/health");
    EXPECT_EQ(events[4].value("path"), "/v1/chat/completions");
}

struct BodyCase {
    const char* name;
    const char* serverModelID;
    QJsonObject command;
    const char* expectedExtra;
};

TEST(LlamaCppServer, RequestBodyFollowsTheModelAndTheCommand)
{
    const char* lfm2 = "zavovoz-lfm2-1-2b-instruct-gguf-q4-k-m";
    const QList<BodyCase> cases = {
        { "defaults", "zavovoz-test", {}, R"({"temperature":0,"max_tokens":512})" },
        { "given values and stop texts", "zavovoz-test",
            { { "temperature", 0.7 }, { "maxOutputTokens", 64 }, { "stop", QJsonArray { "END", "\n\n" } } },
            R"({"temperature":0.7,"max_tokens":64,"stop":["END","\n\n"]})" },
        { "empty stop list", "zavovoz-test", { { "stop", QJsonArray {} } }, R"({"temperature":0,"max_tokens":512})" },
        { "LFM2 defaults", lfm2, {}, R"({"temperature":0.1,"max_tokens":512,"top_k":50,"repetition_penalty":1.05})" },
        { "LFM2 at temperature 0", lfm2, { { "temperature", 0 } },
            R"({"temperature":0.1,"max_tokens":512,"top_k":50,"repetition_penalty":1.05})" },
        { "LFM2 at its own temperature", lfm2, { { "temperature", 0.7 }, { "stop", QJsonArray { "x" } } },
            R"({"temperature":0.7,"max_tokens":512,"top_k":50,"repetition_penalty":1.05,"stop":["x"]})" },
        { "LFM2 id in another case", "Zavovoz-LFM2-1-2b-instruct-gguf-q4-k-m", {},
            R"({"temperature":0,"max_tokens":512})" },
    };
    for (const BodyCase& bodyCase : cases) {
        SCOPED_TRACE(bodyCase.name);
        WorkerSetup setup;
        WorkerProcess worker(setup.llamaArguments({ "--server-model-id", bodyCase.serverModelID }), setup.environment);
        worker.send(completeLine(1, "hello", bodyCase.command));
        EXPECT_EQ(worker.nextReply().value("type"), "result");
        QJsonObject expected { { "model", bodyCase.serverModelID },
            { "messages",
                QJsonArray { QJsonObject { { "role", "system" }, { "content", "Be brief." } },
                    QJsonObject { { "role", "user" }, { "content", "hello" } } } },
            { "stream", false } };
        const QJsonObject extra = parsed(bodyCase.expectedExtra);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            expected.insert(it.key(), it.value());
        EXPECT_EQ(chatBody(setup, 0), expected);
    }
}

TEST(LlamaCppServer, WithoutAnExecutableServerProgramNothingIsLaunched)
{
    WorkerSetup setup;
    QFile plain(setup.path("llama-server"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QList<QStringList> choices = { {}, { "--llama-server-path", setup.path("llama-server") },
        { "--llama-server-path", setup.path("absent") }, { "--llama-server-path", setup.path("") } };
    for (const QStringList& choice : choices) {
        SCOPED_TRACE(choice.join(u' ').toStdString());
        WorkerProcess worker(QStringList { "--runtime", "llamaCppServer", "--model-path", setup.modelPath() } + choice,
            setup.environment);
        worker.send(completeLine(1, "hello"));
        EXPECT_EQ(worker.nextReply(), errorReply(1, "The llama.cpp runtime is not available."));
    }
    EXPECT_TRUE(setup.events().isEmpty());
}

TEST(LlamaCppServer, ProgramOutsideTheServersProcessTreeOnItsPortNeverGetsThePrompt)
{
    WorkerSetup setup;
    setup.environment.insert("FAKE_MODEL_SERVER_IMPOSTOR", "stay");
    WorkerProcess worker(setup.llamaArguments(), setup.environment);
    worker.send(completeLine(1, "secret cells"));
    const QJsonObject reply = worker.nextReply();
    if (const std::optional<QJsonObject> impostor = setup.waitForEventCount("impostor", 1))
        ::kill(static_cast<pid_t>(pidOf(impostor)), SIGKILL);
    EXPECT_EQ(reply, errorReply(1, "Local AI took too long to start."));
    EXPECT_TRUE(requests(setup, "POST").isEmpty()) << "the prompt went to another program";
    EXPECT_TRUE(waitUntilGone(pidOf(setup.waitForEventCount("start", 1))));
}

TEST(LlamaCppServer, ServerNeverHealthyIsGivenUpAfterThreeHundredRequestsAndStopped)
{
    WorkerSetup setup;
    setup.environment.insert("FAKE_MODEL_SERVER_HEALTH_FAILURES", "-1");
    WorkerProcess worker(setup.llamaArguments(), setup.environment);
    worker.send(completeLine(1, "hello"));
    EXPECT_EQ(worker.nextReply(), errorReply(1, "Local AI took too long to start."));
    // Attempts made before the fake listened were refused and are not in its log.
    const qsizetype asked = requests(setup, "GET").size();
    EXPECT_LE(asked, 300);
    EXPECT_GT(asked, 200);
    EXPECT_TRUE(waitUntilGone(pidOf(setup.waitForEventCount("start", 1))));
}

} // namespace
