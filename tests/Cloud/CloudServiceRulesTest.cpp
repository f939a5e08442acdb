#include "Cloud/CloudGzip.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudDeepLinks.h"
#include "TestSupport/FakeCloudServer.h"

#include <QRandomGenerator>
#include <QSettings>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using namespace zavovoz::cloud;
using Kind = ZavovozAPIEndpoint::Kind;

const QUuid upperID(QStringLiteral("{6F1C2B9A-3D4E-4F50-8A61-7B8C9D0E1F20}"));
const QUuid otherID(QStringLiteral("{0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}"));
const QString p = QStringLiteral("6f1c2b9a-3d4e-4f50-8a61-7b8c9d0e1f20");
const QString o = QStringLiteral("0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9");

class CloudBaseURLTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
        QSettings().remove(QStringLiteral("Zavovoz.cloud.apiBaseURL"));
    }
};

TEST(CloudServiceRules, endpointsGiveTheirPathsAndRouteNames)
{
    const struct {
        ZavovozAPIEndpoint endpoint;
        QString path;
        const char* route;
    } cases[] = {
        { ZavovozAPIEndpoint::automationWebhook(upperID, otherID),
            "/api/v1/projects/" + p + "/automations/" + o + "/webhook",
            "api_v1_projects_projectId_automations_automationId_webhook" },
        { ZavovozAPIEndpoint::automationWebhookReset(upperID, otherID),
            "/api/v1/projects/" + p + "/automations/" + o + "/webhook/reset",
            "api_v1_projects_projectId_automations_automationId_webhook_reset" },
        { ZavovozAPIEndpoint::zadArtifact(upperID), "/api/v1/ai/artifacts/" + p, "api_v1_ai_artifacts_artifactId" },
        { ZavovozAPIEndpoint::zadArtifactApply(upperID), "/api/v1/ai/artifacts/" + p + "/apply",
            "api_v1_ai_artifacts_artifactId_apply" },
        { ZavovozAPIEndpoint::zadSessionMessages(upperID), "/api/v1/ai/sessions/" + p + "/messages",
            "api_v1_ai_sessions_sessionId_messages" },
        { ZavovozAPIEndpoint::zadSessionRun(upperID, otherID), "/api/v1/ai/sessions/" + p + "/runs/" + o,
            "api_v1_ai_sessions_sessionId_runs_runId" },
        { ZavovozAPIEndpoint::zadSessionRuns(upperID), "/api/v1/ai/sessions/" + p + "/runs",
            "api_v1_ai_sessions_sessionId_runs" },
        { ZavovozAPIEndpoint::project(upperID), "/api/v1/projects/" + p, "api_v1_projects_projectId" },
        { ZavovozAPIEndpoint::project(otherID), "/api/v1/projects/" + o, "api_v1_projects_projectId" },
        { ZavovozAPIEndpoint::projectChanges(upperID), "/api/v1/projects/" + p + "/changes",
            "api_v1_projects_projectId_changes" },
        { ZavovozAPIEndpoint::projectFiles(upperID), "/api/v1/projects/" + p + "/files",
            "api_v1_projects_projectId_files" },
        { ZavovozAPIEndpoint::projectFileUploadToken(upperID), "/api/v1/projects/" + p + "/files/upload-token",
            "api_v1_projects_projectId_files_upload_token" },
        { ZavovozAPIEndpoint::projectCollaborator(upperID, "user_AbC"),
            "/api/v1/projects/" + p + "/collaborators/user_AbC", "api_v1_projects_projectId_collaborators_userId" },
        { ZavovozAPIEndpoint::projectCollaborators(upperID), "/api/v1/projects/" + p + "/collaborators",
            "api_v1_projects_projectId_collaborators" },
        { ZavovozAPIEndpoint::projectInvitationResolve(upperID), "/api/v1/project-invitations/" + p + "/resolve",
            "api_v1_project_invitations_invitationId_resolve" },
        { ZavovozAPIEndpoint::projectInvitations(upperID), "/api/v1/projects/" + p + "/invitations",
            "api_v1_projects_projectId_invitations" },
        { ZavovozAPIEndpoint::projectLock(upperID), "/api/v1/projects/" + p + "/lock",
            "api_v1_projects_projectId_lock" },
        { ZavovozAPIEndpoint::projectSnapshot(upperID), "/api/v1/projects/" + p + "/snapshot",
            "api_v1_projects_projectId_snapshot" },
        { ZavovozAPIEndpoint::fixed(Kind::analyticsQueries), "/api/v1/internal/analytics/queries",
            "api_v1_internal_analytics_queries" },
        { ZavovozAPIEndpoint::fixed(Kind::bootstrap), "/api/v1/bootstrap", "api_v1_bootstrap" },
        { ZavovozAPIEndpoint::fixed(Kind::me), "/api/v1/me", "api_v1_me" },
        { ZavovozAPIEndpoint::fixed(Kind::onboarding), "/api/v1/onboarding", "api_v1_onboarding" },
        { ZavovozAPIEndpoint::fixed(Kind::zadCapabilities), "/api/v1/ai/capabilities", "api_v1_ai_capabilities" },
        { ZavovozAPIEndpoint::fixed(Kind::zadSessions), "/api/v1/ai/sessions", "api_v1_ai_sessions" },
        { ZavovozAPIEndpoint::fixed(Kind::projects), "/api/v1/projects", "api_v1_projects" },
        { ZavovozAPIEndpoint::fixed(Kind::redditAuthorize), "/api/v1/integrations/reddit/authorize",
            "api_v1_integrations_reddit_authorize" },
        { ZavovozAPIEndpoint::fixed(Kind::redditDisconnect), "/api/v1/integrations/reddit/disconnect",
            "api_v1_integrations_reddit_disconnect" },
        { ZavovozAPIEndpoint::fixed(Kind::redditSearch), "/api/v1/integrations/reddit/search",
            "api_v1_integrations_reddit_search" },
        { ZavovozAPIEndpoint::fixed(Kind::redditStatus), "/api/v1/integrations/reddit/status",
            "api_v1_integrations_reddit_status" },
        { ZavovozAPIEndpoint::fixed(Kind::redditSubreddits), "/api/v1/integrations/reddit/subreddits",
            "api_v1_integrations_reddit_subreddits" },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(item.endpoint.path(), item.path);
        EXPECT_EQ(item.endpoint.routeName(), QLatin1String(item.route)) << item.path.toStdString();
    }
}

TEST_F(CloudBaseURLTest, followsTheOverridesInTheirOrder)
{
    EXPECT_EQ(cloudAPIBaseURL(), defaultCloudAPIBaseURL());
    QSettings().setValue(QStringLiteral("Zavovoz.cloud.apiBaseURL"), QStringLiteral("https://settings.example"));
    EXPECT_EQ(cloudAPIBaseURL(), QUrl(QStringLiteral("https://settings.example")));
    qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", " \t\n");
    EXPECT_EQ(cloudAPIBaseURL(), QUrl(QStringLiteral("https://settings.example")));
    qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", "  https://env.example:8443/prefix?x=1 \n");
    EXPECT_EQ(cloudAPIBaseURL(), QUrl(QStringLiteral("https://env.example:8443/prefix?x=1")));
    // Only scheme, host and port of the base are kept; the route's path and query replace the rest.
    EXPECT_EQ(ZavovozCloudClient::url(ZavovozAPIEndpoint::project(upperID)).toString(),
        "https://env.example:8443/api/v1/projects/" + p);
    EXPECT_EQ(ZavovozCloudClient::url(ZavovozAPIEndpoint::project(upperID), { { "sinceVersion", QStringLiteral("0") } })
                  .toString(),
        "https://env.example:8443/api/v1/projects/" + p + "?sinceVersion=0");
}

TEST(CloudServiceRules, sendTokensOnlyOverHTTPSOrToThisMachine)
{
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        { "https://zavovoz.app", true },
        { "http://127.0.0.1:8080", true },
        { "http://127.0.0.9", true },
        { "http://localhost:3000", true },
        { "http://[::1]:3000", true },
        { "http://zavovoz.local:3000", false },
        { "http://example.com", false },
        { "ftp://example.com", false },
    };
    for (const auto& item : cases) {
        const auto refusal = insecureCloudBaseURLRefusal(QUrl(QString::fromLatin1(item.url)));
        EXPECT_EQ(!refusal.has_value(), item.accepted) << item.url;
    }
    EXPECT_EQ(insecureCloudBaseURLRefusal(QUrl(QStringLiteral("http://user:secret@example.com/x?y=1"))),
        QStringLiteral("Zavovoz Cloud needs a secure connection, but its address http://example.com does not use "
                       "HTTPS. Nothing was sent."));
}

TEST(CloudServiceRules, tellLocalDevelopmentHosts)
{
    const struct {
        const char* url;
        bool local;
    } cases[] = {
        { "http://LOCALHOST:9999", true },
        { "http://127.0.0.1", true },
        { "http://zavovoz.localhost", true },
        { "http://zavovoz.local", true },
        { "http://127.0.0.2", false },
        { "http://other.localhost", false },
        { "file:///tmp/x", false },
    };
    for (const auto& item : cases)
        EXPECT_EQ(isLocalCloudBaseURL(QUrl(QString::fromLatin1(item.url))), item.local) << item.url;
}

TEST(CloudServiceRules, giveEachErrorItsSentence)
{
    const struct {
        ZavovozCloudClientError error;
        QString text;
    } cases[] = {
        { ZavovozCloudClientError::snapshotTooLarge(30'000'000, 1),
            "This project is about 30 MB. Zavovoz Cloud projects can be up to 26.2 MB of saved data. Keep it local "
            "or split it before moving it to Cloud." },
        { ZavovozCloudClientError::requestTooLarge(1, 2),
            "This project is too large to upload to Zavovoz Cloud right now. Keep it local or split it before moving "
            "it to Cloud." },
        { ZavovozCloudClientError::server("c", "Service text.", 500), "Service text." },
        { ZavovozCloudClientError::transport("Network text."), "Network text." },
        { ZavovozCloudClientError::notConnected(), "Sign in to Zavovoz Cloud first." },
        { ZavovozCloudClientError::missingSnapshot(), "The cloud project did not include saved project data." },
        { ZavovozCloudClientError::invalidResponse(), "Zavovoz Cloud returned an invalid response." },
    };
    for (const auto& item : cases)
        EXPECT_EQ(item.error.message(), item.text);
    EXPECT_EQ(snapshotTooLargeMessage(std::nullopt),
        "Zavovoz Cloud projects can be up to 26.2 MB of saved data. Keep it local or split it before moving it to "
        "Cloud.");
}

// Sizes read in the file style: decimal units, whole kilobytes, one decimal for megabytes.
TEST(CloudServiceRules, byteCountsReadInTheFileStyle)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        { 0, "Zero KB" },
        { 1, "1 byte" },
        { 12, "12 bytes" },
        { 999, "999 bytes" },
        { 2'000, "2 KB" },
        { 2'048, "2 KB" },
        { 999'499, "999 KB" },
        { 999'999, "1 MB" },
        { 1'000'000, "1 MB" },
        { 1'500'000, "1.5 MB" },
        { 26'214'400, "26.2 MB" },
        { 3'456'000'000, "3.46 GB" },
    };
    for (const auto& item : cases)
        EXPECT_EQ(cloudByteCountText(item.bytes), QString::fromLatin1(item.text)) << item.bytes;
}

// The failure reports: which failures reach analytics, and how severe they count.
TEST(CloudServiceRules, reportOnlyUnexpectedFailures)
{
    const struct {
        ZavovozCloudClientError error;
        bool reported;
        const char* severity;
    } cases[] = {
        { ZavovozCloudClientError::server("version_conflict", "m", 409), false, "warning" },
        { ZavovozCloudClientError::server("project_not_found", "m", 404), false, "warning" },
        { ZavovozCloudClientError::server("version_conflict", "m", 503), true, "error" },
        { ZavovozCloudClientError::server("unauthorized", "m", 403), true, "warning" },
        { ZavovozCloudClientError::server("posthog_invalid_response", "m", 302), true, "warning" },
        { ZavovozCloudClientError::server("anything", "m", 401), true, "warning" },
        { ZavovozCloudClientError::server("rate", "m", 429), true, "warning" },
        { ZavovozCloudClientError::notConnected(), false, "warning" },
        { ZavovozCloudClientError::requestTooLarge(1, 1), false, "warning" },
        { ZavovozCloudClientError::snapshotTooLarge(1, 1), false, "warning" },
        { ZavovozCloudClientError::transport("t"), true, "warning" },
        { ZavovozCloudClientError::invalidResponse(), true, "error" },
        { ZavovozCloudClientError::missingSnapshot(), true, "error" },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ZavovozCloudClient::isReportedFailure(item.error), item.reported) << item.error.what();
        EXPECT_EQ(ZavovozCloudClient::failureSeverity(item.error), QLatin1String(item.severity)) << item.error.what();
    }
    auto reporter = std::make_shared<RecordingCloudFailureReporter>();
    const ZavovozCloudClient client({ std::make_shared<FakeCloudSessionTokens>(), reporter, nullptr });
    client.reportFailure(ZavovozCloudClientError::invalidResponse(), ZavovozAPIEndpoint::projectLock(upperID), "post");
    ASSERT_EQ(reporter->reports().size(), 1);
    const CloudFailureReport report = reporter->reports().first();
    EXPECT_EQ(report.area, QStringLiteral("cloud"));
    EXPECT_EQ(report.operation, QStringLiteral("cloud_request"));
    EXPECT_FALSE(report.expected);
    EXPECT_EQ(report.properties.value("endpoint"), QStringLiteral("api_v1_projects_projectId_lock"));
    EXPECT_EQ(report.properties.value("http_method"), QStringLiteral("POST"));
}

TEST(CloudServiceRules, wordTransportFailuresByHostAndCode)
{
    const QUrl local(QStringLiteral("http://127.0.0.1:4010"));
    const QUrl remote(QStringLiteral("https://zavovoz.app"));
    const struct {
        CloudLoadingError code;
        QUrl base;
        std::optional<int> health;
        QString text;
    } cases[] = {
        { CloudLoadingError::timedOut, local, 404,
            "Zavovoz found the local server at http://127.0.0.1:4010, but /api/health returned 404. Start it from "
            "landing-page with npm run dev, then try again." },
        { CloudLoadingError::timedOut, local, 200,
            "Zavovoz cannot reach the local Cloud server at http://127.0.0.1:4010. /api/health returned HTTP 200." },
        { CloudLoadingError::cannotConnectToHost, local, std::nullopt,
            "Zavovoz cannot reach the local Cloud server at http://127.0.0.1:4010. Start it from landing-page with npm "
            "run dev, then try again." },
        { CloudLoadingError::cannotFindHost, remote, std::nullopt,
            "Zavovoz cannot reach Zavovoz Cloud. Check your connection and try again." },
        { CloudLoadingError::dnsLookupFailed, remote, 404,
            "Zavovoz cannot reach Zavovoz Cloud. Check your connection and try again." },
        { CloudLoadingError::networkConnectionLost, remote, std::nullopt,
            "Your computer is offline. Connect to the internet and try again." },
        { CloudLoadingError::timedOut, remote, std::nullopt,
            "Zavovoz Cloud took too long to respond. Try again in a moment." },
        { CloudLoadingError::cancelled, remote, std::nullopt, "The Zavovoz Cloud request was cancelled." },
        { CloudLoadingError::other, remote, std::nullopt, "The platform's own words." },
    };
    for (const auto& item : cases) {
        const auto error
            = ZavovozCloudClient::transportError({ item.code, "The platform's own words." }, item.base, item.health);
        EXPECT_EQ(error.kind(), ZavovozCloudClientError::Kind::transport);
        EXPECT_EQ(error.message(), item.text);
    }
}

TEST(CloudServiceRules, checkSnapshotsAgainstTheirLimit)
{
    Workbook workbook;
    EXPECT_EQ(ZavovozCloudSnapshotRequest::fromWorkbook(workbook).createdByAppVersion,
        ZavovozCloudClient::builtInAppVersion());
    auto request = ZavovozCloudSnapshotRequest::fromWorkbook(workbook, std::nullopt);
    EXPECT_EQ(request.snapshotFormatVersion, 1);
    EXPECT_EQ(request.projectSchemaVersion, 5);
    EXPECT_FALSE(encodeCloudJson(request).contains("createdByAppVersion"));

    QList<SpreadsheetSheet> sheets { SpreadsheetSheet(), SpreadsheetSheet() };
    sheets[1].setColumnTypes({ { 1, SheetColumnType::text }, { 3, SheetColumnType::file } });
    workbook.setSheets(sheets);
    EXPECT_EQ(ZavovozCloudSnapshotRequest::fromWorkbook(workbook, std::nullopt).projectSchemaVersion, 6);
    workbook.setRecordLinks(
        { WorkbookRecordLink { QUuid::createUuid(), QUuid::createUuid(), { QUuid::createUuid() } } });
    request = ZavovozCloudSnapshotRequest::fromWorkbook(workbook, QStringLiteral(""));
    EXPECT_EQ(request.snapshotFormatVersion, 2);

    // Grown to exactly the limit by the version text, then one byte over it.
    const qint64 base = encodeCloudJson(request).size();
    request.createdByAppVersion = QString(cloudSnapshotByteLimit - base, QLatin1Char('v'));
    EXPECT_EQ(snapshotByteCount(workbook, request.createdByAppVersion), cloudSnapshotByteLimit);
    EXPECT_NO_THROW(request.validateSize());
    request.createdByAppVersion->append(QLatin1Char('v'));
    try {
        request.validateSize();
        ADD_FAILURE() << "passed";
    } catch (const ZavovozCloudClientError& error) {
        EXPECT_EQ(error.kind(), ZavovozCloudClientError::Kind::snapshotTooLarge);
        EXPECT_EQ(error.byteCount(), cloudSnapshotByteLimit + 1);
        EXPECT_EQ(error.limit(), cloudSnapshotByteLimit);
    }
}

TEST(CloudServiceRules, gzipBodiesAsOneMember)
{
    EXPECT_EQ(crc32Of(QByteArrayView("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32Of(QByteArrayView()), 0u);
    EXPECT_EQ(gzipInitialCapacity(1'025), 1'089);
    EXPECT_EQ(gzipInitialCapacity(1'000'000), 1'001'953);

    QByteArray random(4'000, '\0');
    QRandomGenerator generator(7);
    for (char& byte : random)
        byte = char(generator.bounded(256));
    for (const QByteArray& input : { QByteArray(5'000, 'a'), random, QByteArray("x") }) {
        const auto compressed = gzipCompressed(input);
        ASSERT_TRUE(compressed.has_value());
        EXPECT_EQ(compressed->left(10), QByteArray::fromHex("1f8b08000000000000ff"));
        EXPECT_EQ(gunzip(*compressed), input);
        const QByteArray trailer = compressed->right(8);
        const auto le = [&](int offset) {
            return quint32(quint8(trailer[offset])) | quint32(quint8(trailer[offset + 1])) << 8
                | quint32(quint8(trailer[offset + 2])) << 16 | quint32(quint8(trailer[offset + 3])) << 24;
        };
        EXPECT_EQ(le(0), crc32Of(input));
        EXPECT_EQ(le(4), quint32(input.size()));
        EXPECT_EQ(gzipCompressed(input), compressed) << "equal inputs give equal outputs";
    }
}

TEST(CloudServiceRules, readTheCloudLinks)
{
    const QUrl invitation(QStringLiteral(
        "zavovoz://"
        "cloud-refresh?next=accept-invitation&projectInviteId=%20&project_invite_id=inv-9&__clerk_ticket=%20t1%20"));
    const auto context = invitationCallbackContext(invitation);
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(context->projectInviteID, QStringLiteral("inv-9"));
    EXPECT_EQ(context->ticket, QStringLiteral("t1"));
    EXPECT_FALSE(context->ticketStatus.has_value());
    EXPECT_EQ(invitationCallbackContext(QUrl(QStringLiteral("zavovoz://cloud-refresh?next=accept-invitation"))),
        ZavovozCloudInvitationCallbackContext {});
    EXPECT_FALSE(invitationCallbackContext(QUrl(QStringLiteral("zavovoz://cloud-refresh?next=other"))).has_value());

    EXPECT_EQ(cloudRefreshNextIntent(QUrl(QStringLiteral("zavovoz://cloud-refresh?next=anything%20else"))),
        QStringLiteral("anything else"));
    EXPECT_FALSE(cloudRefreshNextIntent(QUrl(QStringLiteral("zavovoz://cloud-auth?next=x"))).has_value());
    EXPECT_EQ(
        deepLinkAction(QUrl(QStringLiteral("zavovoz://cloud-auth?next=share-active-project&next=accept-invitation"))),
        QStringLiteral("share-active-project"));
    EXPECT_FALSE(deepLinkAction(QUrl(QStringLiteral("zavovoz://cloud-auth?next=delete-everything"))).has_value());
    EXPECT_FALSE(deepLinkAction(QUrl(QStringLiteral("zavovoz://cloud-auth?next"))).has_value());
    EXPECT_TRUE(isRedditAuthCallbackURL(QUrl(QStringLiteral("zavovoz://reddit-auth?status=ok"))));
    EXPECT_FALSE(isCloudAuthURL(QUrl(QStringLiteral("https://cloud-auth/?next=x"))));
    // Both sign-in links carry their next intent, whatever it holds; dropping it keeps the rest.
    EXPECT_EQ(cloudLinkNextIntent(QUrl(QStringLiteral("zavovoz://cloud-auth?next=x"))), QStringLiteral("x"));
    EXPECT_FALSE(cloudLinkNextIntent(QUrl(QStringLiteral("zavovoz://reddit-auth?next=x"))).has_value());
    EXPECT_EQ(withoutNextIntent(QUrl(QStringLiteral("zavovoz://cloud-refresh?a=1&next=share-active-project&b=%202"))),
        QUrl(QStringLiteral("zavovoz://cloud-refresh?a=1&b=%202")));
    EXPECT_FALSE(withoutNextIntent(QUrl(QStringLiteral("zavovoz://cloud-auth?next=x"))).hasQuery());

    // A later item of a name is never consulted once the first one of that name was blank.
    const QList<CloudQueryItem> items { { "a", QString("") }, { "a", QString("late") }, { "b", QString("  v \n") } };
    EXPECT_EQ(firstNonBlankQueryValue({ "a", "b" }, items), QStringLiteral("v"));
    EXPECT_FALSE(firstNonBlankQueryValue({ "a" }, items).has_value());
}

} // namespace
} // namespace zavovoz::testing
