// The model contract (errors, service, unavailable model) and the backends that need no
// worker: the mock, the LiteRT-LM command line run through a fake tool, and the two chat
// backends against a fake server on 127.0.0.1.

#include "LocalAIClientFixture.h"
#include "TestSupport/FakeHttpServer.h"
#include "WorkerHarness.h"

#include "AI/CancellationToken.h"
#include "AI/LFM2LlamaCppModel.h"
#include "AI/LiteRTCLIModel.h"
#include "AI/LocalAIError.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalHttpExchange.h"
#include "AI/MLXServerModel.h"
#include "AI/MockLocalAIModel.h"
#include "AI/PlatformErrors.h"
#include "Support/TransportError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <future>
#include <thread>

namespace zavovoz::testing {
namespace {

LocalAIRequest requestOf(const QString& userPrompt, AIResponseFormat format = AIResponseFormat::text)
{
    LocalAIRequest request;
    request.systemPrompt = QStringLiteral("Be brief.");
    request.userPrompt = userPrompt;
    request.maxOutputTokens = 512;
    request.responseFormat = format;
    return request;
}

QString failureText(const std::function<void()>& work)
{
    try {
        work();
    } catch (const ZavovozError& error) {
        return error.description();
    }
    return QStringLiteral("<no failure>");
}

class CountingModel final : public LocalAIModel {
public:
    LocalAIResponse generate(const LocalAIRequest&, const CancellationToken&) override
    {
        ++calls;
        throw ProcessLaunchError(QStringLiteral("/missing/tool"), ENOENT);
    }
    int calls = 0;
};

TEST(LocalAIContract, ErrorsDescribeThemselvesWithTheirTexts)
{
    using Case = LocalAIError::Case;
    const struct {
        Case errorCase;
        QString message;
        const char* description;
    } cases[] = {
        { Case::runtimeFailed, {}, "Local AI could not finish." },
        { Case::runtimeFailed, QStringLiteral(" two\nlines "), " two\nlines " },
        { Case::unsupportedHardware, {}, "This Local AI model is not supported on this computer." },
        { Case::modelNotInstalled, {}, "Local AI model is not installed." },
        { Case::modelNotInitialized, {}, "Local AI could not start." },
        { Case::invalidJSON, {}, "The model returned a result the app could not read." },
        { Case::timeout, {}, "Local AI took too long to respond." },
        { Case::cancelled, {}, "Local AI was cancelled." },
        { Case::staleResult, {}, "The result is out of date because the source cells changed." },
    };
    for (const auto& row : cases)
        EXPECT_EQ(LocalAIError(row.errorCase, row.message).description(), QString::fromUtf8(row.description));
}

TEST(LocalAIContract, TheServiceChecksCancellationFirstAndPassesFailuresOnUnchanged)
{
    auto model = std::make_shared<CountingModel>();
    const LocalAIService service(model);
    const CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(service.generate(requestOf(QStringLiteral("x")), cancelled), GenerationCancelled);
    EXPECT_EQ(model->calls, 0);
    EXPECT_THROW(service.generate(requestOf(QStringLiteral("x"))), ProcessLaunchError);
    EXPECT_EQ(model->calls, 1);

    const LocalAIService unavailable(std::make_shared<UnavailableLocalAIModel>(QStringLiteral("Not here.\n")));
    EXPECT_EQ(
        failureText([&] { unavailable.generate(requestOf(QStringLiteral("x"))); }), QStringLiteral("Not here.\n"));
}

TEST(MockModel, AnswersWithTheLastLineOfTheUserPrompt)
{
    const struct {
        const char* prompt;
        const char* answer;
    } cases[] = {
        { "", "AI result" },
        { " \n\t\r\n ", "AI result" },
        { "  one line  ", "AI: one line" },
        { "first\n  last words \n\n  \n", "AI: last words" },
        { "a\r\nb\u2028c\u0085", "AI: c" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(MockLocalAIModel::answer(QString::fromUtf8(row.prompt)), QString::fromUtf8(row.answer)) << row.prompt;

    MockLocalAIModel model;
    const LocalAIResponse text = model.generate(requestOf(QStringLiteral("say \"hi\" \\ now")), {});
    EXPECT_EQ(text.text, QStringLiteral("AI: say \"hi\" \\ now"));
    EXPECT_EQ(text.runtime, LocalAIRuntime::mock);
    EXPECT_EQ(text.modelID, QStringLiteral("mock-local-ai"));
    const LocalAIResponse json
        = model.generate(requestOf(QStringLiteral("say \"hi\" \\ now"), AIResponseFormat::json), {});
    EXPECT_TRUE(json.text.startsWith(QStringLiteral("{\"result\":\"")));
    EXPECT_EQ(QJsonDocument::fromJson(json.text.toUtf8()).object(),
        (QJsonObject { { QStringLiteral("result"), QStringLiteral("AI: say \"hi\" \\ now") } }));
}

TEST(MockModel, ACancellationDuringTheWaitEndsTheGeneration)
{
    MockLocalAIModel model;
    const CancellationToken token;
    std::thread canceller([token] { token.cancel(); });
    EXPECT_THROW(model.generate(requestOf(QStringLiteral("x")), token), GenerationCancelled);
    canceller.join();
}

TEST(LiteRTCommandLine, CleansTheToolsOutput)
{
    const struct {
        const char* output;
        const char* cleaned;
    } cases[] = {
        { "INFO: starting\nHello\n\nLoaded model\n  World  ", "Hello\n  World" },
        { "   INFO: indented\nLoading stays\nDownloaded stays\nDownloading goes", "Loading stays\nDownloaded stays" },
        { "", "" },
        { "INFO: a\n\nLoaded b\n", "" },
        { "one\r\ntwo\u2029three", "one\ntwo\nthree" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(LiteRTCLIModel::cleanOutput(QString::fromUtf8(row.output)), QString::fromUtf8(row.cleaned))
            << row.output;
}

class LiteRTToolTest : public LocalAIFixture {
protected:
    // A runtime script that records its arguments and then does what `body` says.
    void writeTool(const QByteArray& body)
    {
        useResources({ QStringLiteral("LocalAIRuntime/litert-lm.sh") });
        QFile script(path(QStringLiteral("resources/LocalAIRuntime/litert-lm.sh")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '"
            + QFile::encodeName(path(QStringLiteral("args"))) + "'\n" + body);
    }

    QStringList recordedArguments() const
    {
        QFile file(path(QStringLiteral("args")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList arguments;
        for (const QByteArray& item : file.readAll().split('\0'))
            arguments.append(QString::fromUtf8(item));
        arguments.removeLast();
        return arguments;
    }
};

TEST_F(LiteRTToolTest, RunsTheToolOnceWithTheModelAndThePrompt)
{
    writeTool("printf 'INFO: loading\\nThe answer\\n'\n");
    const QString modelPath = path(QStringLiteral("model.litertlm"));
    QFile(modelPath).open(QIODevice::WriteOnly);
    LiteRTCLIModel model(modelPath, QStringLiteral("litert-community/model"));
    EXPECT_EQ(model.executableURL(), QStringLiteral("/bin/sh"));
    const LocalAIResponse response = model.generate(requestOf(QStringLiteral("Question?")), {});
    EXPECT_EQ(response.text, QStringLiteral("The answer"));
    EXPECT_EQ(response.runtime, LocalAIRuntime::liteRTLM);
    EXPECT_EQ(response.modelID, QStringLiteral("litert-community/model"));
    EXPECT_EQ(recordedArguments(),
        (QStringList { QStringLiteral("run"), modelPath, QStringLiteral("--backend=gpu"),
            QStringLiteral("--prompt=Be brief.\n\nQuestion?") }));
}

TEST_F(LiteRTToolTest, ReportsTheToolsFailures)
{
    const QString modelPath = path(QStringLiteral("model.litertlm"));
    QFile(modelPath).open(QIODevice::WriteOnly);
    const struct {
        QByteArray body;
        const char* failure;
    } cases[] = {
        { "printf '   \\n' >&2\nexit 1\n", "Local AI could not run." },
        { "printf 'two words\\n' >&2\nexit 1\n", "two words\n" },
        // An answer past the limit is refused as soon as it passes it, the tool ended.
        { "head -c 20000000 /dev/zero\n", "Local AI returned a result the app could not read." },
        { "head -c 20000000 /dev/zero >&2\nexit 1\n", "Local AI returned a result the app could not read." },
    };
    for (const auto& row : cases) {
        writeTool(row.body);
        LiteRTCLIModel model(modelPath, QStringLiteral("m"));
        EXPECT_EQ(
            failureText([&] { model.generate(requestOf(QStringLiteral("x")), {}); }), QString::fromUtf8(row.failure));
    }
    LiteRTCLIModel missingModel(path(QStringLiteral("absent.litertlm")), QStringLiteral("m"));
    EXPECT_EQ(failureText([&] { missingModel.generate(requestOf(QStringLiteral("x")), {}); }),
        QStringLiteral("Local AI model is not installed."));
    // Without a runtime in the application the developer's uvx is used, which this machine lacks.
    LocalAIPlatform::setResourcesFolderOverride(path(QStringLiteral("none")));
    LiteRTCLIModel developer(path(QStringLiteral("absent.litertlm")), QStringLiteral("m"));
    EXPECT_EQ(developer.executableURL(), QStringLiteral("/opt/homebrew/bin/uvx"));
    EXPECT_EQ(developer.prefixArguments(), QStringList { QStringLiteral("litert-lm") });
    EXPECT_EQ(failureText([&] { developer.generate(requestOf(QStringLiteral("x")), {}); }),
        QStringLiteral("The LiteRT-LM command line tool is not available."));
    LiteRTGemmaModel linked(modelPath, path(QStringLiteral("cache")), QStringLiteral("m"));
    EXPECT_EQ(failureText([&] { linked.generate(requestOf(QStringLiteral("x")), {}); }),
        QStringLiteral("Local AI runtime is not linked in this build."));
}

TEST_F(LiteRTToolTest, ACancelEndsTheToolThatIsStillRunning)
{
    const QString pidFile = path(QStringLiteral("pid"));
    writeTool("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 60\n");
    const QString modelPath = path(QStringLiteral("model.litertlm"));
    QFile(modelPath).open(QIODevice::WriteOnly);
    LiteRTCLIModel model(modelPath, QStringLiteral("m"));
    const CancellationToken cancellation;
    std::thread canceller([&] {
        while (!QFile::exists(pidFile) || QFileInfo(pidFile).size() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancellation.cancel();
    });
    EXPECT_THROW(model.generate(requestOf(QStringLiteral("x")), cancellation), GenerationCancelled);
    canceller.join();
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    // The tool is gone, not left to run out its minute.
    EXPECT_EQ(::kill(pid, 0), -1);
}

using Answer = FakeHttpServer::Answer;

QUrl chatURL(const FakeHttpServer& server)
{
    return QUrl(server.baseURL().toString() + QStringLiteral("/v1/chat/completions"));
}

TEST(LlamaChatBackend, SendsTheChatRequestAndReadsTheFirstChoice)
{
    FakeHttpServer server;
    server.answer("POST", QStringLiteral("/v1/chat/completions"),
        Answer { 200, {}, R"({"choices":[{"message":{"role":"assistant","content":"  Paris \n"}}]})" });
    LFM2LlamaCppModel model(chatURL(server), QStringLiteral("zavovoz/lfm"));
    const LocalAIResponse response = model.generate(requestOf(QStringLiteral("Capital?")), {});
    EXPECT_EQ(response.text, QStringLiteral("Paris"));
    EXPECT_EQ(response.runtime, LocalAIRuntime::llamaCppServer);
    EXPECT_EQ(response.modelID, QStringLiteral("LiquidAI/LFM2.5-1.2B-Instruct-GGUF"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body).object(),
        (QJsonObject { { QStringLiteral("model"), QStringLiteral("zavovoz/lfm") },
            { QStringLiteral("messages"),
                QJsonArray { QJsonObject { { QStringLiteral("role"), QStringLiteral("system") },
                                 { QStringLiteral("content"), QStringLiteral("Be brief.") } },
                    QJsonObject { { QStringLiteral("role"), QStringLiteral("user") },
                        { QStringLiteral("content"), QStringLiteral("Capital?") } } } },
            { QStringLiteral("temperature"), 0.1 }, { QStringLiteral("top_k"), 50 },
            { QStringLiteral("repetition_penalty"), 1.05 }, { QStringLiteral("max_tokens"), 512 },
            { QStringLiteral("stream"), false } }));

    // Callers run it off the main thread too, where it brings its own event loop.
    auto offMain
        = std::async(std::launch::async, [&model] { return model.generate(requestOf(QStringLiteral("Again?")), {}); });
    ASSERT_TRUE(spinUntil([&] { return offMain.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(offMain.get().text, QStringLiteral("Paris"));
}

TEST(LlamaChatBackend, TurnsTheServersFailuresIntoItsTexts)
{
    const struct {
        int status;
        QByteArray body;
        const char* failure;
    } cases[] = {
        { 503, "", "Local AI could not finish. (503)" },
        { 500, "   out of memory \n", "out of memory" },
        { 200, R"({"choices":[]})", "Local AI returned an empty result." },
        { 200, R"({"choices":[{"message":{"content":" \n "}}]})", "Local AI returned an empty result." },
    };
    for (const auto& row : cases) {
        FakeHttpServer server;
        server.answer("POST", QStringLiteral("/v1/chat/completions"), Answer { row.status, {}, row.body });
        LFM2LlamaCppModel model(chatURL(server), QStringLiteral("m"));
        EXPECT_EQ(
            failureText([&] { model.generate(requestOf(QStringLiteral("x")), {}); }), QString::fromUtf8(row.failure))
            << row.status << ' ' << row.body.toStdString();
    }
    FakeHttpServer server;
    server.answer("POST", QStringLiteral("/v1/chat/completions"),
        Answer { 200, {}, R"({"choices":[{"message":{"role":"a"}}]})" });
    LFM2LlamaCppModel model(chatURL(server), QStringLiteral("m"));
    EXPECT_THROW(model.generate(requestOf(QStringLiteral("x")), {}), JSONCodingError);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(closed.serverPort()));
    closed.close();
    LFM2LlamaCppModel unreachable(nobody, QStringLiteral("m"));
    EXPECT_THROW(unreachable.generate(requestOf(QStringLiteral("x")), {}), TransportError);
}

TEST(LocalChatServers, AChatWhoseConnectionDropsIsNeverSentAgain)
{
    // A model asked twice would generate twice.
    FakeHttpServer server;
    Answer dropped;
    dropped.dropsConnection = true;
    server.answer("POST", QStringLiteral("/v1/chat/completions"), dropped);
    LFM2LlamaCppModel llama(chatURL(server), QStringLiteral("m"));
    EXPECT_THROW(llama.generate(requestOf(QStringLiteral("x")), {}), TransportError);
    EXPECT_EQ(server.requests().size(), 1);
    MLXServerModel mlx(server.baseURL());
    EXPECT_EQ(failureText([&] { mlx.generate(requestOf(QStringLiteral("x")), {}); }),
        QStringLiteral("Could not connect to the local MLX server. Please start it using:\n"
                       "python3 -m mlx_lm.server --model <model_path> --port 8080"));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(LocalChatServers, AnAnswerPastTheSizeLimitIsRefusedWithoutBeingReadWhole)
{
    // The worker suite's stand-in server answers 1 GiB, made as the connection takes it: with
    // its length, and in chunks with none. Read whole, the answer would be held in memory.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess server;
    server.start(fakeModelServerProgram(), { QStringLiteral("--port"), QString::number(port) });
    ASSERT_TRUE(server.waitForStarted(replyLimitMilliseconds));
    ASSERT_TRUE(spinUntil([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(100);
    }));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port));
    LFM2LlamaCppModel llama(QUrl(url.toString() + QStringLiteral("/v1/chat/completions")), QStringLiteral("m"));
    MLXServerModel mlx(url);
    for (const char* framing : { "endless", "endless-chunked" }) {
        SCOPED_TRACE(framing);
        const QString prompt = QStringLiteral("fake:") + QLatin1String(framing);
        EXPECT_EQ(failureText([&] { llama.generate(requestOf(prompt), {}); }),
            QString::fromLatin1(LocalAIMessages::unreadableResult));
        EXPECT_EQ(failureText([&] { mlx.generate(requestOf(prompt), {}); }),
            QString::fromLatin1(LocalAIMessages::unreadableResult));
    }
    server.kill();
    server.waitForFinished(replyLimitMilliseconds);
}

TEST(LocalChatServers, PlainHttpGoesOnlyToThisComputer)
{
    for (const char* address : { "http://192.0.2.10:8080", "http://example.com", "ftp://127.0.0.1" })
        EXPECT_FALSE(LocalHttpExchange::isAllowedEndpoint(QUrl(QString::fromLatin1(address)))) << address;
    for (const char* address :
        { "http://127.0.0.1:8080", "http://localhost:1", "http://[::1]:8080", "https://example.com" })
        EXPECT_TRUE(LocalHttpExchange::isAllowedEndpoint(QUrl(QString::fromLatin1(address)))) << address;
    const QString refusal = QStringLiteral("A local model server is reached over http:// only on this computer.");
    LFM2LlamaCppModel llama(QUrl(QStringLiteral("http://192.0.2.10:8080/v1/chat/completions")), QStringLiteral("m"));
    EXPECT_EQ(failureText([&] { llama.generate(requestOf(QStringLiteral("x")), {}); }), refusal);
    MLXServerModel mlx(QUrl(QStringLiteral("http://192.0.2.10:8080")));
    EXPECT_EQ(failureText([&] { mlx.generate(requestOf(QStringLiteral("x")), {}); }), refusal);
}

class ChatServerBackendTest : public LocalAIFixture { };

TEST_F(ChatServerBackendTest, SendsTheActiveModelsNameAndReturnsTheContentUnchanged)
{
    FakeHttpServer server;
    server.answer("POST", QStringLiteral("/v1/chat/completions"),
        Answer { 200, {}, R"({"choices":[{"message":{"content":"  {\"a\":1}\n"}},{"message":{"content":"x"}}]})" });
    MLXServerModel model(server.baseURL());
    const LocalAIResponse text = model.generate(requestOf(QString()), {});
    EXPECT_EQ(text.text, QStringLiteral("  {\"a\":1}\n"));
    EXPECT_EQ(text.runtime, LocalAIRuntime::mlxServer);
    EXPECT_EQ(text.modelID, QStringLiteral("gemma-4-e4b-it-litert-lm"));
    setActiveModel(QStringLiteral("gemma-4-e2b-it-litert-lm"));
    const LocalAIResponse json = model.generate(requestOf(QStringLiteral("q"), AIResponseFormat::json), {});
    EXPECT_EQ(json.modelID, QStringLiteral("gemma-4-e2b-it-litert-lm"));

    ASSERT_EQ(server.requests().size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(first,
        (QJsonObject { { QStringLiteral("model"), QStringLiteral("gemma-4-e4b-it-litert-lm") },
            { QStringLiteral("messages"),
                QJsonArray { QJsonObject { { QStringLiteral("role"), QStringLiteral("system") },
                                 { QStringLiteral("content"), QStringLiteral("Be brief.") } },
                    QJsonObject { { QStringLiteral("role"), QStringLiteral("user") },
                        { QStringLiteral("content"), QString() } } } },
            { QStringLiteral("temperature"), 0 }, { QStringLiteral("max_tokens"), 512 } }));
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[1].body).object().value(QStringLiteral("response_format")),
        (QJsonObject { { QStringLiteral("type"), QStringLiteral("json_object") } }));
}

TEST_F(ChatServerBackendTest, TurnsEveryFailureIntoItsSentence)
{
    const struct {
        int status;
        QByteArray body;
        const char* failure;
    } cases[] = {
        { 201, R"({"choices":[{"message":{"content":"x"}}]})",
            R"(Local MLX server error: {"choices":[{"message":{"content":"x"}}]})" },
        { 500, "", "Local MLX server error: " },
        { 500, "\xff\xfe", "Local MLX server error: Status code 500" },
        { 200, R"({"choices":[{"message":{}}]})", "No content returned from local MLX server choices." },
        { 200, R"({"choices":[{"message":{"content":null}}]})", "No content returned from local MLX server choices." },
        { 200, R"({"choices":[]})", "No content returned from local MLX server choices." },
        { 200, R"({"choices":[{}]})",
            "Failed to parse local MLX server response. Ensure mlx-lm package is up to date." },
        { 200, "not json", "Failed to parse local MLX server response. Ensure mlx-lm package is up to date." },
    };
    for (const auto& row : cases) {
        FakeHttpServer server;
        server.answer("POST", QStringLiteral("/v1/chat/completions"), Answer { row.status, {}, row.body });
        MLXServerModel model(server.baseURL());
        EXPECT_EQ(
            failureText([&] { model.generate(requestOf(QStringLiteral("x")), {}); }), QString::fromUtf8(row.failure))
            << row.status << ' ' << row.body.toStdString();
    }
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    MLXServerModel unreachable(nobody);
    EXPECT_EQ(failureText([&] { unreachable.generate(requestOf(QStringLiteral("x")), {}); }),
        QStringLiteral("Could not connect to the local MLX server. Please start it using:\n"
                       "python3 -m mlx_lm.server --model <model_path> --port 8080"));
}

} // namespace
} // namespace zavovoz::testing
