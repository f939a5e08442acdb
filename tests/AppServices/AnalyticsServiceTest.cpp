/*
 * Runs the analytics service against a fake ingestion server and checks what leaves the process
 * and what stays in the settings. The fixture directs the service to the fake through an
 * environment object and keeps settings in an INI file in a temporary folder. `launch` starts a
 * service on them, and `sentEvents` reads the uploaded batches back as JSON. Events are queued, so
 * a test has to flush before it looks at the server. The first launch on a fresh settings file
 * also queues an install event, which is why tests pick events by name. Other tests call the
 * sanitiser, the token choice and the outgoing filter directly.
 */
#include "AppServices/Analytics/AnalyticsService.h"
#include "AppServices/Analytics/AnalyticsCloudFailureReporter.h"
#include "AppServices/Analytics/AnalyticsEventFilter.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Support/PoolTask.h"
#include "Support/ZavovozError.h"
#include "TestSupport/FakeCloudServer.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/TemporaryFolder.h"

#include "Persistence/Sqlite/CancellationError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QThreadPool>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace zavovoz;
using zavovoz::testing::FakeCloudServer;
using zavovoz::testing::FakeCloudSessionTokens;
using zavovoz::testing::FakeHttpServer;
using zavovoz::testing::TemporaryFolder;
using zavovoz::testing::threadsNamed;
using zavovoz::testing::waitForCondition;

namespace {

// Given to the service through the environment and expected back as the `api_key` of the uploaded
// batches.
const QString token = QStringLiteral("phc_test_token_for_the_fake_ingestion_service_00");

// The message holds a user name, a folder and a file name, so a report that carried the text would
// show in the upload. The class name matters as well: it is expected as the error kind.
class ReadFailure : public ZavovozError {
public:
    ReadFailure()
        : ZavovozError(QStringLiteral("Could not read /home/alice/Private/salaries.csv"))
    {
    }
};

class AnalyticsServiceTest : public ::testing::Test {
protected:
    AnalyticsServiceTest()
    {
        // The normal answer for uploads. A test that needs a failing server sets another answer
        // for the same method and path.
        server.answer("POST", QStringLiteral("/batch/"), { 200, {}, QByteArrayLiteral("{\"status\":1}"), 0 });
        // These values go into an object that is handed to `start`, so the environment of the test
        // process stays as it was.
        environment.insert(QStringLiteral("ZAVOVOZ_POSTHOG_PROJECT_TOKEN"), token);
        environment.insert(QStringLiteral("ZAVOVOZ_POSTHOG_HOST"), server.baseURL().toString());
    }

    // Each call opens the same file anew, so values stored by one launch are there for the next,
    // as after a restart.
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    }

    // Starts a service as the delegate does: start, then the install event.
    std::unique_ptr<AnalyticsService> launch(const QStringList& arguments = { QStringLiteral("zavovoz") })
    {
        auto service = std::make_unique<AnalyticsService>();
        auto defaults = settings();
        // `start` has to come first: a service that did not start neither sends the install event
        // nor marks it as sent. The settings object ends with this function, so the service may
        // use it during these two calls but not later.
        service->start(arguments, environment, bundle, *defaults);
        service->trackInstallIfNeeded(*defaults, bundle);
        return service;
    }

    // Every event the fake service received, in order.
    QList<QJsonObject> sentEvents() const
    {
        // The server also keeps requests that it answered with an error, so an event that was sent
        // again after a failure appears twice here.
        QList<QJsonObject> events;
        for (const auto& request : server.requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // This check sits in the helper, so a test that reads events also verifies the key of
            // the requests behind them.
            EXPECT_EQ(body.value(QStringLiteral("api_key")).toString(), token);
            for (const QJsonValue& event : body.value(QStringLiteral("batch")).toArray())
                events.append(event.toObject());
        }
        return events;
    }

    QList<QJsonObject> sentEvents(const QString& name) const
    {
        QList<QJsonObject> named;
        for (const QJsonObject& event : sentEvents()) {
            if (event.value(QStringLiteral("event")).toString() == name)
                named.append(event);
        }
        return named;
    }

    // QJsonObject returns its keys sorted, so the lists these are compared with must be in that
    // order, whatever order the service added them in.
    static QStringList keys(const QJsonObject& event)
    {
        return event.value(QStringLiteral("properties")).toObject().keys();
    }

    TemporaryFolder folder;
    FakeHttpServer server;
    QProcessEnvironment environment;
    // Version, build number and the token built into the app. Without that last one, the token
    // from the environment is the one that counts.
    AnalyticsBundle bundle { QStringLiteral("0.1.0"), QStringLiteral("7"), std::nullopt };
};

TEST_F(AnalyticsServiceTest, AutomatedLaunchesAndMissingTokensSendNothing)
{
    // The first three cases have a usable token, so the launch argument alone must keep the
    // service quiet. The other four launch plainly and have no usable token.
    struct Case {
        const char* name;
        QStringList arguments;
        // An empty optional means that the variable is not set at all, which is a different case
        // from a blank value.
        std::optional<QString> environmentToken;
        std::optional<QString> defaultToken;
    };
    const QStringList plain { QStringLiteral("zavovoz") };
    const QList<Case> cases {
        { "verification root",
            { QStringLiteral("zavovoz"), QStringLiteral("--zavovoz-verification-root"), QStringLiteral("/tmp/v") },
            token, std::nullopt },
        { "self-check", { QStringLiteral("zavovoz"), QStringLiteral("--local-ai-smoke-test") }, token, std::nullopt },
        { "sharing diagnostics", { QStringLiteral("zavovoz"), QStringLiteral("--cloud-sharing-diagnostics") }, token,
            std::nullopt },
        { "no token at all (tests and builds without one)", plain, std::nullopt, std::nullopt },
        { "blank token", plain, QStringLiteral(" \n\t "), std::nullopt },
        { "unexpanded build variable", plain, QStringLiteral("$(POSTHOG_TOKEN)"), QStringLiteral("  ") },
        { "placeholder", plain, QStringLiteral("<token>"), QStringLiteral("<default>") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment belongs to the fixture and would otherwise carry the token of the case
        // before into this one.
        environment.remove(QStringLiteral("ZAVOVOZ_POSTHOG_PROJECT_TOKEN"));
        if (c.environmentToken)
            environment.insert(QStringLiteral("ZAVOVOZ_POSTHOG_PROJECT_TOKEN"), *c.environmentToken);
        bundle.defaultProjectToken = c.defaultToken;
        const auto service = launch(c.arguments);
        // Calls on a service that did not start must do nothing, so callers need not ask first.
        // Both a screen and an error are tried.
        service->trackScreen(AnalyticsScreen::gridView, { { QStringLiteral("view_type"), QStringLiteral("grid") } });
        service->captureError(
            AnalyticsErrorArea::cloud, QStringLiteral("cloud_request"), AnalyticsErrorSeverity::error, ReadFailure());
        // With nothing queued, a flush counts as a success.
        EXPECT_TRUE(service->flushQueuedEvents());
        EXPECT_FALSE(service->hasStarted());
        EXPECT_FALSE(service->capturesErrors());
        EXPECT_FALSE(service->lastScreenSignature().has_value());
        // Nothing is stored either, so a later launch with analytics sends the install event.
        EXPECT_FALSE(settings()->contains(QStringLiteral("ZavovozAnalyticsDidTrackInstall")));
    }
    // Checked once after the loop, so it covers the seven cases together.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AnalyticsServiceTest, TokenCandidatesAreTakenInOrderWhenUsable)
{
    struct Case {
        std::optional<QString> environmentToken;
        std::optional<QString> defaultToken;
        std::optional<QString> expected;
    };
    // The environment comes before the built-in token, and the first usable one wins after its
    // outer white space is cut. Blank text, `$(...)` and `<...>` are passed over: with "$(TOKEN)"
    // and "built-in" the result is "built-in", and with two such values there is none.
    const QList<Case> cases {
        { QStringLiteral("  env-token \n"), QStringLiteral("built-in"), QStringLiteral("env-token") },
        { QStringLiteral("   "), QStringLiteral(" built-in "), QStringLiteral("built-in") },
        { QStringLiteral("$(TOKEN)"), QStringLiteral("built-in"), QStringLiteral("built-in") },
        { QStringLiteral("<set me>"), QStringLiteral("$(TOKEN)"), std::nullopt },
        { std::nullopt, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        // Starts empty, so variables of the machine that runs the tests cannot decide the result.
        QProcessEnvironment env;
        if (c.environmentToken)
            env.insert(QStringLiteral("ZAVOVOZ_POSTHOG_PROJECT_TOKEN"), *c.environmentToken);
        const AnalyticsBundle candidates { std::nullopt, std::nullopt, c.defaultToken };
        EXPECT_EQ(AnalyticsConfiguration::resolvedProjectToken(env, candidates), c.expected)
            << c.environmentToken.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST_F(AnalyticsServiceTest, SanitiserCutsPathsAndUnusualCharacters)
{
    // 500 characters go in and the first 200 come out.
    const QString longText(500, u'a');
    // What follows the last slash or backslash is kept, and a slash at the end does not count:
    // "folder/" gives "folder". Outer white space is cut before characters are replaced, so "
    // line\nbreak  " becomes "line_break", and text with nothing left becomes "unknown". A
    // character outside the permitted set turns into one underscore. The emoji gives one, although
    // it takes two UTF-16 units, and the "!" after it gives the second.
    const QList<std::pair<QString, QString>> cases {
        { QStringLiteral("/Users/alice/Documents/Budget 2024.xlsx"), QStringLiteral("Budget 2024.xlsx") },
        { QStringLiteral("C:\\Users\\alice\\report.csv"), QStringLiteral("report.csv") },
        { QStringLiteral("mixed/one\\two"), QStringLiteral("two") },
        { QStringLiteral("folder/"), QStringLiteral("folder") },
        { QStringLiteral("\n\r\n"), QStringLiteral("unknown") },
        { QString(), QStringLiteral("unknown") },
        { QStringLiteral("caf\u00e9 ok"), QStringLiteral("caf_ ok") },
        { QStringLiteral("emoji \U0001F600!"), QStringLiteral("emoji __") },
        { QStringLiteral("keep ._:-$<>[]() marks"), QStringLiteral("keep ._:-$<>[]() marks") },
        { QStringLiteral("  line\nbreak  "), QStringLiteral("line_break") },
        { longText, QString(200, u'a') },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AnalyticsService::sanitizedValue(text), expected) << text.toStdString();
}

TEST_F(AnalyticsServiceTest, IdenticalScreenSignaturesAreSentOnceInARow)
{
    const auto service = launch();
    ASSERT_TRUE(service->hasStarted());
    const QMap<QString, QString> grid {
        { QStringLiteral("view_type"), QStringLiteral("grid") },
        { QStringLiteral("workspace_section"), QStringLiteral("tables") },
        { QStringLiteral("table_name"), QStringLiteral("Salaries") }, // not on the allow-list
    };
    // Four calls make three events. The second repeats the signature before it and is dropped; the
    // fourth equals the first but follows another screen, so it is sent.
    service->trackScreen(AnalyticsScreen::gridView, grid);
    service->trackScreen(AnalyticsScreen::gridView, grid);
    service->trackScreen(AnalyticsScreen::kanbanView, { { QStringLiteral("view_type"), QStringLiteral("kanban") } });
    service->trackScreen(AnalyticsScreen::gridView, grid);
    ASSERT_TRUE(service->flushQueuedEvents(5000));

    const QList<QJsonObject> screens = sentEvents(QStringLiteral("$screen"));
    ASSERT_EQ(screens.size(), 3);
    QStringList names;
    for (const QJsonObject& screen : screens)
        names.append(
            screen.value(QStringLiteral("properties")).toObject().value(QStringLiteral("$screen_name")).toString());
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Grid View"), QStringLiteral("Kanban View"), QStringLiteral("Grid View") }));
    const QJsonObject properties = screens.first().value(QStringLiteral("properties")).toObject();
    // The caller gave three properties. `table_name` is gone, and the service added the app
    // details and the screen name, which appears under two keys. "$" sorts before the letters.
    EXPECT_EQ(properties.keys(),
        (QStringList { QStringLiteral("$screen_name"), QStringLiteral("app_build"), QStringLiteral("app_name"),
            QStringLiteral("app_version"), QStringLiteral("platform"), QStringLiteral("screen_name"),
            QStringLiteral("view_type"), QStringLiteral("workspace_section") }));
    EXPECT_EQ(properties.value(QStringLiteral("app_build")).toString(), QStringLiteral("7"));
    // Searches the raw bytes, so the table name would be found wherever in the batch it had ended
    // up.
    EXPECT_FALSE(server.requests().first().body.contains("Salaries"));
    // The signature is the display name and the sorted pairs, whatever order the caller used.
    EXPECT_EQ(service->lastScreenSignature(),
        QStringLiteral("Grid View|app_build=7&app_name=Zavovoz&app_version=0.1.0&platform=Linux&screen_name=Grid "
                       "View&table_name=Salaries&view_type=grid&workspace_section=tables"));
}

// The shared service lasts until the process goes; its client, with the network manager and the
// thread that manager runs its connections on, ends when the application does.
TEST_F(AnalyticsServiceTest, StoppingEndsTheClientAndItsNetworkThread)
{
    const QByteArray networkThread = "QNetworkAccess"; // "QNetworkAccessManager thread", as the system cuts it
    // A thread left by an earlier test would spoil the counts below, so the test starts when there
    // is none.
    ASSERT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000));
    const auto service = launch();
    // Uploading the install event puts the network manager to work, which is what brings its
    // thread into being.
    ASSERT_TRUE(service->flushQueuedEvents(5000));
    ASSERT_EQ(threadsNamed(networkThread), 1);

    service->stop();
    // The service object is still alive here, so the thread must end because of `stop` and not
    // because of the destructor.
    EXPECT_FALSE(service->hasStarted());
    service->trackScreen(AnalyticsScreen::gridView);
    // After the stop a screen is dropped rather than queued, so the flush has nothing to send and
    // succeeds.
    EXPECT_TRUE(service->flushQueuedEvents(5000));
    EXPECT_TRUE(waitForCondition([&] { return threadsNamed(networkThread) == 0; }, 5'000));
    EXPECT_TRUE(sentEvents(QStringLiteral("$screen")).isEmpty());
}

TEST_F(AnalyticsServiceTest, InstallEventIsSentOncePerInstallation)
{
    {
        // The block destroys the first service before the second is launched, so the two share
        // nothing but the settings file.
        const auto first = launch();
        ASSERT_TRUE(first->flushQueuedEvents(5000));
    }
    const QString installID = settings()->value(QStringLiteral("ZavovozAnalyticsInstallID")).toString();
    EXPECT_FALSE(QUuid::fromString(installID).isNull());
    EXPECT_TRUE(settings()->value(QStringLiteral("ZavovozAnalyticsDidTrackInstall")).toBool());
    {
        // This launch finds the mark in the settings and queues no second install event; the
        // screen gives it something to send.
        const auto second = launch();
        second->trackScreen(AnalyticsScreen::settings);
        ASSERT_TRUE(second->flushQueuedEvents(5000));
    }
    const QList<QJsonObject> installs = sentEvents(QStringLiteral("Application Installed"));
    ASSERT_EQ(installs.size(), 1);
    EXPECT_EQ(keys(installs.first()),
        (QStringList { QStringLiteral("app_build"), QStringLiteral("app_name"), QStringLiteral("app_version"),
            QStringLiteral("install_event_source"), QStringLiteral("install_id"), QStringLiteral("platform") }));
    const QJsonObject properties = installs.first().value(QStringLiteral("properties")).toObject();
    EXPECT_EQ(properties.value(QStringLiteral("install_id")).toString(), installID);
    EXPECT_EQ(
        properties.value(QStringLiteral("install_event_source")).toString(), QStringLiteral("mac_app_first_launch"));
    // Events of both launches carry the stored identifier, so they count as one installation.
    for (const QJsonObject& event : sentEvents())
        EXPECT_EQ(event.value(QStringLiteral("distinct_id")).toString(), installID);
}

TEST_F(AnalyticsServiceTest, FailedUploadKeepsItsEventsForTheNextFlush)
{
    server.answer("POST", QStringLiteral("/batch/"), { 503, {}, {}, 0 });
    const auto service = launch();
    service->trackScreen(AnalyticsScreen::startScreen);
    // The install event and the screen are both in this refused batch. The failure is returned to
    // the caller, and the next line shows that one flush makes one attempt.
    EXPECT_FALSE(service->flushQueuedEvents(5000));
    ASSERT_EQ(server.requests().size(), 1);

    // The body is empty this time, so the status alone has to make the upload count as done.
    server.answer("POST", QStringLiteral("/batch/"), { 200, {}, {}, 0 });
    EXPECT_TRUE(service->flushQueuedEvents(5000));
    ASSERT_EQ(server.requests().size(), 2);
    const QJsonArray retried
        = QJsonDocument::fromJson(server.requests().last().body).object().value(QStringLiteral("batch")).toArray();
    QStringList names;
    for (const QJsonValue& event : retried)
        names.append(event.toObject().value(QStringLiteral("event")).toString());
    // The second batch holds both events once and in their first order, so a refused upload
    // neither loses nor doubles what was queued.
    EXPECT_EQ(names, (QStringList { QStringLiteral("Application Installed"), QStringLiteral("$screen") }));
}

TEST_F(AnalyticsServiceTest, InstallIdentifierReplacesUnusableStoredValues)
{
    // A missing, blank or placeholder value counts as no identifier, much as it does for the
    // token.
    for (const QString& stored :
        { QString(), QStringLiteral("   "), QStringLiteral("<install id>"), QStringLiteral("$(ID)") }) {
        auto defaults = settings();
        defaults->setValue(QStringLiteral("ZavovozAnalyticsInstallID"), stored);
        const QString made = AnalyticsService::installID(*defaults);
        EXPECT_FALSE(QUuid::fromString(made).isNull()) << stored.toStdString();
        // The second call returns the same value, so the new identifier was stored and not just
        // handed out. Otherwise one installation would be counted as several.
        EXPECT_EQ(AnalyticsService::installID(*defaults), made);
    }
    auto defaults = settings();
    defaults->setValue(QStringLiteral("ZavovozAnalyticsInstallID"), QStringLiteral("  kept-id \n"));
    // Other text is kept after trimming and need not be a UUID, so an identifier already in use
    // does not change.
    EXPECT_EQ(AnalyticsService::installID(*defaults), QStringLiteral("kept-id"));
}

TEST_F(AnalyticsServiceTest, ErrorReportsCarryNoMessageAndOnlyAllowedSanitisedProperties)
{
    const auto service = launch();
    AnalyticsErrorOptions options;
    options.httpStatus = 503;
    // Keys are brought to lower case with underscores before they are compared with the
    // allow-list: "Endpoint-ID" becomes `endpoint_id`. Values go through the sanitiser, which
    // leaves "list" of the path. `password` is not on the list and is dropped with its value.
    options.properties = {
        { QStringLiteral("Endpoint-ID"), QStringLiteral("/home/alice/projects/list") },
        { QStringLiteral("Surface"), QStringLiteral("start screen") },
        { QStringLiteral("password"), QStringLiteral("hunter2") },
    };
    service->captureError(AnalyticsErrorArea::projectStorage, QStringLiteral("project_file_import"),
        AnalyticsErrorSeverity::warning, ReadFailure(), options);
    // Reported as an error on purpose: the type of the exception must be enough to leave it out,
    // whatever severity the caller gives.
    service->captureError(AnalyticsErrorArea::projectStorage, QStringLiteral("local_project_create"),
        AnalyticsErrorSeverity::error, CancellationError());
    ASSERT_TRUE(service->flushQueuedEvents(5000));

    const QList<QJsonObject> errors = sentEvents(QStringLiteral("$exception"));
    ASSERT_EQ(errors.size(), 1); // the cancellation is never reported
    const QJsonObject p = errors.first().value(QStringLiteral("properties")).toObject();
    EXPECT_EQ(p.value(QStringLiteral("endpoint_id")).toString(), QStringLiteral("list"));
    EXPECT_EQ(p.value(QStringLiteral("surface")).toString(), QStringLiteral("start screen"));
    EXPECT_FALSE(p.contains(QStringLiteral("password")));
    EXPECT_EQ(p.value(QStringLiteral("area")).toString(), QStringLiteral("project_storage"));
    EXPECT_EQ(p.value(QStringLiteral("operation")).toString(), QStringLiteral("project_file_import"));
    EXPECT_EQ(p.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
    // The kind is the bare class name, without the namespace around it.
    EXPECT_EQ(p.value(QStringLiteral("error_kind")).toString(), QStringLiteral("ReadFailure"));
    // The code joins the kind and a number, which is 0 for this exception.
    EXPECT_EQ(p.value(QStringLiteral("error_code")).toString(), QStringLiteral("ReadFailure_0"));
    EXPECT_EQ(p.value(QStringLiteral("http_status")).toInt(), 503);
    EXPECT_EQ(p.value(QStringLiteral("handled")).toBool(), true);
    EXPECT_EQ(p.value(QStringLiteral("expected")).toBool(), false);
    EXPECT_EQ(p.value(QStringLiteral("source")).toString(), QStringLiteral("mac_app"));
    const QByteArray body = server.requests().first().body;
    // One word for each way private text could get in: the dropped property, the path that was
    // shortened, and the exception's message.
    for (const QByteArray& secret :
        { QByteArrayLiteral("hunter2"), QByteArrayLiteral("alice"), QByteArrayLiteral("salaries") })
        EXPECT_FALSE(body.contains(secret)) << secret.constData();
}

TEST_F(AnalyticsServiceTest, ACloudClientsFailedRequestReachesAnalyticsAsACloudRequestError)
{
    const auto service = launch();
    FakeCloudServer cloudServer;
    // This changes the environment of the whole test process, so it is set before the client is
    // made and removed once both requests have ended.
    qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", cloudServer.baseURL().toString().toUtf8());
    // Two refusals with different meaning: the 503 is a failure worth reporting, while the 409
    // with this code happens in normal use.
    cloudServer.refuse("GET", QStringLiteral("/api/v1/projects"), 503, QStringLiteral("unavailable"),
        QStringLiteral("Cloud is down."));
    cloudServer.refuse("GET", QStringLiteral("/api/v1/bootstrap"), 409, QStringLiteral("version_conflict"),
        QStringLiteral("Not worth counting."));
    cloud::ZavovozCloudClient::Services services;
    services.tokens = std::make_shared<FakeCloudSessionTokens>();
    // The reporter is given the service by reference. The service is declared first in this test,
    // so it is destroyed after the reporter and the client.
    services.reporter = std::make_shared<AnalyticsCloudFailureReporter>(*service);
    const cloud::ZavovozCloudClient client(services);
    for (const auto& request : { std::function<void()>([&] { client.fetchProjects(); }),
             std::function<void()>([&] { client.fetchBootstrap(); }) }) {
        // A request blocks the thread it runs on, so it goes to the pool while this thread waits.
        // The function is copied into the task and does not depend on the loop variable.
        auto done = PoolTask::run(*QThreadPool::globalInstance(), [request] {
            // Both requests are refused and throw. The exception is dropped here because the test
            // is about the report made on the way.
            try {
                request();
            } catch (const std::exception&) {
            }
        });
        ASSERT_TRUE(waitForCondition([&] { return done.isFinished(); }, 30'000));
    }
    qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");
    // The reports were posted to the main thread before their requests ended.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(service->flushQueuedEvents(5000));

    const QList<QJsonObject> errors = sentEvents(QStringLiteral("$exception"));
    ASSERT_EQ(errors.size(), 1); // the version conflict is part of normal use
    const QJsonObject p = errors.first().value(QStringLiteral("properties")).toObject();
    EXPECT_EQ(p.value(QStringLiteral("area")).toString(), QStringLiteral("cloud"));
    EXPECT_EQ(p.value(QStringLiteral("operation")).toString(), QStringLiteral("cloud_request"));
    EXPECT_EQ(p.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
    EXPECT_EQ(p.value(QStringLiteral("http_method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(p.value(QStringLiteral("http_status")).toInt(), 503);
    EXPECT_EQ(p.value(QStringLiteral("error_kind")).toString(), QStringLiteral("ZavovozCloudClientError"));
    // The server's own error text must stay out of the report, like the message of a local
    // exception.
    EXPECT_FALSE(server.requests().first().body.contains("Cloud is down."));
}

TEST_F(AnalyticsServiceTest, OutgoingFilterDropsUnknownEventsAndBoundsExceptions)
{
    // This service is not started: the filter works on the event it is given and needs neither a
    // token nor a server.
    AnalyticsService service;
    EXPECT_FALSE(service.filterOutgoingEvent({ QStringLiteral("$pageview"), {} }).has_value());
    EXPECT_FALSE(service.filterOutgoingEvent({ QStringLiteral("$identify"), {} }).has_value());

    // 100 frames, 10 exceptions and 100 images are chosen to exceed the filter's limits. If a
    // limit is raised above these counts, the input has to grow with it or the size checks below
    // fail.
    QJsonArray frames;
    for (int i = 0; i < 100; ++i)
        frames.append(QJsonObject { { QStringLiteral("function"), QStringLiteral("f%1").arg(i) },
            { QStringLiteral("in_app"), QStringLiteral("yes") },
            { QStringLiteral("vars"), QStringLiteral("secret") } });
    QJsonArray exceptions;
    // Each entry mixes what may stay with what must go: `value` has a path in it, the thread
    // number is text with a plus sign, and `handled` is 0 instead of false.
    for (int i = 0; i < 10; ++i)
        exceptions.append(QJsonObject { { QStringLiteral("type"), QStringLiteral("Crash") },
            { QStringLiteral("value"), QStringLiteral("message with /home/alice") },
            { QStringLiteral("thread_id"), QStringLiteral("+12") },
            { QStringLiteral("mechanism"), QJsonObject { { QStringLiteral("handled"), 0 } } },
            { QStringLiteral("stacktrace"), QJsonObject { { QStringLiteral("frames"), frames } } } });
    QJsonArray images;
    for (int i = 0; i < 100; ++i)
        images.append(QJsonObject { { QStringLiteral("code_file"), QStringLiteral("/usr/lib/libz%1.so").arg(i) },
            { QStringLiteral("image_size"), 4096 } });
    // The input has no `severity`, `operation` or `area`, so the filter has to supply them. The
    // level "fatal" becomes the severity, and the other two get fixed values for errors that no
    // caller described.
    const QJsonObject raw {
        { QStringLiteral("$exception_list"), exceptions },
        { QStringLiteral("$debug_images"), images },
        { QStringLiteral("$exception_message"), QStringLiteral("secret message") },
        { QStringLiteral("$exception_level"), QStringLiteral("fatal") },
        { QStringLiteral("http_status"), QStringLiteral("502") },
    };
    const auto kept = service.filterOutgoingEvent({ QStringLiteral("$exception"), raw });
    ASSERT_TRUE(kept.has_value());
    // A reference into `kept`, which therefore has to stay alive to the end of the test.
    const QJsonObject& p = kept->properties;
    EXPECT_FALSE(p.contains(QStringLiteral("$exception_message")));
    EXPECT_EQ(p.value(QStringLiteral("severity")).toString(), QStringLiteral("fatal"));
    EXPECT_EQ(p.value(QStringLiteral("operation")).toString(), QStringLiteral("auto_exception"));
    EXPECT_EQ(p.value(QStringLiteral("area")).toString(), QStringLiteral("app_runtime"));
    // The default of true makes the check fail if the key is missing or still a number, so it
    // proves that 0 was turned into a real false.
    EXPECT_EQ(p.value(QStringLiteral("handled")).toBool(true), false); // from the first mechanism
    // `toInteger` gives 0 for text, so this passes only if "502" was stored as a number.
    EXPECT_EQ(p.value(QStringLiteral("http_status")).toInteger(), 502);
    const QJsonArray list = p.value(QStringLiteral("$exception_list")).toArray();
    ASSERT_EQ(list.size(), AnalyticsEventFilter::maximumExceptions);
    const QJsonObject first = list.first().toObject();
    EXPECT_FALSE(first.contains(QStringLiteral("value")));
    EXPECT_EQ(first.value(QStringLiteral("thread_id")).toInteger(), 12);
    const QJsonObject trace = first.value(QStringLiteral("stacktrace")).toObject();
    EXPECT_EQ(trace.value(QStringLiteral("frames")).toArray().size(), AnalyticsEventFilter::maximumFrames);
    // The input trace had no type; the filter adds it.
    EXPECT_EQ(trace.value(QStringLiteral("type")).toString(), QStringLiteral("raw"));
    const QJsonObject frame = trace.value(QStringLiteral("frames")).toArray().first().toObject();
    // `vars` could hold values from the running program and is removed from the frame.
    EXPECT_EQ(frame.keys(), (QStringList { QStringLiteral("function"), QStringLiteral("in_app") }));
    const QJsonArray keptImages = p.value(QStringLiteral("$debug_images")).toArray();
    ASSERT_EQ(keptImages.size(), AnalyticsEventFilter::maximumDebugImages);
    // The folder is cut from the library's path, and images are kept from the front of the list:
    // number 0 is still the first.
    EXPECT_EQ(keptImages.first().toObject().value(QStringLiteral("code_file")).toString(), QStringLiteral("libz0.so"));
    EXPECT_FALSE(QJsonDocument(p).toJson().contains("alice"));
}

TEST_F(AnalyticsServiceTest, LenientBoolAndIntegerReadings)
{
    // Numbers count as true unless they are zero, so 2.5 is true. Words are read without regard to
    // case. Text that says neither gives an empty optional, which lets a caller tell "false" from
    // "not readable".
    const QList<std::pair<QJsonValue, std::optional<bool>>> bools {
        { true, true },
        { 0, false },
        { 2.5, true },
        { QStringLiteral("YES"), true },
        { QStringLiteral("0"), false },
        { QStringLiteral("No"), false },
        { QStringLiteral("maybe"), std::nullopt },
        { QJsonValue(), std::nullopt },
    };
    for (const auto& [value, expected] : bools)
        EXPECT_EQ(AnalyticsEventFilter::boolValue(value), expected)
            << QJsonDocument(QJsonArray { value }).toJson().constData();
    // A fraction is cut, not rounded: 3.9 gives 3. Text may have a sign but no spaces or other
    // characters. The value with twenty digits does not fit into 64 bits and is refused rather
    // than clipped, and a bool is not taken as 1.
    const QList<std::pair<QJsonValue, std::optional<qint64>>> ints {
        { 42, 42 },
        { 3.9, 3 },
        { QStringLiteral("-17"), -17 },
        { QStringLiteral("+8"), 8 },
        { QStringLiteral("99999999999999999999"), std::nullopt },
        { QStringLiteral("12a"), std::nullopt },
        { QStringLiteral(" 5"), std::nullopt },
        { true, std::nullopt },
    };
    for (const auto& [value, expected] : ints)
        EXPECT_EQ(AnalyticsEventFilter::intValue(value), expected)
            << QJsonDocument(QJsonArray { value }).toJson().constData();
}

} // namespace
