#include "CloudClientHarness.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zavovoz::testing {
namespace {

using namespace zavovoz::cloud;

const QUuid session(QStringLiteral("{AAAAAAAA-1111-4222-8333-444444444444}"));
const QString sessionText = QStringLiteral("AAAAAAAA-1111-4222-8333-444444444444");
const QString runText = QStringLiteral("BBBBBBBB-1111-4222-8333-444444444444");
const QString runsPath = QStringLiteral("/api/v1/ai/sessions/aaaaaaaa-1111-4222-8333-444444444444/runs");
const QString runPath = runsPath + QStringLiteral("/bbbbbbbb-1111-4222-8333-444444444444");

// The envelope of a run status answer.
QByteArray runStatus(const QString& status, const QByteArray& extra = {}, const char* errorCode = nullptr)
{
    QByteArray run = R"({"id":")" + runText.toUtf8() + R"(","sessionId":")" + sessionText.toUtf8()
        + R"(","startedAt":1,"status":")" + status.toUtf8() + '"';
    if (errorCode)
        run += QByteArray(R"(,"errorCode":")") + errorCode + '"';
    run += '}';
    return FakeCloudServer::envelope(QJsonDocument::fromJson(R"({"run":)" + run + extra + "}").object());
}

FakeHttpServer::Answer ok(const QByteArray& body) { return FakeCloudServer::json(200, body); }
FakeHttpServer::Answer unavailable() { return FakeCloudServer::json(503, FakeCloudServer::errorBody("down", "Down.")); }

const QByteArray artifact = R"(,"artifact":{"id":"CCCCCCCC-1111-4222-8333-444444444444","preview":{"projectName":"P",)"
                            R"("sampleRecordCount":1,"tableCount":2}},"assistantText":"Done.")";

class ZadRunsTest : public CloudClientHarness { };

TEST_F(ZadRunsTest, returnsAFinishedStartWithoutPolling)
{
    server.answer("POST", runsPath, ok(runStatus("succeeded", artifact)));
    const auto result = run([this] { return client().runZadSession(session, "blueprint"); });
    EXPECT_EQ(result.artifact.status, QStringLiteral("ready"));
    EXPECT_TRUE(result.artifact.requiresApproval);
    EXPECT_EQ(result.artifact.preview->tableCount, 2);
    EXPECT_TRUE(server.requestsTo(runPath).isEmpty());
    EXPECT_EQ(FakeCloudServer::jsonBody(server.requests().first()).toObject(),
        QJsonDocument::fromJson(R"({"phase":"blueprint","execution":"background"})").object());
}

TEST_F(ZadRunsTest, turnsFailedRunsIntoTheirSentences)
{
    const struct {
        const char* code;
        QString code_;
        QString message;
    } cases[] = {
        { "model_unavailable", "model_unavailable", "Zad's model is not available right now. Try again shortly." },
        { "model_timeout", "model_timeout", "Zad's model took too long to respond. Try again." },
        { "ai_validation_failed", "ai_validation_failed",
            "Zad could not produce a valid result from that description. Try rephrasing it." },
        { "ai_credit_limit_reached", "ai_credit_limit_reached", "Zad could not finish this request. Try again." },
        { nullptr, "ai_tool_failed", "Zad could not finish this request. Try again." },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.code_.toStdString());
        server.answer("POST", runsPath, ok(runStatus("failed", {}, item.code)));
        const auto error = clientError([this] { return client().runZadSession(session, "intake"); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), item.code_);
        EXPECT_EQ(error->statusCode(), 502);
        EXPECT_EQ(error->message(), item.message);
    }
    EXPECT_TRUE(server.requestsTo(runPath).isEmpty());
    EXPECT_EQ(clock->sleeps(), 0);
}

// Short outages are absorbed while the wait lasts: up to 14 failed polls in a row.
TEST_F(ZadRunsTest, absorbsShortOutagesWhilePolling)
{
    const struct {
        const char* name;
        QList<FakeHttpServer::Answer> polls;
        std::optional<int> failure; // the status the wait ends with, none for success
    } cases[] = {
        { "14 outages then done",
            QList<FakeHttpServer::Answer>(14, unavailable()) << ok(runStatus("succeeded", artifact)), std::nullopt },
        { "15 outages", QList<FakeHttpServer::Answer>(15, unavailable()), 503 },
        { "10, a success, 10 more",
            QList<FakeHttpServer::Answer>(10, unavailable())
                << ok(runStatus("running")) << QList<FakeHttpServer::Answer>(10, unavailable())
                << ok(runStatus("succeeded", artifact)),
            std::nullopt },
        { "throttled, undecodable, then done",
            { FakeCloudServer::json(429, FakeCloudServer::errorBody("slow", "Slow.")), ok("{}"),
                ok(runStatus("succeeded", artifact)) },
            std::nullopt },
        { "a refusal ends at once",
            { FakeCloudServer::json(404, FakeCloudServer::errorBody("run_not_found", "Gone.")) }, 404 },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        FakeCloudServer fresh;
        pointAt(fresh.baseURL().toString());
        fresh.answer("POST", runsPath, ok(runStatus("queued")));
        fresh.answerInTurn("GET", runPath, item.polls);
        if (!item.failure) {
            EXPECT_EQ(run([this] { return client().runZadSession(session, "blueprint"); }).run.status, "succeeded");
        } else {
            const auto error = clientError([this] { return client().runZadSession(session, "blueprint"); });
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->statusCode(), *item.failure);
        }
        EXPECT_EQ(fresh.requestsTo(runPath).size(), item.polls.size());
    }
}

TEST_F(ZadRunsTest, givesUpAfterTheWaitLimit)
{
    server.answer("POST", runsPath, ok(runStatus("running")));
    server.answer("GET", runPath, ok(runStatus("running")));
    const auto error = clientError([this] { return client().runZadSession(session, "blueprint"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), QStringLiteral("model_timeout"));
    EXPECT_EQ(error->statusCode(), 504);
    EXPECT_EQ(error->message(), QStringLiteral("Zad took too long to respond. Try again."));
    EXPECT_EQ(server.requestsTo(runPath).size(), 210) << "one poll every 2 s for 420 s";
}

TEST_F(ZadRunsTest, adoptsTheRunInProgress)
{
    server.refuse("POST", runsPath, 409, "ai_run_in_progress", "Busy.");
    server.answer("GET", runsPath, ok(runStatus("running")));
    server.answer("GET", runPath, ok(runStatus("completed")));
    const auto turn = run([this] { return client().runAutomationTurn(session); });
    EXPECT_FALSE(turn.artifact.has_value()) << "a text-only answer is a success here";
    EXPECT_EQ(turn.run.status, QStringLiteral("completed"));
    EXPECT_EQ(server.requestsTo(runsPath).size(), 2);
    EXPECT_EQ(FakeCloudServer::jsonBody(server.requestsTo(runsPath).first()).toObject().value("phase"), "automation");

    // The same finish without an artifact fails a project run.
    const auto error = clientError([this] { return client().runZadSession(session, "blueprint"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), QStringLiteral("ai_tool_failed"));
}

TEST_F(ZadRunsTest, carriesTheArtifactOfAnAutomationTurn)
{
    server.answer("POST", runsPath, ok(runStatus("done", artifact)));
    const auto turn = run([this] { return client().runAutomationTurn(session); });
    ASSERT_TRUE(turn.artifact.has_value());
    EXPECT_EQ(turn.artifact->id, QUuid(QStringLiteral("{CCCCCCCC-1111-4222-8333-444444444444}")));
    EXPECT_EQ(turn.assistantText, QStringLiteral("Done."));
}

} // namespace
} // namespace zavovoz::testing
