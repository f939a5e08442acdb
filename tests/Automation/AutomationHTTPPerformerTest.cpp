// HTTP steps against a fake server on 127.0.0.1: what goes out (method, query, headers, body),
// what comes back (status, type, body, failures, a body that is not UTF-8), the time-out, the
// redirects, the checks before anything is sent, the log lines, and the mock performer.
#include "Automation/AutomationHTTPRequestError.h"
#include "Automation/MockAutomationHTTPPerformer.h"
#include "Automation/NetworkAutomationHTTPPerformer.h"
#include "Support/TransportError.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// After perform() exactly one member is set: a response, a request error with its kind, or the
// text of a transport failure. An unexpected exception leaves all three empty, so a test must
// assert the member it needs before it reads it.
struct Outcome {
    std::optional<AutomationHTTPResponse> response;
    std::optional<AutomationHTTPRequestError> error;
    std::optional<QString> transportError;
};

// Runs one request to its end and turns the future's result or exception into an Outcome. The wait
// is 20000 ms, far above the 0.2 limit of the impatient performers, so a request that times out
// still finishes within it. The wait uses EXPECT because an ASSERT macro needs a function that
// returns void.
Outcome perform(const AutomationHTTPPerforming& performer, const AutomationHTTPRequest& request)
{
    QFuture<AutomationHTTPResponse> future = performer.perform(request);
    EXPECT_TRUE(waitForCondition([&] { return future.isFinished(); }, 20000));
    Outcome outcome;
    try {
        // result() rethrows the exception the future holds, so the handlers below sort the
        // failures. They are tried in order, which is why the general std::exception handler has
        // to stay last. If the wait above ran out, this call blocks until the future is finished.
        outcome.response = future.result();
    } catch (const AutomationHTTPRequestError& error) {
        outcome.error = error;
    } catch (const TransportError& error) {
        outcome.transportError = error.description();
    } catch (const std::exception& other) {
        // Only a failure of neither known type gets here. It is recorded without leaving the
        // function, and the caller receives an empty Outcome.
        ADD_FAILURE() << "unexpected failure: " << other.what();
    }
    return outcome;
}

// Builds a request exactly as given: nothing is trimmed or checked here, so stray spaces and bad
// names reach the performer. Leaving out the last two arguments means no headers and an empty
// body.
AutomationHTTPRequest request(AutomationHTTPMethod method, const QString& url,
    QList<AutomationHTTPRenderedHeader> headers = {}, const QString& body = {})
{
    return AutomationHTTPRequest { method, url, std::move(headers), body };
}

class HttpSteps : public ::testing::Test {
protected:
    // Plain string concatenation, so escapes such as %20 in the path or query reach the performer
    // as they were written and are not encoded a second time.
    QString url(const QString& pathAndQuery) const { return server.baseURL().toString() + pathAndQuery; }

    // Members are destroyed in reverse order, so the performer goes before the server it talks to.
    // GoogleTest builds a new fixture for each test, so requests() starts empty and can be counted
    // from zero.
    FakeHttpServer server;
    NetworkAutomationHTTPPerformer performer;
};

TEST_F(HttpSteps, GetSendsQueryAndTrimmedHeadersAndLogsNeitherValuesNorQuery)
{
    // The fourth value holds the answer back: 0 replies at once, while the 3000 of the slow cases
    // outlasts the 0.2 limit of the performers there.
    server.answer("GET", QStringLiteral("/items"),
        { 200, { { "Content-Type", "application/json; charset=utf-8" } }, R"({"ok":true})", 0 });
    // Has to exist before the request is made, or the lines checked at the end of the test would
    // not be captured.
    LogCapture log("AutomationHTTP");

    // The spaces before the URL and around the header name and value must all be gone when the
    // request arrives. X-Trace is given twice in different case to show that header names are
    // matched without regard to case.
    const Outcome outcome = perform(performer,
        request(AutomationHTTPMethod::get, QStringLiteral("  ") + url(QStringLiteral("/items?api_key=s3cret&q=a%20b")),
            { { QStringLiteral(" Authorization "), QStringLiteral(" Bearer hidden-key ") },
                { QStringLiteral("X-Trace"), QStringLiteral("one") },
                { QStringLiteral("x-trace"), QStringLiteral("two") } },
            QStringLiteral("ignored for GET")));

    // Stops the test before the empty optional is dereferenced below. The message shows the text
    // of a request error; a transport error leaves it empty.
    ASSERT_TRUE(outcome.response) << (outcome.error ? outcome.error->description().toStdString() : "");
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->contentType, QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(outcome.response->body, QStringLiteral(R"({"ok":true})"));
    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpServer::Request& sent = server.requests().at(0);
    // The query arrives still encoded: a%20b is neither decoded to a space nor encoded again to
    // a%2520b.
    EXPECT_EQ(sent.query, QStringLiteral("api_key=s3cret&q=a%20b"));
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer hidden-key"));
    EXPECT_EQ(sent.header("X-Trace"), QByteArray("two")); // a later header of the same name replaces
    // The request carries a body, but a GET goes out without it.
    EXPECT_TRUE(sent.body.isEmpty());

    const QString lines = log.lines().join(QLatin1Char('\n'));
    // The log names the headers after trimming, in the order given, and keeps both spellings of
    // X-Trace although one value is sent. bodyBytes counts the body of the request, the 15 bytes
    // of "ignored for GET", and not what went out.
    EXPECT_TRUE(lines.contains(QStringLiteral("headers=Authorization,X-Trace,x-trace bodyBytes=15")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("response status=200")));
    // Covers the query value, the header value and also the name of the query parameter, so no
    // part of the query may be logged.
    for (const char* secret : { "s3cret", "hidden-key", "api_key" })
        EXPECT_FALSE(lines.contains(QLatin1String(secret))) << secret;
}

TEST_F(HttpSteps, PostSendsTheBodyAsWrittenWithNoContentTypeOfItsOwn)
{
    // The empty header list makes the server answer without a Content-Type, which the checks on
    // contentType and formattedOutput() below depend on.
    server.answer("POST", QStringLiteral("/hook"), { 201, {}, "made", 0 });
    // The leading spaces and the final line break would be lost if the body were trimmed like the
    // URL and the headers. The letter Å takes two bytes in UTF-8, so a body sent in Latin-1 would
    // differ too.
    const QString body = QStringLiteral("  {\"name\": \"Ådne\"}\n");

    const Outcome outcome
        = perform(performer, request(AutomationHTTPMethod::post, url(QStringLiteral("/hook")), {}, body));

    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 201);
    // A missing type is nullopt in the response, not an empty string. Only the formatted text puts
    // the word "unknown" in its place.
    EXPECT_EQ(outcome.response->contentType, std::nullopt);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).method, QByteArray("POST"));
    EXPECT_EQ(server.requests().at(0).body, body.toUtf8());
    // The request names no Content-Type, and none may be added for it on the way, even though the
    // body looks like JSON.
    EXPECT_EQ(server.requests().at(0).header("Content-Type"), std::nullopt);
    EXPECT_TRUE(outcome.response->formattedOutput().contains(QStringLiteral("Content-Type: unknown")));
}

TEST_F(HttpSteps, AnswersOutside2xxFailWithTheirStatusAndBody)
{
    // Surrounding white space is cut from the body in both places: " not here \n" becomes "not
    // here" in the description and in responseBody(). An empty body drops the colon and the text
    // after it and gives nullopt rather than an empty string. A 302 with no Location cannot be
    // followed, so it counts as a failed status like 404 or 500.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        QString description;
        std::optional<QString> responseBody;
    } cases[] = {
        { "a body of words", 404, " not here \n", QStringLiteral("HTTP request failed with status 404: not here"),
            QStringLiteral("not here") },
        { "an empty body", 500, "", QStringLiteral("HTTP request failed with status 500"), std::nullopt },
        { "a redirect without a target", 302, "", QStringLiteral("HTTP request failed with status 302"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is registered again in each round, so the new answer has to take the place
        // of the previous one.
        server.answer("GET", QStringLiteral("/fail"), { c.status, {}, c.body, 0 });
        const Outcome outcome = perform(performer, request(AutomationHTTPMethod::get, url(QStringLiteral("/fail"))));
        // A failed ASSERT leaves the whole test and not just this round, so later cases do not
        // run. SCOPED_TRACE puts the name of the failing case in the message.
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), AutomationHTTPRequestError::Kind::unsuccessfulStatus);
        EXPECT_EQ(outcome.error->statusCode(), c.status);
        EXPECT_EQ(outcome.error->description(), c.description);
        EXPECT_EQ(outcome.error->responseBody(), c.responseBody);
    }
}

TEST_F(HttpSteps, BodyThatIsNotUtf8ArrivesAsBase64)
{
    // The second body ends in the first two bytes of a three-byte character.
    for (const QByteArray& bytes : { QByteArray("\xff\xfe\x00\x41", 4), QByteArray("caf\xc3\xa9 \xe2\x82", 8) }) {
        // The byte arrays in the loop are built with explicit lengths. Without the 4, the first
        // would end at its zero byte and hold only FF FE.
        server.answer(
            "GET", QStringLiteral("/bin"), { 200, { { "Content-Type", "application/octet-stream" } }, bytes, 0 });

        const Outcome outcome = perform(performer, request(AutomationHTTPMethod::get, url(QStringLiteral("/bin"))));

        ASSERT_TRUE(outcome.response);
        // The whole body is encoded, not just the part that fails to decode. FF FE 00 41 gives
        // "//4AQQ==". The second body holds a valid é and is spoiled only by its cut-off end, yet
        // all 8 bytes become "Y2Fmw6kg4oI=".
        EXPECT_EQ(outcome.response->body, QString::fromLatin1(bytes.toBase64())) << bytes.toHex().constData();
    }
}

TEST_F(HttpSteps, AnswerThatDoesNotComeInTimeIsATimeout)
{
    server.answer("GET", QStringLiteral("/slow"), { 200, {}, "late", 3000 });
    // The limit is given to the constructor and holds for each request of this performer. The
    // fixture's own performer keeps its default, so this test needs a separate one.
    const NetworkAutomationHTTPPerformer impatient(0.2);

    const Outcome outcome = perform(impatient, request(AutomationHTTPMethod::get, url(QStringLiteral("/slow"))));

    ASSERT_TRUE(outcome.error);
    // A time-out arrives as a request error with its own kind, not as a TransportError, so
    // outcome.error is the member to look at.
    EXPECT_EQ(outcome.error->kind(), AutomationHTTPRequestError::Kind::timeout);
    EXPECT_EQ(outcome.error->description(), QStringLiteral("HTTP request timed out"));
}

// A manager kept for the calling thread would end, with the thread it runs its connections on,
// only with the application, racing the process's exit; each request's own ends with its answer.
TEST_F(HttpSteps, ARequestEndsTheNetworkThreadItStartedOnceItsAnswerComes)
{
    const QByteArray networkThread = "QNetworkAccess"; // "QNetworkAccessManager thread", as the system cuts it
    server.answer("GET", QStringLiteral("/fast"), { 200, {}, "fast", 0 });
    // The Location is only a path, so it has to be resolved against the address of the server that
    // sent it. This case needs two exchanges before its answer comes.
    server.answer("GET", QStringLiteral("/moved"), { 302, { { "Location", "/fast" } }, {}, 0 });
    server.answer("GET", QStringLiteral("/slow"), { 200, {}, "late", 3000 });
    // One performer serves all three cases, so the direct and the redirected answer must both come
    // within the 0.2 limit, and only /slow runs past it.
    const NetworkAutomationHTTPPerformer impatient(0.2);
    const struct {
        const char* path;
        bool answered;
    } cases[] = { { "/fast", true }, { "/moved", true }, { "/slow", false } };
    // The managers of earlier tests in this process end first.
    ASSERT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000));
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        const Outcome outcome
            = perform(impatient, request(AutomationHTTPMethod::get, url(QString::fromLatin1(each.path))));
        // The flag keeps the cases honest: /slow must really end without a response, so that the
        // check below covers a request that was given up as well as answered ones.
        EXPECT_EQ(outcome.response.has_value(), each.answered);
        // Polls for up to five seconds, since the thread may still be winding down when the future
        // is already finished. Each round has to get back to zero, or its leftover would be
        // counted in the next one.
        EXPECT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000))
            << threadsNamed(networkThread) << " network threads left";
    }
}

TEST_F(HttpSteps, NoServiceListeningIsATransportError)
{
    // Listening on port 0 lets the system choose a free port. Once the socket is closed again,
    // nothing answers on that number, so the connection is refused without relying on a fixed port
    // being unused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    const Outcome outcome
        = perform(performer, request(AutomationHTTPMethod::get, QStringLiteral("http://127.0.0.1:%1/none").arg(port)));

    // With no HTTP answer there is no status to report, so the failure comes as a TransportError.
    // Its text depends on the system, so only its presence is checked.
    EXPECT_TRUE(outcome.transportError);
}

TEST_F(HttpSteps, RedirectsKeepAuthorizationOnlyWithinTheirOrigin)
{
    // A second server on the same host has a different port, and that alone makes it another
    // origin.
    FakeHttpServer elsewhere;
    elsewhere.answer("GET", QStringLiteral("/there"), { 200, {}, "there", 0 });
    server.answer("GET", QStringLiteral("/here"), { 200, {}, "here", 0 });
    server.answer("GET", QStringLiteral("/same"), { 302, { { "Location", "/here" } }, {}, 0 });
    // Leaving the origin takes a full URL in Location, while the other redirects get by with a
    // path.
    server.answer("GET", QStringLiteral("/away"),
        { 301, { { "Location", elsewhere.baseURL().toString().toUtf8() + "/there" } }, {}, 0 });
    server.answer("POST", QStringLiteral("/see-other"), { 303, { { "Location", "/here" } }, {}, 0 });
    const QList<AutomationHTTPRenderedHeader> headers { { QStringLiteral("Authorization"), QStringLiteral("Bearer k") },
        { QStringLiteral("X-Keep"), QStringLiteral("yes") } };

    const Outcome same = perform(performer, request(AutomationHTTPMethod::get, url(QStringLiteral("/same")), headers));
    ASSERT_TRUE(same.response) << (same.error ? same.error->description().toStdString()
                                              : same.transportError.value_or(QString()).toStdString());
    EXPECT_EQ(same.response->body, QStringLiteral("here"));
    // The response reports the address that finally answered, /here, and not the one that was
    // asked for.
    EXPECT_EQ(same.response->url, QUrl(url(QStringLiteral("/here"))));
    // The server has by now seen two requests, /same and then /here. The last one is the
    // redirected request, which keeps its credentials because scheme, host and port did not
    // change.
    EXPECT_EQ(server.requests().constLast().header("Authorization"), QByteArray("Bearer k"));

    const Outcome away = perform(performer, request(AutomationHTTPMethod::get, url(QStringLiteral("/away")), headers));
    ASSERT_TRUE(away.response);
    EXPECT_EQ(away.response->body, QStringLiteral("there"));
    ASSERT_EQ(elsewhere.requests().size(), 1);
    // Only Authorization is dropped on the way to the other origin. X-Keep goes along, so the
    // header list is filtered and not thrown away.
    EXPECT_EQ(elsewhere.requests().at(0).header("Authorization"), std::nullopt);
    EXPECT_EQ(elsewhere.requests().at(0).header("X-Keep"), QByteArray("yes"));

    // A 303 tells the client to fetch the target with GET, so the POST to /see-other must arrive
    // at /here as a GET without its payload.
    const Outcome seeOther = perform(performer,
        request(AutomationHTTPMethod::post, url(QStringLiteral("/see-other")), headers, QStringLiteral("payload")));
    ASSERT_TRUE(seeOther.response);
    EXPECT_EQ(server.requests().constLast().method, QByteArray("GET"));
    EXPECT_TRUE(server.requests().constLast().body.isEmpty());
}

TEST_F(HttpSteps, BadRequestsFailBeforeAnythingIsSent)
{
    using Kind = AutomationHTTPRequestError::Kind;
    // Valid headers for the cases where the URL alone is at fault, so that the failure can come
    // from nothing else.
    const QList<AutomationHTTPRenderedHeader> good { { QStringLiteral("Accept"), QStringLiteral("*/*") } };
    const QList<AutomationHTTPRenderedHeader> colon { { QStringLiteral("X:Y"), QStringLiteral("1") } };
    // The rows also fix the order of the checks. The first has both a blank URL and a bad header
    // name and must report the URL. The last has a line break in its first header and an empty
    // name in its second and must report the first. Its message shows X-Note without the spaces
    // around it.
    const struct {
        const char* name;
        QString url;
        QList<AutomationHTTPRenderedHeader> headers;
        QString description;
        Kind kind;
    } cases[] = {
        { "spaces and line breaks only", QStringLiteral(" \n\t"), colon, QStringLiteral("HTTP URL is empty"),
            Kind::emptyURL },
        { "a bare word", QStringLiteral("example"), good, QStringLiteral("HTTP URL must start with http or https"),
            Kind::unsupportedURLScheme },
        { "another scheme", QStringLiteral("ftp://127.0.0.1/file"), good,
            QStringLiteral("HTTP URL must start with http or https"), Kind::unsupportedURLScheme },
        { "a space inside", QStringLiteral("http://127.0.0.1/a b"), good, QStringLiteral("HTTP URL is invalid"),
            Kind::invalidURL },
        { "a header name with a colon", url(QStringLiteral("/x")), colon,
            QStringLiteral("HTTP header names cannot be empty or contain line breaks or colons"),
            Kind::invalidHeaderName },
        { "a header value with a line break", url(QStringLiteral("/x")),
            { { QStringLiteral(" X-Note "), QStringLiteral("a\nb") }, { QString(), QStringLiteral("later") } },
            QStringLiteral("HTTP header X-Note cannot contain line breaks"), Kind::invalidHeaderValue },
    };
    LogCapture log("AutomationHTTP");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the lines of earlier rounds would add up, and the count of exactly one line
        // per request would fail from the second case on.
        log.clear();
        const Outcome outcome = perform(performer, request(AutomationHTTPMethod::get, c.url, c.headers));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), c.kind);
        EXPECT_EQ(outcome.error->description(), c.description);
        EXPECT_EQ(log.linesContaining(QStringLiteral("failed before send")).size(), 1);
    }
    // Checked once after the loop, for all cases together. The two header cases use the address of
    // this server, so a request sent in spite of its bad header would show up here.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(HttpMock, EchoIsValidJsonWhateverTheBodyHolds)
{
    // The text holds quotes, backslashes and a line break, each of which must be escaped inside a
    // JSON string. Pasted in unescaped, it would end the string early or make the document
    // invalid.
    const QString body = QStringLiteral("{\"a\":\"x\\\"y\"}\nline two \\ end");
    // answer() is a plain static call that returns the response itself, so no future, server or
    // network is involved.
    const AutomationHTTPResponse response = MockAutomationHTTPPerformer::answer(
        request(AutomationHTTPMethod::post, QStringLiteral(" https://example.com/p?q=1 "), {}, body));

    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.contentType, QStringLiteral("application/json"));
    QJsonParseError error;
    const QJsonObject echo = QJsonDocument::fromJson(response.body.toUtf8(), &error).object();
    // fromJson() gives a null document for bad input, and object() then returns an empty object.
    // Without this stop the checks below would fail with misleading empty values.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << response.body.toStdString();
    EXPECT_EQ(echo.value(QLatin1String("body")).toString(), body);
    EXPECT_EQ(echo.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
    // The spaces around the URL are trimmed as for a real request, while the query stays.
    EXPECT_EQ(echo.value(QLatin1String("url")).toString(), QStringLiteral("https://example.com/p?q=1"));
    EXPECT_TRUE(echo.value(QLatin1String("ok")).toBool());
    // Five breaks make six lines: the two braces and one line for each of the four members read
    // above, with no break at the end. The line break in the body must appear as an escape, or the
    // count would be six.
    EXPECT_EQ(response.body.count(QLatin1Char('\n')), 5);

    // A blank URL is no error for the mock, unlike for the network performer: it puts exampleURL()
    // in its place.
    const AutomationHTTPResponse empty = MockAutomationHTTPPerformer::answer(request(AutomationHTTPMethod::get, {}));
    EXPECT_EQ(empty.url, MockAutomationHTTPPerformer::exampleURL());
    // Since answer() is called directly, the failure is thrown right here and not kept in a
    // future.
    EXPECT_THROW(MockAutomationHTTPPerformer::answer(request(AutomationHTTPMethod::get, QStringLiteral("x"),
                     { { QStringLiteral("Bad:Name"), QStringLiteral("v") } })),
        AutomationHTTPRequestError);
}

TEST(HttpPreviews, CredentialValuesAreHiddenOnlyInTheRedactedPreview)
{
    // Two edge cases ride along: the header with a blank name appears in neither preview, and a
    // body of three spaces is shown as "(empty)".
    const AutomationHTTPRequest sent = request(AutomationHTTPMethod::post, QStringLiteral("https://example.com/x"),
        { { QStringLiteral("Authorization"), QStringLiteral("Bearer k") },
            { QStringLiteral("X-Api-Key"), QStringLiteral("a") },
            { QStringLiteral("X-Auth-Token"), QStringLiteral("t") },
            { QStringLiteral("Accept"), QStringLiteral("json") }, { QStringLiteral(" "), QStringLiteral("dropped") } },
        QStringLiteral("   "));
    EXPECT_EQ(sent.formattedInput(),
        QStringLiteral("HTTP request\nMethod: POST\nURL: https://example.com/x\nHeaders:\n- Authorization: Bearer k\n"
                       "- X-Api-Key: a\n- X-Auth-Token: t\n- Accept: json\n\nBody:\n(empty)"));
    // The same text as above apart from the values. Header names stay readable, so the preview
    // still shows which credentials are sent, and Accept keeps its value.
    EXPECT_EQ(sent.redactedFormattedInput(),
        QStringLiteral("HTTP request\nMethod: POST\nURL: https://example.com/x\nHeaders:\n- Authorization: <redacted>\n"
                       "- X-Api-Key: <redacted>\n- X-Auth-Token: <redacted>\n- Accept: json\n\nBody:\n(empty)"));
    // The parameter name decides, not the value: q=token stays as it is, while Key is caught
    // despite its capital letter. Only the value is replaced, so the other parameters, their order
    // and the #top fragment survive.
    const struct {
        const char* url;
        const char* shown;
    } urls[] = {
        { "https://x.test/a?api_key=s1&q=cats", "https://x.test/a?api_key=<redacted>&q=cats" },
        { "https://x.test/a?q=1&access_token=s2#top", "https://x.test/a?q=1&access_token=<redacted>#top" },
        { "https://x.test/a?Key=s3&secret=s4", "https://x.test/a?Key=<redacted>&secret=<redacted>" },
        { "https://x.test/a?q=token", "https://x.test/a?q=token" },
    };
    for (const auto& url : urls) {
        const AutomationHTTPRequest query = request(AutomationHTTPMethod::get, QString::fromLatin1(url.url));
        EXPECT_TRUE(query.redactedFormattedInput().contains(QStringLiteral("URL: ") + QString::fromLatin1(url.shown)))
            << url.url;
        // The plain preview must keep the URL whole, which shows that the hiding belongs to the
        // redacted one alone.
        EXPECT_TRUE(query.formattedInput().contains(QString::fromLatin1(url.url))) << url.url;
    }
    // With no headers the list becomes the single word "none", and this GET without a body has no
    // Body section at all, unlike the POST above.
    EXPECT_EQ(request(AutomationHTTPMethod::get, QStringLiteral("u")).formattedInput(),
        QStringLiteral("HTTP request\nMethod: GET\nURL: u\nHeaders: none"));

    const AutomationHTTPResponse long_ { QUrl(QStringLiteral("https://example.com")), 200, std::nullopt,
        QString(20000, QLatin1Char('a')) };
    const QString output = long_.formattedOutput();
    // Skips the 6 characters of "Body:\n" and takes everything to the end. Of the 20000 letters
    // exactly 14000 may remain, with no mark or note after the cut.
    EXPECT_EQ(output.mid(output.indexOf(QStringLiteral("Body:\n")) + 6), QString(14000, QLatin1Char('a')));
}

} // namespace
