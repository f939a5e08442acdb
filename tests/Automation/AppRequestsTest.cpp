// App steps turned into their requests and sent to fakes of the services on 127.0.0.1: the
// Quorvane routes and bodies, the PostHog query and capture, headers and exact compact,
// key-sorted bodies, rejected requests with JSON and plain-text bodies, outputs, previews and
// the per-app error texts.
#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationAppConnectorError.h"
#include "Automation/AutomationHTTPRequestError.h"
#include "Automation/NetworkAutomationHTTPPerformer.h"
#include "TestSupport/FakeHttpServer.h"

#include "AppConnectionFixture.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

using zavovoz::testing::FakeHttpServer;
using zavovoz::testing::waitForCondition;
using Connector = AutomationAppConnector;
using AppErrorKind = AutomationAppConnectorError::Kind;
using StepInputs = QHash<QString, QString>;

// After sendRequest returns, exactly one of the two is set.
struct SentOutcome {
    std::optional<AutomationHTTPResponse> response;
    std::optional<AutomationHTTPRequestError> error;
};

// Sends a request and turns the asynchronous result into a plain value. The future rethrows the
// performer's exception from result(), which is where an HTTP error is caught; another exception
// type passes on to the test.
SentOutcome sendRequest(const AutomationHTTPRequest& request)
{
    const NetworkAutomationHTTPPerformer performer;
    QFuture<AutomationHTTPResponse> future = performer.perform(request);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(waitForCondition([&] { return future.isFinished(); }, 20000));
    SentOutcome outcome;
    try {
        outcome.response = future.result();
    } catch (const AutomationHTTPRequestError& error) {
        outcome.error = error;
    }
    return outcome;
}

// Points the connector at a fake server, so a test can render a step, send it and inspect what
// arrived.
class AppRequests : public AppConnectionTest {
protected:
    // The base constructor has already cleared the variables, and the server member is built
    // before this body runs, so its address is known here. Using setVariable lets the base
    // destructor put the earlier values back.
    AppRequests()
    {
        const QByteArray base = server.baseURL().toString().toUtf8();
        // The two extra slashes check that the base URL is normalised: the search test expects a
        // single slash before "api/v1".
        setVariable("ZAVOVOZ_QUORVANE_API_BASE_URL", base + "//");
        // One server plays four PostHog hosts. The path prefix of a request shows which region it
        // was meant for and whether it went to the API or the capture host.
        setVariable("ZAVOVOZ_POSTHOG_US_API_BASE_URL", base + "/us-api");
        setVariable("ZAVOVOZ_POSTHOG_EU_API_BASE_URL", base + "/eu-api");
        setVariable("ZAVOVOZ_POSTHOG_US_CAPTURE_BASE_URL", base + "/us-capture");
        setVariable("ZAVOVOZ_POSTHOG_EU_CAPTURE_BASE_URL", base + "/eu-capture");
        // Rendering a Quorvane step checks for a key first, so without this save the tests below
        // would fail on the key, not on what they examine.
        Connector::saveQuorvaneAPIKey(u"q-key");
    }

    // Goes through the full step path, with the fixture's trigger and workbook and the saved key,
    // unlike a direct call to quorvaneRequest.
    AutomationAppRenderedRequest quorvane(const char* action, const StepInputs& inputs) const
    {
        return render(appStep(QStringLiteral("quorvane"), QLatin1String(action), inputs));
    }

    // The failure's kind and label, or none when the step renders.
    std::optional<std::pair<AppErrorKind, QString>> failure(const AutomationAction& step) const
    {
        // Only connector errors become a pair; another exception escapes and fails the test.
        try {
            render(step);
        } catch (const AutomationAppConnectorError& error) {
            return std::pair { error.kind(), error.label() };
        }
        return std::nullopt;
    }

    // Belongs to one test, so the list of received requests starts empty and the indexes used
    // below can be fixed.
    FakeHttpServer server;
};

TEST_F(AppRequests, CompanySearchBodiesAreCompactAndKeySorted)
{
    // In "single" mode the filters are ignored without being checked, so minEmployees "x" does no
    // harm. A location name alone becomes a one-entry list with type "city", while a JSON list in
    // locations wins over the separate name, country and type. An empty JSON list is kept for
    // locations but dropped for industries.
    const struct {
        StepInputs inputs;
        // The long row shows the conversions: "62.01; 63.1,\n70" splits at semicolon, comma and
        // newline into three codes, limit 500 is lowered to 100, "1e7" is written as 10000000,
        // "+5" as 5, "YES" as true and "0" as false. A revenue of 2.5 keeps its fraction, and
        // slashes are escaped as \/.
        const char* body;
    } cases[] = {
        { { { "query", " Acme AS " }, { "country", "NO" } }, R"({"country":"NO","query":"Acme AS"})" },
        { { { "searchMode", "single" }, { "query", "Acme" }, { "minEmployees", "x" } }, R"({"query":"Acme"})" },
        { { { "locationName", "Oslo" } }, R"({"locations":[{"name":"Oslo","type":"city"}]})" },
        { { { "locationName", "Oslo" }, { "locationCountry", "NO" }, { "locationType", "county" },
              { "locations", R"([{"name":"Bergen"}])" } },
            R"({"locations":[{"name":"Bergen"}]})" },
        { { { "searchMode", "many" }, { "locations", "[]" }, { "industries", "[]" } }, R"({"locations":[]})" },
        { { { "industries", "62.01; 63.1,\n70" }, { "minRevenue", "1000000" }, { "maxRevenue", "1e7" },
              { "excludeHolding", "YES" }, { "excludeENK", "0" }, { "limit", "500" }, { "offset", "0" },
              { "sortBy", "revenue" }, { "sortDirection", "desc" }, { "minEmployees", "+5" } },
            R"({"exclude_enk":false,"exclude_holding":true,"industries":["62.01","63.1","70"],"limit":100,)"
            R"("max_revenue":10000000,"min_employees":5,"min_revenue":1000000,"offset":0,"sort_by":"revenue",)"
            R"("sort_direction":"desc"})" },
        { { { "minRevenue", "2.5" }, { "country", "http://x/y" } },
            R"({"country":"http:\/\/x\/y","min_revenue":2.5})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Builds the request directly with its own key, so neither the record nor a saved
        // connection plays a part.
        const AutomationHTTPRequest request
            = Connector::quorvaneRequest(Connector::QuorvaneAction::companySearch, c.inputs, QStringLiteral("k"));
        // Compared as text, not as parsed JSON, so key order and spacing are part of what is
        // checked.
        EXPECT_EQ(request.body, QString::fromUtf8(c.body));
        EXPECT_EQ(request.method, AutomationHTTPMethod::post);
        EXPECT_EQ(request.url, server.baseURL().toString() + QStringLiteral("/api/v1/companies/search"));
    }
}

TEST_F(AppRequests, RefusedInputsNameTheirLabel)
{
    // A country alone is not a search, and in "many" mode neither a country nor a limit counts as
    // a filter. Separators without a code between them, as in " ;, ", give an empty list and so no
    // filter either.
    const struct {
        const char* action;
        StepInputs inputs;
        // Numeric rules differ by field: minEmployees 1.5 is refused while a revenue of 2.5 is
        // accepted elsewhere, and limit 0 is refused although 500 is lowered to 100. The JSON list
        // [62, 63] fails because its entries are numbers rather than strings. An output with no
        // usable entry, "[1]" or "fax", is reported as missing.
        AppErrorKind kind;
        // The label is the one the user sees on the input. For an unknown action it is empty,
        // since no input is at fault; an action of another app counts as unknown too. The job ID
        // ".." is refused because percent-encoding leaves dots alone, and it would then act as a
        // step up in the path.
        const char* label;
    } cases[] = {
        { "quorvane.companySearch", { { "country", "SE" } }, AppErrorKind::missingRequiredInput, "Name or org number" },
        { "quorvane.companySearch", { { "searchMode", "many" }, { "country", "SE" }, { "limit", "5" } },
            AppErrorKind::missingRequiredInput, "search filter" },
        { "quorvane.companySearch", { { "searchMode", "Many" }, { "industries", " ;, " } },
            AppErrorKind::missingRequiredInput, "search filter" },
        { "quorvane.companySearch", { { "industries", "[62, 63]" } }, AppErrorKind::invalidJSON, "Industries" },
        { "quorvane.companySearch", { { "locationName", "Oslo" }, { "locationType", "City" } },
            AppErrorKind::invalidInput, "Location type" },
        { "quorvane.companySearch", { { "minRevenue", "-1" } }, AppErrorKind::invalidInput, "Minimum revenue" },
        { "quorvane.companySearch", { { "maxRevenue", "inf" } }, AppErrorKind::invalidInput, "Maximum revenue" },
        { "quorvane.companySearch", { { "minEmployees", "1.5" } }, AppErrorKind::invalidInput, "Minimum employees" },
        { "quorvane.companySearch", { { "minEmployees", "3" }, { "excludeHolding", "y" } }, AppErrorKind::invalidInput,
            "Exclude holding" },
        { "quorvane.companySearch", { { "minEmployees", "3" }, { "limit", "0" } }, AppErrorKind::invalidInput,
            "Limit" },
        { "quorvane.companySearch", { { "minEmployees", "3" }, { "offset", "-2" } }, AppErrorKind::invalidInput,
            "Offset" },
        { "quorvane.startEnrichment",
            { { "output", "[1]" }, { "companyName", "A" }, { "countryCode", "NO" }, { "personName", "B" } },
            AppErrorKind::missingRequiredInput, "Output" },
        { "quorvane.startEnrichment",
            { { "output", "fax" }, { "companyName", "A" }, { "countryCode", "NO" }, { "personName", "B" } },
            AppErrorKind::missingRequiredInput, "Output" },
        { "quorvane.radarFeed", { { "limit", "0" } }, AppErrorKind::invalidInput, "Limit" },
        { "quorvane.checkEnrichmentJob", { { "jobID", ".." } }, AppErrorKind::invalidInput, "Job ID" },
        { "quorvane.elsewhere", {}, AppErrorKind::unknownAction, "" },
        { "posthog.track_event", {}, AppErrorKind::unknownAction, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.label);
        // The extra parentheses around the pair keep the macro from splitting its braces at the
        // comma. A step that renders yields nullopt and so fails the comparison.
        EXPECT_EQ(failure(appStep(QStringLiteral("quorvane"), QLatin1String(c.action), c.inputs)),
            (std::pair { c.kind, QString::fromLatin1(c.label) }));
    }
}

TEST_F(AppRequests, QuorvaneRoutesReachTheServiceWithTheKeyAsBearer)
{
    // Answers are registered before anything is sent. Status 202 has to count as success just like
    // 200.
    server.answer("POST", QStringLiteral("/api/v1/enrichment"), { 202, {}, R"({"job_id":"7"})", 0 });
    // The fake matches on the decoded path, so this route is written with its plain space and
    // slashes.
    server.answer("GET", QStringLiteral("/api/v1/enrichment/job 7/../admin"), { 200, {}, "{}", 0 });
    // A body of nothing but whitespace, used below to get the empty-result text.
    server.answer("GET", QStringLiteral("/api/v1/radar/feed"), { 200, {}, "  \n", 0 });
    server.answer("GET", QStringLiteral("/api/v1/radar/subscriptions"), { 200, {}, "[]", 0 });

    // The output list is lowercased and freed of duplicates: "both" adds no entry of its own, and
    // "phone, both, Email" arrives as phone and email. The company and person inputs are gathered
    // into a single row.
    const AutomationAppRenderedRequest enrichment = quorvane("quorvane.startEnrichment",
        { { "output", "phone, both, Email" }, { "companyName", "Acme" }, { "countryCode", "NO" },
            { "personName", "Kari" }, { "webhookURL", "https://h.example/x" } });
    const SentOutcome started = sendRequest(enrichment.request);
    ASSERT_TRUE(started.response);
    EXPECT_EQ(Connector::outputText(*started.response, u"quorvane"), QStringLiteral(R"({"job_id":"7"})"));

    // An id from outside stays one path segment: its "/" cannot climb to another route.
    const AutomationAppRenderedRequest job
        = quorvane("quorvane.checkEnrichmentJob", { { "jobID", " job 7/../admin " } });
    // Checked on the rendered URL because the fake's decoded path can no longer show whether the
    // slashes were escaped.
    EXPECT_EQ(job.request.url, server.baseURL().toString() + QStringLiteral("/api/v1/enrichment/job%207%2F..%2Fadmin"));
    sendRequest(job.request);
    // The cursor contains & and =, which would break up the query string if sent unescaped. The
    // limit 250 is lowered to 100.
    const SentOutcome feed = sendRequest(quorvane("quorvane.radarFeed",
        { { "limit", "250" }, { "cursor", "a&b=c" }, { "signalType", "news pr" },
            { "since", "2026-01-01T00:00:00+01:00" } })
                                             .request);
    ASSERT_TRUE(feed.response);
    // A blank app ID selects the Quorvane wording.
    EXPECT_EQ(Connector::outputText(*feed.response, u""), QStringLiteral("Quorvane returned an empty result."));
    sendRequest(quorvane("quorvane.radarSubscriptions", {}).request);

    // ASSERT, because the checks below index into the list and need all four requests to be there.
    ASSERT_EQ(server.requests().size(), 4);
    const FakeHttpServer::Request& post = server.requests().at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body,
        R"({"output":["phone","email"],"rows":[{"company_name":"Acme","country_code":"NO","person_name":"Kari"}],)"
        R"("webhook_url":"https:\/\/h.example\/x"})");
    EXPECT_EQ(post.header("Authorization"), "Bearer q-key");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    EXPECT_EQ(post.header("Accept"), "application/json");

    const FakeHttpServer::Request& check = server.requests().at(1);
    EXPECT_EQ(check.path, QStringLiteral("/api/v1/enrichment/job 7/../admin")); // the fake shows it decoded
    // A GET has no body, so it carries no content type, but it still needs the key.
    EXPECT_EQ(check.header("Content-Type"), std::nullopt);
    EXPECT_EQ(check.header("Authorization"), "Bearer q-key");

    const QUrlQuery query(server.requests().at(2).query);
    // Compare limit 0, which the same action refuses: too large is lowered, too small is an error.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("100"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded), QStringLiteral("a&b=c"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("signal_type"), QUrl::FullyDecoded), QStringLiteral("news pr"));
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded), QStringLiteral("2026-01-01T00:00:00+01:00"));
    EXPECT_EQ(server.requests().at(3).path, QStringLiteral("/api/v1/radar/subscriptions"));
    // An action without inputs must not add a query string.
    EXPECT_TRUE(server.requests().at(3).query.isEmpty());
}

TEST_F(AppRequests, RejectedQuorvaneRequestsShowTheServicesDetail)
{
    // The error text comes first and the next steps follow it. The message in the first row
    // differs from the error only in case and is not repeated. Plain text is cut at 500
    // characters, so 600 x's and "tail" end as 500 x's. JSON without a known text field, like an
    // empty body, leaves just the status.
    const struct {
        int status;
        QByteArray body;
        QString text;
    } cases[] = {
        { 422, R"({"error":"Invalid org number","message":"invalid ORG number","nextSteps":"Check the number"})",
            QStringLiteral(
                "Quorvane rejected the request with status 422: Invalid org number Next steps: Check the number") },
        { 500, QByteArray(600, 'x') + "tail",
            QStringLiteral("Quorvane rejected the request with status 500: ") + QString(500, u'x') },
        { 400, R"({"code":400})", QStringLiteral("Quorvane rejected the request with status 400") },
        { 401, "", QStringLiteral("Quorvane rejected the request with status 401") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Each row answers the same route anew, so the loop relies on the latest answer replacing
        // the one before.
        server.answer("GET", QStringLiteral("/api/v1/radar/subscriptions"), { c.status, {}, c.body, 0 });
        const SentOutcome outcome = sendRequest(quorvane("quorvane.radarSubscriptions", {}).request);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(Connector::errorMessage(*outcome.error, u"quorvane"), c.text);
        // The response body is handed over whole, including the "tail" that the message cuts off.
        // An empty body is reported as no body at all.
        EXPECT_EQ(Connector::failedResponseBody(*outcome.error),
            c.body.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(c.body)));
    }
    // A timeout has no response behind it, so there is no body to return.
    EXPECT_EQ(Connector::failedResponseBody(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::timeout)),
        std::nullopt);
    EXPECT_EQ(Connector::errorMessage(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::timeout), u""),
        QStringLiteral("Quorvane did not respond in time"));
}

TEST_F(AppRequests, PostHogQueryAndCaptureGoToTheirRegionsHosts)
{
    // The region is given as "US" and must select the us hosts. The project ID contains a space,
    // so it has to survive being placed in a URL path.
    Connector::savePostHogQueryConnection(u"phx-personal", u"12 34", u"US");
    // Saved separately because the query connection covers the personal key, project and region,
    // while the identify step needs the project token.
    Connector::savePostHogCredential(QStringLiteral("phc-token"), Connector::projectTokenName, u"posthog.default");
    server.answer("POST", QStringLiteral("/us-api/api/projects/12 34/query/"),
        { 200, {}, R"({"columns":["event","n"],"results":[["$pageview",3,"extra"],["signup"]]})", 0 });
    server.answer("POST", QStringLiteral("/us-capture/i/v0/e/"), { 200, {}, "", 0 });

    // With no action set, a PostHog step renders the events query. Out-of-range numbers are pulled
    // into range instead of being refused: 1000 days becomes 365 and limit -3 becomes 1.
    const AutomationAppRenderedRequest fetch = render(appStep(QStringLiteral("posthog"), {},
        { { "distinctId", " o'neil\\x " }, { "event", "$pageview" }, { "lookbackDays", "1000" }, { "limit", "-3" } }));
    const SentOutcome fetched = sendRequest(fetch.request);
    ASSERT_TRUE(fetched.response);
    // Row values are paired with columns by position. "extra" has no column and is dropped, while
    // the short row "signup" shows an empty n.
    EXPECT_EQ(Connector::outputText(*fetched.response, u"posthog"),
        QStringLiteral("PostHog user events\n\nevent: $pageview\nn: 3\n\nevent: signup\nn: "));

    const AutomationAppRenderedRequest identify = render(appStep(QStringLiteral("posthog"),
        QStringLiteral("posthog.identify_user"), { { "distinctId", "ada" }, { "groups", "{}" } }));
    const SentOutcome identified = sendRequest(identify.request);
    ASSERT_TRUE(identified.response);
    // PostHog's capture answer is empty here, so a fixed sentence takes its place.
    EXPECT_EQ(Connector::outputText(*identified.response, u"posthog"), QStringLiteral("PostHog accepted the request."));

    ASSERT_EQ(server.requests().size(), 2);
    const FakeHttpServer::Request& query = server.requests().at(0);
    // The distinct ID o'neil\x goes through two layers of escaping. For the query its quote and
    // its backslash are each doubled, giving o''neil\\x; encoding that as JSON doubles the
    // backslashes again, hence four in the body. The surrounding spaces are trimmed first.
    EXPECT_EQ(query.body,
        QByteArray(
            R"({"name":"zavovoz fetch user events","query":{"kind":"HogQLQuery","query":)"
            R"("SELECT timestamp, event, distinct_id, properties\nFROM events\nWHERE distinct_id = 'o''neil\\\\x')"
            R"( AND timestamp >= now() - INTERVAL 365 DAY AND event = '$pageview'\nORDER BY timestamp DESC\nLIMIT 1"}})"));
    EXPECT_EQ(query.header("Authorization"), "Bearer phx-personal");
    EXPECT_EQ(query.header("Content-Type"), "application/json");

    const FakeHttpServer::Request& capture = server.requests().at(1);
    // An empty groups object is still sent as $groups, and $set is present even though no
    // properties were given.
    EXPECT_EQ(capture.body,
        R"({"api_key":"phc-token","distinct_id":"ada","event":"$identify","properties":{"$groups":{},"$set":{}}})");
    // Capture identifies the project by the token in the body, so no bearer header may be sent
    // along.
    EXPECT_EQ(capture.header("Authorization"), std::nullopt);
    EXPECT_EQ(capture.header("Accept"), "application/json");

    // The token travels in the body; a step test's preview never shows it.
    const QString preview = identify.request.redactedFormattedInput();
    EXPECT_FALSE(preview.contains(QStringLiteral("phc-token")));
    EXPECT_TRUE(preview.contains(QStringLiteral(R"("api_key":"<redacted>")")));
    // The personal key travels in a header, which the redacted text must hide as well.
    EXPECT_FALSE(fetch.request.redactedFormattedInput().contains(QStringLiteral("phx-personal")));
}

TEST_F(AppRequests, PostHogCaptureBodiesAndFailures)
{
    Connector::savePostHogCaptureConnection(u"tok", u"eu");
    const auto capture = [this](const char* action, const StepInputs& inputs) {
        return render(appStep(QStringLiteral("posthog"), QLatin1String(action), inputs));
    };
    // Without properties or groups the "properties" key is left out completely; the next check
    // shows that an empty groups object is enough to bring it back.
    EXPECT_EQ(capture("posthog.track_event", { { "event", "signup" }, { "distinctId", "u1" } }).request.body,
        QStringLiteral(R"({"api_key":"tok","distinct_id":"u1","event":"signup"})"));
    EXPECT_EQ(
        capture("posthog.track_event", { { "event", "e" }, { "distinctId", "u" }, { "groups", "{}" } }).request.body,
        QStringLiteral(R"({"api_key":"tok","distinct_id":"u","event":"e","properties":{"$groups":{}}})"));
    // The region saved with the token selects the host, here the eu capture prefix.
    EXPECT_EQ(capture("posthog.track_event", { { "event", "e" }, { "distinctId", "u" } }).request.url,
        server.baseURL().toString() + QStringLiteral("/eu-capture/i/v0/e/"));

    // "[1]" and "7" are valid JSON but not objects, so they get the same message as broken JSON.
    // The fetch row has neither a project ID nor a personal key, and the project ID is reported
    // first.
    const struct {
        const char* action;
        StepInputs inputs;
        const char* text;
    } cases[] = {
        { "posthog.track_event", { { "event", "e" }, { "distinctId", "u" }, { "properties", "[1]" } },
            "Enter valid JSON in Properties" },
        { "posthog.identify_user", { { "distinctId", "u" }, { "groups", "7" } }, "Enter valid JSON in Groups" },
        { "posthog.track_event", { { "event", "e" } }, "Enter Distinct ID" },
        { "posthog.fetch_user_events", { { "distinctId", "u" } }, "Enter PostHog project ID" },
        { "posthog.nothing", {}, "Choose a PostHog request" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            capture(c.action, c.inputs);
            ADD_FAILURE() << "rendered";
        } catch (const std::exception& error) {
            EXPECT_EQ(Connector::errorMessage(error, u"posthog"), QLatin1String(c.text));
        }
    }
    // With the project ID now supplied, the same step gets one check further and stops at the
    // missing personal key. The token saved above does not take its place.
    setVariable("ZAVOVOZ_POSTHOG_PROJECT_ID", QByteArray("5"));
    try {
        capture("posthog.fetch_user_events", { { "distinctId", "u" } });
        ADD_FAILURE() << "rendered without a personal key";
    } catch (const std::exception& error) {
        EXPECT_EQ(Connector::errorMessage(error, u"posthog"), QStringLiteral("Add a PostHog API key"));
    }
    // A failure without a body gives the status alone, with no colon after it.
    EXPECT_EQ(Connector::errorMessage(AutomationHTTPRequestError::unsuccessfulStatus(503, {}), u"posthog"),
        QStringLiteral("PostHog rejected the request with status 503"));
}

TEST_F(AppRequests, DispatchResolvesAppsAndChecksTheKeyFirst)
{
    // A blank app and a blank action resolve to the Quorvane company search.
    EXPECT_EQ(render(appStep({}, {}, { { "query", "Acme" } })).request.body, QStringLiteral(R"({"query":"Acme"})"));
    try {
        // The app is recognised, but it has no request to render, so the step ends in that app's
        // own message.
        render(appStep(QStringLiteral("reddit"), {}, { { "query", "x" } }));
        ADD_FAILURE() << "a Reddit step rendered into an HTTP request";
    } catch (const std::exception& error) {
        EXPECT_EQ(Connector::errorMessage(error, u"reddit"), QStringLiteral("Choose a Reddit request"));
    }
    // This action takes no inputs, which leaves the key and the record as the things that can fail
    // below.
    AutomationAction subscriptions
        = appStep(QStringLiteral("quorvane"), QStringLiteral("quorvane.radarSubscriptions"), {});
    AutomationRunTrigger elsewhere = trigger;
    // A fresh ID matches no record in the workbook.
    elsewhere.recordID = QUuid::createUuid();
    // Calls renderRequest itself because the fixture's render always passes its own trigger. An
    // empty string means the step rendered.
    const auto messageFor = [this](const AutomationAction& step, const AutomationRunTrigger& run) {
        try {
            Connector::renderRequest(step, run, {}, {}, workbook);
        } catch (const std::exception& error) {
            return Connector::errorMessage(error, step.appID);
        }
        return QString();
    };
    EXPECT_EQ(messageFor(subscriptions, elsewhere), QStringLiteral("Choose a record to test"));
    subscriptions.appConnectionID = QStringLiteral("quorvane.other");
    // Both the key and the record are missing now, and the key is the one reported: that is the
    // order the test fixes. The check before it, with a usable key, reached the record.
    EXPECT_EQ(messageFor(subscriptions, elsewhere), QStringLiteral("Add a Quorvane API key"));
    EXPECT_EQ(messageFor(appStep(QStringLiteral("quorvane"), QStringLiteral("posthog.track_event"), {}), trigger),
        QStringLiteral("Choose a Quorvane request"));
    // The kind of a connector error decides its text even when the app is unknown.
    EXPECT_EQ(Connector::errorMessage(AutomationAppConnectorError(AppErrorKind::missingProjectID), u"elsewhere"),
        QStringLiteral("Enter PostHog project ID"));
    // An exception of a foreign type gets a general sentence, and its own text "x" is not shown.
    EXPECT_EQ(
        Connector::errorMessage(std::runtime_error("x"), u"elsewhere"), QStringLiteral("App action could not run"));
}

TEST_F(AppRequests, PreviewsListTheShownInputs)
{
    // A search by name lists the inputs of that mode, marking blank ones as (empty). Minimum
    // employees belongs to the filter mode and is left out, even though the step has an entry for
    // it.
    EXPECT_EQ(quorvane("quorvane.companySearch", { { "query", "Acme" }, { "minEmployees", "" } }).formattedInput,
        QStringLiteral(
            "Quorvane\nRequest: Company search\nSearch mode: (empty)\nName or org number: Acme\nCountry: (empty)"));
    // A location name without a query switches the preview to the filter inputs, so the name field
    // disappears.
    const QString filter = quorvane("quorvane.companySearch", { { "locationName", "Oslo" } }).formattedInput;
    EXPECT_TRUE(filter.contains(QStringLiteral("Location name: Oslo")));
    EXPECT_FALSE(filter.contains(QStringLiteral("Name or org number")));
    EXPECT_EQ(quorvane("quorvane.radarSubscriptions", {}).formattedInput,
        QStringLiteral("Quorvane\nRequest: Radar subscriptions\nInputs: none"));

    // Rendering an identify step needs a project token, even when only the preview is examined.
    Connector::savePostHogCaptureConnection(u"tok", u"eu");
    const QString postHog
        = render(appStep(QStringLiteral("posthog"), QStringLiteral("posthog.identify_user"), { { "distinctId", "u" } }))
              .formattedInput;
    EXPECT_TRUE(postHog.startsWith(QStringLiteral("PostHog\nRequest: Identify user (advanced)\n")));
    EXPECT_TRUE(postHog.contains(QStringLiteral("Properties (JSON): (empty)")));
}

// Needs no fixture, since the output text is worked out from the response and the app ID alone.
TEST(AppOutputs, PostHogEventsSummaryKeepsTwentyRows)
{
    QByteArray rows;
    // Builds 25 rows numbered from 0, five more than the summary keeps, each with a number, a
    // boolean, a null and an object.
    for (int i = 0; i < 25; ++i)
        rows += (i ? "," : "") + QByteArray("[") + QByteArray::number(i) + ",true,null,{\"a\":1}]";
    const AutomationHTTPResponse response { {}, 200, std::nullopt,
        QString::fromUtf8("{\"columns\":[\"n\",\"b\",\"z\",\"o\"],\"results\":[" + rows + "]}") };
    const QString summary = Connector::outputText(response, u"posthog");
    // "n: " occurs once per row, so counting it counts the rows. Row 19 is the last one kept; it
    // also shows that null prints as nothing and an object as compact JSON.
    EXPECT_EQ(summary.count(QStringLiteral("n: ")), 20);
    EXPECT_TRUE(summary.contains(QStringLiteral("n: 19\nb: true\nz: \no: {\"a\":1}")));
    EXPECT_FALSE(summary.contains(QStringLiteral("n: 20")));
    EXPECT_EQ(Connector::outputText(
                  { {}, 200, std::nullopt, QStringLiteral(R"( {"columns":[],"results":[]} )") }, u"posthog"),
        QStringLiteral("PostHog returned no matching events."));
    // Without "columns" the JSON is not taken for an event result, so its text is returned
    // trimmed.
    EXPECT_EQ(Connector::outputText({ {}, 200, std::nullopt, QStringLiteral(" {\"results\":[]}\n") }, u"posthog"),
        QStringLiteral("{\"results\":[]}"));
    // For an unknown app the body is returned untouched, spaces included.
    EXPECT_EQ(Connector::outputText({ {}, 200, std::nullopt, QStringLiteral(" raw ") }, u"elsewhere"),
        QStringLiteral(" raw "));
}

} // namespace
