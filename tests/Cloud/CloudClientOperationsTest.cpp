#include "CloudClientHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace zavovoz::testing {
namespace {

using namespace zavovoz::cloud;

const QUuid opsProject(QStringLiteral("{6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20}"));
const QUuid opsAutomation(QStringLiteral("{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}"));
const QString opsPath = QStringLiteral("/api/v1/projects/6f1c2b9a-3d4e-4f50-8a61-7b8c9d0e1f20");
const QString webhookPath = opsPath + QStringLiteral("/automations/0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9/webhook");

QJsonObject object(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

QJsonObject opsSummary(const QString& name)
{
    return object(R"({"id":"6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20","name":")" + name.toUtf8()
        + R"(","role":"owner","canEdit":true,"canManage":true,"latestVersion":3,"updatedAt":5})");
}

class CloudClientOperationsTest : public CloudClientHarness { };

// Each operation sends its method, path, query and body, and returns what the answer holds.
TEST_F(CloudClientOperationsTest, sendTheirRoutesAndBodies)
{
    const QJsonObject webhookAnswer { { "webhook",
        object(R"({"automationId":"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9","id":"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9",)"
               R"("projectId":"6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20","status":"active","updatedAt":1})") } };
    const struct {
        const char* name;
        QByteArray method;
        QString path;
        QJsonValue answer;
        std::function<void(const ZavovozCloudClient&)> call;
        QString query;
        QByteArray body; // empty: none sent
    } cases[] = {
        { "project since 0", "GET", opsPath, object(R"({"project":)" + QJsonDocument(opsSummary("P")).toJson() + "}"),
            [](const ZavovozCloudClient& c) { EXPECT_EQ(c.project(opsProject, 0).project.name, "P"); },
            "sinceVersion=0", {} },
        { "project", "GET", opsPath, object(R"({"project":)" + QJsonDocument(opsSummary("P")).toJson() + "}"),
            [](const ZavovozCloudClient& c) { EXPECT_FALSE(c.project(opsProject).snapshot.has_value()); }, "", {} },
        { "rename returns the service's name", "PATCH", opsPath, QJsonObject { { "project", opsSummary("Kept") } },
            [](const ZavovozCloudClient& c) { EXPECT_EQ(c.renameProject(opsProject, "Asked").name, "Kept"); }, "",
            R"({"name":"Asked"})" },
        { "release without token", "DELETE", opsPath + "/lock", QJsonObject {},
            [](const ZavovozCloudClient& c) { c.releaseEditLock(opsProject, std::nullopt); }, "", "{}" },
        { "invitation", "POST", opsPath + "/invitations", object(R"({"access":[],"invitations":[]})"),
            [](const ZavovozCloudClient& c) {
                EXPECT_TRUE(
                    c.inviteCollaborator(opsProject, "e@x.y", ZavovozCloudProjectRole::editor).access.isEmpty());
            },
            "", R"({"email":"e@x.y","role":"editor"})" },
        { "webhook off", "PATCH", webhookPath, webhookAnswer,
            [](const ZavovozCloudClient& c) {
                EXPECT_TRUE(
                    c.updateAutomationWebhook(opsProject, opsAutomation, { QStringLiteral("disabled") }).webhook);
            },
            "", R"({"status":"disabled"})" },
        { "webhook reset", "POST", webhookPath + "/reset", webhookAnswer,
            [](const ZavovozCloudClient& c) {
                EXPECT_TRUE(c.resetAutomationWebhook(opsProject, opsAutomation).webhook);
            },
            "", {} },
        { "webhook removal", "DELETE", webhookPath, QJsonValue(),
            [](const ZavovozCloudClient& c) { c.deleteAutomationWebhook(opsProject, opsAutomation); }, "", {} },
        { "projects", "GET", "/api/v1/projects", QJsonObject { { "projects", QJsonArray { opsSummary("A") } } },
            [](const ZavovozCloudClient& c) { EXPECT_EQ(c.fetchProjects().size(), 1); }, "", {} },
        { "subreddits", "GET", "/api/v1/integrations/reddit/subreddits",
            object(
                R"({"subreddits":[{"name":"x","over18":false,"publicDescription":"d","title":"X","subscribers":4}]})"),
            [](const ZavovozCloudClient& c) { EXPECT_EQ(c.fetchRedditSubreddits().first().subscribers, 4); }, "", {} },
        { "search", "POST", "/api/v1/integrations/reddit/search", object(R"({"posts":[]})"),
            [](const ZavovozCloudClient& c) {
                EXPECT_TRUE(c.searchReddit({ "tools", std::nullopt, "relevance", "month", 10 }).isEmpty());
            },
            "", R"({"query":"tools","sort":"relevance","time":"month","limit":10})" },
        { "upload grant", "POST", opsPath + "/files/upload-token",
            object(R"({"uploadUrl":"https://s/u","method":"PUT","headers":{},"pathname":"p"})"),
            [](const ZavovozCloudClient& c) {
                EXPECT_EQ(c.fileUploadToken(opsProject, { "a.png", "image/png", 3 }).method, "PUT");
            },
            "", R"({"filename":"a.png","contentType":"image/png","size":3})" },
        { "assistant session", "POST", "/api/v1/ai/sessions",
            object(R"({"session":{"id":"6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20","mode":"create_project","status":"open",)"
                   R"("title":"CRM"}})"),
            [](const ZavovozCloudClient& c) { EXPECT_EQ(c.createZadSession("Make a CRM").title, "CRM"); }, "",
            R"({"initialMessage":"Make a CRM","mode":"create_project"})" },
        { "assistant message", "POST", "/api/v1/ai/sessions/6f1c2b9a-3d4e-4f50-8a61-7b8c9d0e1f20/messages",
            QJsonValue(), [](const ZavovozCloudClient& c) { c.appendZadMessage(opsProject, "More."); }, "",
            R"({"text":"More."})" },
        { "automation artifact", "GET", "/api/v1/ai/artifacts/6f1c2b9a-3d4e-4f50-8a61-7b8c9d0e1f20",
            object(R"({"artifact":{"artifactType":"automation","id":"6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20"}})"),
            [](const ZavovozCloudClient& c) { EXPECT_EQ(c.fetchAutomationArtifact(opsProject).status, "ready"); }, "",
            {} },
        { "artifact apply", "POST", "/api/v1/ai/artifacts/6f1c2b9a-3d4e-4f50-8a61-7b8c9d0e1f20/apply", QJsonValue(),
            [](const ZavovozCloudClient& c) { c.applyArtifact(opsProject); }, "", {} },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        if (item.answer.isUndefined() || item.answer.isNull())
            server.answer(item.method, item.path, FakeCloudServer::json(200, "not json"));
        else
            server.succeed(item.method, item.path, item.answer);
        run([&] { item.call(client()); });
        ASSERT_FALSE(server.requests().isEmpty());
        const auto& request = server.requests().last();
        EXPECT_EQ(request.method, item.method);
        EXPECT_EQ(request.path, item.path);
        EXPECT_EQ(request.query, item.query);
        if (item.body.isEmpty()) {
            EXPECT_TRUE(request.body.isEmpty());
        } else {
            EXPECT_EQ(FakeCloudServer::jsonBody(request), QJsonDocument::fromJson(item.body).object());
        }
    }
    EXPECT_TRUE(reporter->reports().isEmpty());
}

TEST_F(CloudClientOperationsTest, refuseAnswersTheyCannotUse)
{
    server.answer("POST", opsPath + "/lock", FakeCloudServer::json(200, R"({"meta":{}})"));
    const auto lock = clientError([this] { return client().acquireEditLock(opsProject); });
    ASSERT_TRUE(lock.has_value());
    EXPECT_EQ(lock->kind(), ZavovozCloudClientError::Kind::invalidResponse);
    ASSERT_EQ(reporter->reports().size(), 1);
    EXPECT_EQ(
        reporter->reports().first().properties.value("endpoint"), QStringLiteral("api_v1_projects_projectId_lock"));
    EXPECT_EQ(reporter->reports().first().properties.value("http_method"), QStringLiteral("POST"));

    server.succeed("POST", "/api/v1/integrations/reddit/authorize", QJsonObject { { "url", "" } });
    const auto authorize = clientError([this] { return client().redditAuthorizationURL(); });
    ASSERT_TRUE(authorize.has_value());
    EXPECT_EQ(authorize->kind(), ZavovozCloudClientError::Kind::invalidResponse);
    EXPECT_EQ(reporter->reports().size(), 1) << "a link that does not parse is not reported";
    server.succeed("POST", "/api/v1/integrations/reddit/authorize",
        QJsonObject { { "url", "https://www.reddit.com/api/v1/authorize?state=s" } });
    EXPECT_EQ(run([this] { return client().redditAuthorizationURL(); }).host(), QStringLiteral("www.reddit.com"));

    server.answer("DELETE", opsPath, FakeCloudServer::json(204, ""));
    EXPECT_NO_THROW(run([this] { client().deleteProject(opsProject); }));
}

// Uploads go to the granted address with the granted headers only, and read the storage's
// own answer.
TEST_F(CloudClientOperationsTest, uploadFilesToTheGrantedAddress)
{
    ZavovozCloudFileUploadTokenResponse grant;
    grant.uploadUrl = server.baseURL().toString() + QStringLiteral("/blob/a.png");
    grant.method = QStringLiteral("PUT");
    grant.headers = { { "x-content-type", "image/png" } };
    grant.pathname = QStringLiteral("a.png");

    server.answer("PUT", "/blob/a.png", FakeCloudServer::json(201, R"({"url":"https://s/a.png","pathname":"a.png"})"));
    const auto result = run([&] { return client().uploadFile(grant, QByteArray("\x89PNG", 4)); });
    EXPECT_EQ(result.url, QStringLiteral("https://s/a.png"));
    const auto& sent = server.requests().last();
    EXPECT_EQ(sent.body, QByteArray("\x89PNG", 4));
    EXPECT_EQ(sent.header("x-content-type"), QByteArray("image/png"));
    EXPECT_FALSE(sent.header("Authorization").has_value());
    EXPECT_FALSE(sent.header("X-Zavovoz-Platform").has_value());

    server.answer("PUT", "/blob/a.png", FakeCloudServer::json(403, "denied"));
    const auto refused = clientError([&] { return client().uploadFile(grant, "x"); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code(), QStringLiteral("blob_upload_failed"));
    EXPECT_EQ(refused->statusCode(), 403);
    EXPECT_EQ(refused->message(), QStringLiteral("The file could not be uploaded. Please try again."));

    const qsizetype sentBefore = server.requests().size();
    grant.uploadUrl = QStringLiteral("not a url");
    const auto invalid = clientError([&] { return client().uploadFile(grant, "x"); });
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(invalid->kind(), ZavovozCloudClientError::Kind::invalidResponse);
    EXPECT_EQ(server.requests().size(), sentBefore);
    EXPECT_TRUE(reporter->reports().isEmpty());
}

// A pool thread lives on after its task, until the process ends: a network manager (and the
// thread it runs its connections on) that an exchange kept for it would end only then, racing
// the exit. The exchange reads its answer on the calling thread and starts none.
TEST_F(CloudClientOperationsTest, anExchangeLeavesNoNetworkThreadBehind)
{
    const QByteArray networkThread = "QNetworkAccess"; // "QNetworkAccessManager thread", as the system cuts it
    const int before = threadsNamed(networkThread);
    server.answer("GET", "/api/v1/projects",
        FakeCloudServer::json(
            200, FakeCloudServer::envelope(QJsonObject { { "projects", QJsonArray { opsSummary("A") } } }), 300));
    auto fetched = PoolTask::run(*QThreadPool::globalInstance(), [&] { return client().fetchProjects().size(); });
    ASSERT_TRUE(server.waitForRequests(1, 10'000));
    EXPECT_EQ(threadsNamed(networkThread), before);
    ASSERT_TRUE(waitForCondition([&] { return fetched.isFinished(); }, 10'000));
    EXPECT_EQ(fetched.result(), 1);
    EXPECT_EQ(threadsNamed(networkThread), before);
}

} // namespace
} // namespace zavovoz::testing
