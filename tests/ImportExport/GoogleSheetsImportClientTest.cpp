/*
 * Runs the sheet import client against a local fake HTTP server and checks the request it sends,
 * the response or exception its future carries, and the log lines it writes. The fixture points
 * the client at that server through an environment variable, so a test that wants another base
 * must set it before it calls run(). run() waits for the future and folds both endings into an
 * Outcome, from which small helpers pick out a typed failure. A test that expects an answer
 * registers it with the server first, then imports, then reads the recorded requests and the
 * captured log.
 */
#include "ImportExport/GoogleSheets/GoogleSheetsImportClient.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportError.h"
#include "Support/TransportError.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/LogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

const QString importPath = QStringLiteral("/api/google-sheets/import");
const QString sheetLink = QStringLiteral("https://docs.google.com/spreadsheets/d/1AbCdEfGhIjKlMnOp_-9/edit#gid=0");
// One table with one field and one record with one filled cell, which is where the counts of 1 in
// the decoded log line come from. It has no identifiers, links or warnings, so a successful import
// of it also shows that these may be absent.
const QByteArray validBody = R"({"source":{"type":"google_sheets","spreadsheetId":"1AbC"},
    "project":{"name":"Plan","tables":[{"name":"Tasks","fields":[{"name":"Title","type":"text"}],
    "records":[{"cells":{"Title":"Write"}}]}]}})";

// How one import ended: the response, or the failure the future carried.
struct Outcome {
    std::optional<GoogleSheetsImportResponse> response;
    // Set only when result() throws, so a null pointer goes with a filled response.
    std::exception_ptr failure;
};

// gtest builds a new fixture object for each test, so each test has its own server and its own log
// capture.
class GoogleSheetsImportClientTest : public ::testing::Test {
protected:
    void SetUp() override { setBase(server.baseURL().toString()); }
    // The variable belongs to the whole process. Left set, it would point later tests at a server
    // that ended with its fixture.
    void TearDown() override { qunsetenv(GoogleSheetsImportClient::baseURLVariable); }

    static void setBase(const QString& base) { qputenv(GoogleSheetsImportClient::baseURLVariable, base.toUtf8()); }

    // The default argument is evaluated at each call, so the client is built after any setBase()
    // the test has made.
    Outcome run(const QString& link, const GoogleSheetsImportClient& client = GoogleSheetsImportClient())
    {
        QFuture<GoogleSheetsImportResponse> future = client.importSheet(link);
        // result() below blocks until the future ends, so the wait comes first and records a test
        // failure if the import takes too long.
        EXPECT_TRUE(waitForCondition([&] { return future.isFinished(); }));
        Outcome outcome;
        try {
            // result() rethrows an exception stored in the future, which is how a failed import
            // gets to the catch below.
            outcome.response = future.result();
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    }

    // Finds the type behind the stored pointer by rethrowing it. Both a success and an exception
    // of another type give nullopt, so a test that needs to tell those two apart must look at the
    // Outcome itself.
    static std::optional<GoogleSheetsImportError> importError(const Outcome& outcome)
    {
        try {
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
        } catch (const GoogleSheetsImportError& error) {
            return error;
        } catch (...) {
        }
        return std::nullopt;
    }

    FakeHttpServer server;
    LogCapture log { "GoogleSheetsImport" };
};

TEST_F(GoogleSheetsImportClientTest, SendsOnePostWithTheLinkAndReturnsTheDecodedAnswer)
{
    // The values are the status, the headers, the body and the delay of the answer in
    // milliseconds.
    server.answer("POST", importPath, { 200, { { "x-zavovoz-import-request-id", "req-42" } }, validBody, 0 });
    const Outcome outcome = run(sheetLink);
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->apiRequestID, "req-42");
    EXPECT_EQ(outcome.response->project.name, "Plan");

    // Exactly one request: a repeated or probing request would fail here, and first() needs a
    // non-empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpServer::Request& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, importPath);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_FALSE(request.header("Authorization").has_value());
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // The whole key list is compared, so an extra property in the body fails as well as a missing
    // one.
    EXPECT_EQ(body.keys(), QStringList({ "sheetUrl" }));
    EXPECT_EQ(body.value("sheetUrl").toString(), sheetLink);

    const QString prefix = QStringLiteral("[Zavovoz][GoogleSheetsImport] ");
    // ASSERT stops the test on another count, because the at() calls below need all three lines.
    ASSERT_EQ(log.lines().size(), 3) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().at(0),
        prefix + "Desktop request started sheet_id=1AbCdEfG...p_-9 endpoint=" + server.baseURL().toString()
            + importPath);
    // Only the start is compared, as the elapsed time differs from run to run. The 20-character
    // sheet id is logged as its first 8 and last 4 characters.
    EXPECT_TRUE(log.lines().at(1).startsWith(prefix
        + "Desktop response received sheet_id=1AbCdEfG...p_-9 api_request_id=req-42 status=200 bytes="
        + QString::number(validBody.size()) + " elapsed_ms="));
    EXPECT_EQ(log.lines().at(2),
        prefix
            + "Desktop response decoded sheet_id=1AbCdEfG...p_-9 api_request_id=req-42 project=\"Plan\" tables=1 "
              "fields=1 records=1 non_empty_cells=1 links=0 warnings=0");
}

// The import's own network manager, and the thread it runs its connections on, end with its
// answer; a process-wide one would end only as the process goes.
TEST_F(GoogleSheetsImportClientTest, AnImportEndsTheNetworkThreadItStartedOnceItsAnswerComes)
{
    const QByteArray networkThread = "QNetworkAccess"; // "QNetworkAccessManager thread", as the system cuts it
    // A thread still ending from an earlier test would blur the count, so the test starts only
    // once there is none.
    ASSERT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000));
    server.answer("POST", importPath, { 200, {}, validBody, 0 });
    ASSERT_TRUE(run(sheetLink).response.has_value());
    EXPECT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000));
}

TEST_F(GoogleSheetsImportClientTest, EveryBaseFormReachesTheSameEndpoint)
{
    server.answer("POST", importPath, { 200, {}, validBody, 0 });
    server.answer("POST", "/base" + importPath, { 200, {}, validBody, 0 });
    const QString base = server.baseURL().toString();
    // Surrounding whitespace and one trailing slash must not change the path, and a path already
    // in the base is kept: a base ending in "/base/" leads to "/base" followed by the import path,
    // with no double slash.
    const struct {
        QString base;
        QString path;
    } cases[] = {
        { base, importPath },
        { base + "/", importPath },
        { "  " + base + "/\n", importPath },
        { base + "/base", "/base" + importPath },
        { base + "/base/", "/base" + importPath },
    };
    for (const auto& testCase : cases) {
        setBase(testCase.base);
        const Outcome outcome = run(sheetLink);
        ASSERT_TRUE(outcome.response.has_value()) << testCase.base.toStdString();
        // The answers here carry no request id header, and the response then holds the word
        // "missing" instead.
        EXPECT_EQ(outcome.response->apiRequestID, "missing");
        // The server keeps its requests across the loop, so the newest one belongs to this case.
        EXPECT_EQ(server.requests().last().path, testCase.path) << testCase.base.toStdString();
    }
}

TEST_F(GoogleSheetsImportClientTest, AnswersOutsideSuccessBecomeTheirErrors)
{
    using Kind = GoogleSheetsImportError::Kind;
    const QString retry = QStringLiteral("Import failed. Try again in a moment.");
    // The status is judged before the body: 300 fails although its body is valid, while 204 counts
    // as a success and fails only when its empty body is decoded. An error body is used only if it
    // has a message, so the 502 body loses its code "x" too and logs "unknown". An empty message
    // is still a message and is passed on as it is, not replaced by the retry text.
    const struct {
        int status;
        QByteArray body;
        Kind kind;
        QString description;
        QString line; // the console line that names the failure
    } cases[] = {
        { 404, R"({"error":{"message":"This sheet is not shared."}})", Kind::requestFailed, "This sheet is not shared.",
            "code=unknown message=\"This sheet is not shared.\"" },
        { 403, R"({"error":{"code":"forbidden","message":"No access"},"extra":1})", Kind::requestFailed, "No access",
            "code=forbidden message=\"No access\"" },
        { 400, R"({"error":{"message":""}})", Kind::requestFailed, "", "code=unknown message=\"\"" },
        { 500, "<html>Server error</html>", Kind::requestFailed, retry, "code=unknown message=\"" + retry + "\"" },
        { 502, R"({"error":{"code":"x"}})", Kind::requestFailed, retry, "code=unknown message=\"" + retry + "\"" },
        { 300, validBody, Kind::requestFailed, retry, "Desktop response error" },
        { 204, "", Kind::invalidResponse, "Zavovoz could not read the import response.",
            "Desktop response decode failed" },
        { 200, R"({"source":{"type":"g","spreadsheetId":"1"}})", Kind::invalidResponse,
            "Zavovoz could not read the import response.", "Desktop response decode failed" },
    };
    for (const auto& testCase : cases) {
        // The checks below count matching lines, so lines from the previous case have to go first.
        log.clear();
        // Registering the same method and path again replaces the answer of the previous case.
        server.answer("POST", importPath, { testCase.status, {}, testCase.body, 0 });
        const std::optional<GoogleSheetsImportError> error = importError(run(sheetLink));
        ASSERT_TRUE(error.has_value()) << testCase.status;
        EXPECT_EQ(error->kind(), testCase.kind) << testCase.status;
        EXPECT_EQ(error->errorDescription(), testCase.description) << testCase.status;
        EXPECT_EQ(log.linesContaining(testCase.line).size(), 1) << log.lines().join('\n').toStdString();
        // The spaces around the text make it match a whole status value, and only one line per
        // import may carry it.
        EXPECT_EQ(log.linesContaining(" status=" + QString::number(testCase.status) + " ").size(), 1);
    }
    // The upper end of the success range, next to the 300 that fails above.
    server.answer("POST", importPath, { 299, {}, validBody, 0 });
    EXPECT_TRUE(run(sheetLink).response.has_value()) << "299 is a success";
}

TEST_F(GoogleSheetsImportClientTest, LinksWithoutASheetAreRefusedBeforeAnyRequest)
{
    // An empty id, an id cut off at once by a slash, a path in the wrong case, a link without the
    // path and an empty text. None of them yields a sheet id.
    const char* const links[] = {
        "https://docs.google.com/spreadsheets/d/",
        "https://docs.google.com/spreadsheets/d//edit",
        "https://docs.google.com/SPREADSHEETS/D/1AbC",
        "https://example.com/sheet",
        "",
    };
    for (const char* link : links) {
        log.clear();
        const std::optional<GoogleSheetsImportError> error = importError(run(QString::fromUtf8(link)));
        ASSERT_TRUE(error.has_value()) << link;
        EXPECT_EQ(error->kind(), GoogleSheetsImportError::Kind::invalidURL);
        EXPECT_EQ(error->errorDescription(), "This does not look like a Google Sheets link.");
        // The whole log is compared, so a refused link may not leave a "started" line either.
        EXPECT_EQ(log.lines(),
            QStringList { "[Zavovoz][GoogleSheetsImport] Desktop request rejected before network call: invalid "
                          "Google Sheets URL" });
    }
    // Checked before the valid import below, which adds a request of its own.
    EXPECT_TRUE(server.requests().isEmpty());
    server.answer("POST", importPath, { 200, {}, validBody, 0 });
    // Only the "/spreadsheets/d/" part and an id after it are needed; neither scheme nor host is
    // looked at.
    EXPECT_TRUE(run("anything before /spreadsheets/d/x and after").response.has_value());
}

TEST_F(GoogleSheetsImportClientTest, TheBaseSettingChoosesTheEndpoint)
{
    // A setting of nothing but whitespace counts as not set and gives the built-in address. Only
    // endpointURL() is called for it and for the unset variable, so this test starts no import
    // towards the built-in service.
    setBase(" \n\t ");
    EXPECT_EQ(GoogleSheetsImportClient::endpointURL(),
        QUrl(GoogleSheetsImportClient::builtInBaseAddress() + "/api/google-sheets/import"));
    qunsetenv(GoogleSheetsImportClient::baseURLVariable);
    EXPECT_EQ(GoogleSheetsImportClient::endpointURL().scheme(), "https");

    // A host with a space in it and a text without a scheme. Both are refused as configuration
    // errors instead of falling back to the built-in address.
    for (const char* broken : { "http://exa mple.com", "no scheme at all" }) {
        setBase(QString::fromUtf8(broken));
        const std::optional<GoogleSheetsImportError> error = importError(run(sheetLink));
        ASSERT_TRUE(error.has_value()) << broken;
        EXPECT_EQ(error->kind(), GoogleSheetsImportError::Kind::serviceNotConfigured);
        EXPECT_EQ(error->errorDescription(), "Google Sheets import is not configured.");
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(GoogleSheetsImportClientIdentifierTest, LongSheetIdentitiesAreShortenedInLogs)
{
    // An id of up to 12 characters is logged whole and one of 13 is cut to 8 + 4, so
    // "abcdefghijklm" loses only its "i". A link without an id is logged as "unknown".
    const struct {
        const char* link;
        const char* logged;
    } cases[] = {
        { "/spreadsheets/d/abcdefghijkl", "abcdefghijkl" },
        { "/spreadsheets/d/abcdefghijklm", "abcdefgh...jklm" },
        { "https://docs.google.com/spreadsheets/d/1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms/edit",
            "1BxiMVs0...upms" },
        { "https://docs.google.com/document/d/abc", "unknown" },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(GoogleSheetsImportClient::sheetLogIdentifier(testCase.link), testCase.logged) << testCase.link;
}

TEST_F(GoogleSheetsImportClientTest, TransportFailuresReachTheCallerUnchanged)
{
    // The counterpart of importError() for transport failures. A GoogleSheetsImportError gives
    // nullopt here, so a client that wrapped the failure in its own error type would fail the
    // checks below.
    const auto transportKind = [](const Outcome& outcome) -> std::optional<TransportError::Kind> {
        try {
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
        } catch (const TransportError& error) {
            return error.kind();
        } catch (...) {
        }
        return std::nullopt;
    };
    // A service that answers later than the client waits.
    server.answer("POST", importPath, { 200, {}, validBody, 2'000 });
    // The client waits 50 ms and the answer takes 2,000 ms, a gap wide enough that a slow machine
    // does not change the outcome.
    const Outcome late = run(sheetLink, GoogleSheetsImportClient(50));
    EXPECT_EQ(transportKind(late), TransportError::Kind::timedOut);
    EXPECT_TRUE(log.linesContaining("Desktop response").isEmpty());

    // Nobody listening on the port.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener afterwards leaves a port that
    // very likely refuses connections.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read before close(), since a server that is not listening reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    setBase(QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_EQ(transportKind(run(sheetLink)), TransportError::Kind::connectionFailed);
}

TEST_F(GoogleSheetsImportClientTest, TheLoggedEndpointCarriesNoUserInfoOrQuery)
{
    server.answer("POST", importPath, { 200, {}, validBody, 0 });
    // User info, a query and a fragment are added to the working base, so the import still
    // succeeds while the log has something to leave out.
    QUrl base = server.baseURL();
    base.setUserName(QStringLiteral("user"));
    base.setPassword(QStringLiteral("secret"));
    base.setQuery(QStringLiteral("api_key=k3y"));
    base.setFragment(QStringLiteral("frag"));
    setBase(base.toString(QUrl::FullyEncoded));
    ASSERT_TRUE(run(sheetLink).response.has_value());
    // The request itself still goes where the setting says.
    EXPECT_EQ(server.requests().last().path, importPath);
    const QStringList started = log.linesContaining("Desktop request started");
    ASSERT_EQ(started.size(), 1);
    // endsWith() also rules out anything appended after the path, such as the query.
    EXPECT_TRUE(started.first().endsWith(" endpoint=" + server.baseURL().toString() + importPath))
        << started.first().toStdString();
    // Every line is searched, not just the first, because the later lines must not repeat these
    // parts either.
    for (const QString& line : log.lines()) {
        for (const char* secret : { "user", "secret", "k3y", "api_key", "frag" })
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

TEST_F(GoogleSheetsImportClientTest, CancellingTheFutureAbortsTheRequest)
{
    // The delay keeps the answer outstanding while the test cancels.
    server.answer("POST", importPath, { 200, {}, validBody, 2'000 });
    // The client is a temporary that is gone after this statement, so the running import must not
    // depend on it.
    QFuture<GoogleSheetsImportResponse> future = GoogleSheetsImportClient().importSheet(sheetLink);
    // Without this wait the cancel could come before anything was sent, and the test would not
    // cover a request under way.
    ASSERT_TRUE(server.waitForRequests(1));
    future.cancel();
    EXPECT_TRUE(waitForCondition([&] { return future.isFinished(); }));
    EXPECT_TRUE(future.isCanceled());
    // No response line may follow: the answer that was still due is neither logged as received nor
    // decoded.
    EXPECT_TRUE(log.linesContaining("Desktop response").isEmpty());
}

} // namespace
} // namespace zavovoz::testing
