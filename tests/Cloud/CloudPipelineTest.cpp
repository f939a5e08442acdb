#include "CloudClientHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>

namespace zavovoz::testing {
namespace {

using namespace zavovoz::cloud;

const QUuid pipelineProject(QStringLiteral("{6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20}"));
const QString projectPath = QStringLiteral("/api/v1/projects/6f1c2b9a-3d4e-4f50-8a61-7b8c9d0e1f20");
const QString lockPath = projectPath + QStringLiteral("/lock");

QJsonObject summaryJSON(const QString& name = QStringLiteral("Plan"))
{
    return QJsonDocument::fromJson(QByteArray(R"({"id":"6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20","name":")")
        + name.toUtf8() + R"(","role":"owner","canEdit":true,"canManage":true,"latestVersion":3,"updatedAt":5})")
        .object();
}

QList<QByteArray> headerNames(const FakeHttpServer::Request& request)
{
    QList<QByteArray> names;
    for (const auto& [name, value] : request.headers) {
        if (name.startsWith("X-Zavovoz") || name == "Authorization" || name == "Accept" || name == "X-Request-ID"
            || name == "Content-Type" || name == "Content-Encoding")
            names.append(name);
    }
    return names;
}

class CloudPipelineTest : public CloudClientHarness { };

TEST_F(CloudPipelineTest, sendsTheServiceHeadersInOrder)
{
    server.succeed("POST", lockPath, QJsonObject {});
    server.succeed("DELETE", lockPath, QJsonObject {});
    run([this] { client().acquireEditLock(pipelineProject); });
    run([this] { client(std::nullopt).releaseEditLock(pipelineProject, QStringLiteral("t")); });
    ASSERT_EQ(server.requests().size(), 2);

    const auto& post = server.requests()[0];
    EXPECT_EQ(headerNames(post),
        (QList<QByteArray> { "Authorization", "Accept", "X-Zavovoz-Platform", "X-Request-ID", "X-Zavovoz-App-Version",
            "X-Zavovoz-Change-Format", "X-Zavovoz-Project-Schema", "X-Zavovoz-Snapshot-Format" }));
    EXPECT_EQ(post.header("Authorization"), QByteArray("Bearer token-1"));
    EXPECT_EQ(post.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(post.header("X-Zavovoz-Platform"), QByteArray("macos"));
    EXPECT_EQ(post.header("X-Zavovoz-App-Version"), QByteArray("2.5.0"));
    EXPECT_EQ(post.header("X-Zavovoz-Change-Format"), QByteArray("1"));
    EXPECT_EQ(post.header("X-Zavovoz-Project-Schema"), QByteArray("6"));
    EXPECT_EQ(post.header("X-Zavovoz-Snapshot-Format"), QByteArray("2"));
    const QByteArray requestID = post.header("X-Request-ID").value_or(QByteArray());
    EXPECT_EQ(requestID.size(), 36);
    EXPECT_EQ(requestID, requestID.toUpper());
    EXPECT_TRUE(post.body.isEmpty()) << "a POST without a body sends none";

    // A DELETE with a body carries its type; without an app version that header is left out.
    const auto& remove = server.requests()[1];
    EXPECT_EQ(headerNames(remove),
        (QList<QByteArray> { "Authorization", "Accept", "X-Zavovoz-Platform", "X-Request-ID", "X-Zavovoz-Change-Format",
            "X-Zavovoz-Project-Schema", "X-Zavovoz-Snapshot-Format", "Content-Type" }));
    EXPECT_EQ(remove.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(remove.body, QByteArray(R"({"lockToken":"t"})"));
    EXPECT_NE(remove.header("X-Request-ID"), post.header("X-Request-ID"));
}

// Bodies over 1,024 bytes go compressed; nothing over the limit after compression goes at all.
TEST_F(CloudPipelineTest, compressesLargeBodiesWithinTheLimit)
{
    server.succeed("PATCH", projectPath, QJsonObject { { "project", summaryJSON() } });
    const QString overhead = QStringLiteral(R"({"name":""})");
    QRandomGenerator generator(11);
    const struct {
        const char* name;
        QString text;
        bool gzip;
    } cases[] = {
        { "1,024 bytes", QString(1'024 - overhead.size(), 'a'), false },
        { "1,025 bytes", QString(1'025 - overhead.size(), 'a'), true },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        run([&] { return client().renameProject(pipelineProject, item.text); });
        const auto& request = server.requests().last();
        EXPECT_EQ(request.header("Content-Encoding").has_value(), item.gzip);
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(FakeCloudServer::jsonBody(request).toObject().value("name").toString(), item.text);
        if (item.gzip) {
            EXPECT_LT(request.body.size(), 1'025);
        }
    }

    const qsizetype sent = server.requests().size();
    QString huge;
    for (int index = 0; index < 3'000'000; ++index)
        huge.append(QChar(char16_t(0x4E00 + generator.bounded(20'000))));
    const auto tooLarge = clientError([&] { return client().renameProject(pipelineProject, huge); });
    ASSERT_TRUE(tooLarge.has_value());
    EXPECT_EQ(tooLarge->kind(), ZavovozCloudClientError::Kind::requestTooLarge);
    EXPECT_EQ(tooLarge->byteCount(), overhead.size() + huge.toUtf8().size());
    EXPECT_EQ(tooLarge->limit(), cloudRequestByteLimit);
    EXPECT_EQ(server.requests().size(), sent) << "nothing is sent";

    // Five million compressible bytes shrink below the limit and are sent.
    const QString repetitive = QString(5'000'000, QLatin1Char('z'));
    run([&] { return client().renameProject(pipelineProject, repetitive); });
    EXPECT_EQ(server.requests().last().header("Content-Encoding"), QByteArray("gzip"));
    EXPECT_TRUE(reporter->reports().isEmpty());
}

TEST_F(CloudPipelineTest, repeatsOnceWithAFreshTokenAfter401)
{
    server.answerInTurn("GET", "/api/v1/bootstrap",
        { FakeCloudServer::json(401, FakeCloudServer::errorBody("auth_required", "Sign in.")),
            FakeCloudServer::json(
                200, FakeCloudServer::envelope(QJsonObject { { "user", QJsonObject { { "email", "a@b.c" } } } })) });
    const auto answer = run([this] { return client().fetchBootstrap(); });
    EXPECT_EQ(answer.user.email, QStringLiteral("a@b.c"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(tokens->calls(), (QList<bool> { false, true }));
    EXPECT_EQ(server.requests()[1].header("Authorization"), QByteArray("Bearer token-2"));
    EXPECT_NE(server.requests()[0].header("X-Request-ID"), server.requests()[1].header("X-Request-ID"));
    EXPECT_TRUE(reporter->reports().isEmpty());

    // A 401 to the repeat is final, and reported once.
    server.refuse("GET", "/api/v1/bootstrap", 401, "unauthorized", "Session ended.");
    const auto final = clientError([this] { return client().fetchBootstrap(); });
    ASSERT_TRUE(final.has_value());
    EXPECT_EQ(final->code(), QStringLiteral("unauthorized"));
    EXPECT_EQ(final->statusCode(), 401);
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_EQ(reporter->reports().size(), 1);

    // A request that already asked for a fresh token is not repeated.
    server.answer("POST", "/api/v1/onboarding", FakeCloudServer::json(401, "no"));
    const auto onboarding = clientError([this] {
        client().completeOnboarding(ZavovozCloudOnboardingRequest { "search", std::nullopt });
    });
    ASSERT_TRUE(onboarding.has_value());
    EXPECT_EQ(onboarding->code(), QStringLiteral("request_failed"));
    EXPECT_EQ(server.requestsTo("/api/v1/onboarding").size(), 1);
    EXPECT_EQ(tokens->calls().last(), true);
}

// Statuses outside 200 to 299 become server errors with the service's words, or fixed ones.
TEST_F(CloudPipelineTest, classifiesFailedAnswers)
{
    const struct {
        int status;
        QByteArray body;
        const char* code;
        QString message;
        bool reported;
    } cases[] = {
        { 409, FakeCloudServer::errorBody("version_conflict", "Changed elsewhere."), "version_conflict",
            "Changed elsewhere.", false },
        { 503, FakeCloudServer::errorBody("version_conflict", "Down."), "version_conflict", "Down.", true },
        { 403, FakeCloudServer::errorBody("unauthorized", "No."), "unauthorized", "No.", true },
        { 429, FakeCloudServer::errorBody("slow_down", "Later."), "slow_down", "Later.", true },
        { 413, "<html>too big</html>", "snapshot_too_large",
            "Zavovoz Cloud projects can be up to 26.2 MB of saved data. Keep it local or split it before moving it to "
            "Cloud.",
            false },
        { 413, FakeCloudServer::errorBody("payload_too_large", "Too big."), "payload_too_large", "Too big.", false },
        { 502, "<html>bad gateway</html>", "request_failed", "Zavovoz Cloud request failed.", true },
        { 400, R"({"error":{"code":"bad"}})", "request_failed", "Zavovoz Cloud request failed.", false },
        { 300, FakeCloudServer::errorBody("moved", "Moved."), "moved", "Moved.", false },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.status);
        server.answer("GET", "/api/v1/integrations/reddit/status", FakeCloudServer::json(item.status, item.body));
        const qsizetype before = reporter->reports().size();
        const auto error = clientError([this] { return client().fetchRedditStatus(); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), ZavovozCloudClientError::Kind::server);
        EXPECT_EQ(error->code(), QLatin1String(item.code));
        EXPECT_EQ(error->message(), item.message);
        EXPECT_EQ(error->statusCode(), item.status);
        EXPECT_EQ(reporter->reports().size() - before, item.reported ? 1 : 0);
    }
    server.answer("GET", "/api/v1/integrations/reddit/status",
        FakeCloudServer::json(299, FakeCloudServer::envelope(QJsonObject { { "connected", true } })));
    EXPECT_TRUE(run([this] { return client().fetchRedditStatus(); }).connected);
}

// The answer's `data` is required; `meta` and other keys are not read.
TEST_F(CloudPipelineTest, unwrapsTheEnvelope)
{
    const struct {
        const char* name;
        QByteArray body;
        int status;
        bool decodes;
    } cases[] = {
        { "without meta", R"({"data":{"connected":true}})", 200, true },
        { "with null meta and extra keys", R"({"data":{"connected":true},"meta":null,"links":[]})", 200, true },
        { "without data", R"({"meta":{"requestId":"r"}})", 200, false },
        { "with null data", R"({"data":null})", 200, false },
        { "empty 204", "", 204, false },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        server.answer("GET", "/api/v1/integrations/reddit/status", FakeCloudServer::json(item.status, item.body));
        const qsizetype before = reporter->reports().size();
        if (item.decodes) {
            EXPECT_TRUE(run([this] { return client().fetchRedditStatus(); }).connected);
            continue;
        }
        const auto error = clientError([this] { return client().fetchRedditStatus(); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), ZavovozCloudClientError::Kind::invalidResponse);
        ASSERT_EQ(reporter->reports().size(), before + 1);
        EXPECT_EQ(reporter->reports().last().properties.value("endpoint"),
            QStringLiteral("api_v1_integrations_reddit_status"));
        EXPECT_EQ(reporter->reports().last().severity, QStringLiteral("error"));
    }
}

TEST_F(CloudPipelineTest, sendsNothingWithoutASessionOrASecureAddress)
{
    tokens->setSignedIn(false);
    const auto signedOut = clientError([this] { return client().fetchProjects(); });
    ASSERT_TRUE(signedOut.has_value());
    EXPECT_EQ(signedOut->kind(), ZavovozCloudClientError::Kind::notConnected);
    tokens->setSignedIn(true);
    const ZavovozCloudClient unconfigured({ std::make_shared<UnconfiguredCloudSessionTokens>(), reporter, clock });
    EXPECT_EQ(clientError([&] { return unconfigured.fetchBootstrap(); })->kind(),
        ZavovozCloudClientError::Kind::notConnected);

    pointAt(QStringLiteral("http://example.invalid:8080/"));
    const auto insecure = clientError([this] { return client().fetchProjects(); });
    ASSERT_TRUE(insecure.has_value());
    EXPECT_EQ(insecure->kind(), ZavovozCloudClientError::Kind::transport);
    EXPECT_EQ(insecure->message(),
        QStringLiteral("Zavovoz Cloud needs a secure connection, but its address http://example.invalid:8080 does "
                       "not use HTTPS. Nothing was sent."));
    EXPECT_EQ(tokens->calls().size(), 1) << "no token was fetched for the insecure address";
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(reporter->reports().isEmpty());
}

// A request to this machine that gets no answer first asks the health route, and the message
// says what that found.
TEST_F(CloudPipelineTest, wordsTimeOutsAndRefusedConnections)
{
    // The client gives up after a second of silence; the fake would answer after eight.
    server.answer("GET", "/api/v1/projects", FakeCloudServer::json(200, "{}", 8'000));
    const QString base = server.baseURL().toString(QUrl::FullyEncoded);
    const struct {
        const char* name;
        std::optional<FakeHttpServer::Answer> health;
        QString message;
    } cases[] = {
        { "health answers 200", FakeCloudServer::json(200, "ok"),
            "Zavovoz cannot reach the local Cloud server at " + base + ". /api/health returned HTTP 200." },
        { "health answers 404", FakeCloudServer::json(404, ""),
            "Zavovoz found the local server at " + base
                + ", but /api/health returned 404. Start it from landing-page with npm run dev, then try again." },
        { "health too slow as well", FakeCloudServer::json(200, "ok", 8'000),
            QStringLiteral("Zavovoz Cloud took too long to respond. Try again in a moment.") },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        server.answer("GET", "/api/health", *item.health);
        const qsizetype probes = server.requestsTo("/api/health").size();
        const auto error = clientError([this] { return client("1", 1'000).fetchProjects(); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message(), item.message);
        EXPECT_EQ(server.requestsTo("/api/health").size(), probes + 1);
        const auto probe = server.requestsTo("/api/health").last();
        EXPECT_FALSE(probe.header("Authorization").has_value());
        EXPECT_FALSE(probe.header("X-Zavovoz-Platform").has_value());
    }
    EXPECT_EQ(reporter->reports().size(), 3);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    pointAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const auto refused = clientError([this] { return client().fetchProjects(); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message(),
        QStringLiteral("Zavovoz cannot reach the local Cloud server at http://127.0.0.1:%1. Start it from landing-page "
                       "with npm run dev, then try again.")
            .arg(port));
}

TEST_F(CloudPipelineTest, endsAnAnswerThatTricklesAtTheRequestsDeadlineAndReadsNoAnswerPastTheSizeLimit)
{
    // An envelope of 400 bytes, a byte every 300 ms: two minutes of answer, never a silence.
    QByteArray envelope = FakeCloudServer::envelope(QJsonArray {});
    envelope.insert(envelope.size() - 1, QByteArray(400 - envelope.size(), ' '));
    FakeHttpServer::Answer trickling = FakeCloudServer::json(200, envelope);
    trickling.trickleMilliseconds = 300;
    server.answer("GET", "/api/v1/projects", trickling);
    // The local server's health, asked after a failed request, trickles as well.
    server.answer("GET", "/api/health", trickling);
    auto waitClock = std::make_shared<ManualCloudWaitClock>();
    cloud::ZavovozCloudClient::Services services { tokens, reporter, waitClock, QStringLiteral("2.5.0"), 60'000 };
    auto patient = std::make_shared<const cloud::ZavovozCloudClient>(services);
    auto future = PoolTask::run(*QThreadPool::globalInstance(), [patient] { return patient->fetchProjects(); });
    ASSERT_TRUE(server.waitForRequests(1));
    // Twice the time-out after it began, the request ends however its answer still moves.
    ASSERT_TRUE(waitClock->passDeadlinesUntil(120'000, [&] { return server.requestsTo("/api/health").size() == 1; }));
    ASSERT_TRUE(waitClock->passDeadlinesUntil(120'000, [&] { return future.isFinished(); }));
    try {
        future.waitForFinished();
        ADD_FAILURE() << "no failure";
    } catch (const ZavovozCloudClientError& error) {
        EXPECT_EQ(error.kind(), ZavovozCloudClientError::Kind::transport);
        EXPECT_EQ(error.message(), QStringLiteral("Zavovoz Cloud took too long to respond. Try again in a moment."));
    }

    // An answer that announces 300 MB is not read to its end: it is no answer the client can use.
    FakeHttpServer::Answer huge = FakeCloudServer::json(200, QByteArray(65'536, ' '));
    huge.announcedLength = 314'572'800;
    server.answer("GET", "/api/v1/projects", huge);
    const auto error = clientError([this] { return client().fetchProjects(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ZavovozCloudClientError::Kind::invalidResponse);
}

TEST_F(CloudPipelineTest, endsCancelledRequestsAsCancellation)
{
    server.answer("GET", "/api/v1/projects", FakeCloudServer::json(200, "{}", 10'000));
    auto cancellation = std::make_shared<CloudCancellation>();
    std::exception_ptr failure;
    auto work = [this, cancellation] {
        CloudCancellation::Scope scope(cancellation);
        return client().fetchProjects();
    };
    auto future = PoolTask::run(*QThreadPool::globalInstance(), work);
    ASSERT_TRUE(server.waitForRequests(1));
    cancellation->cancel();
    ASSERT_TRUE(waitForCondition([&] { return future.isFinished(); }, 10'000));
    EXPECT_THROW(future.waitForFinished(), CloudTaskCancelled);
    EXPECT_TRUE(server.requestsTo("/api/health").isEmpty());
    EXPECT_TRUE(reporter->reports().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
