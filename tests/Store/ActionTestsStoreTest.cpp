// Testing one automation step on a real project file: the runner's refusals before a step
// runs, a dry run that leaves the workbook as it was, an HTTP step and app steps sent to fakes
// on 127.0.0.1 (their answers kept, the credentials hidden in what is shown and kept), a
// Reddit search through the fake hosted service, Use AI through the mock model, and a later
// step that needs the tested output of an earlier one.
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "AI/MockLocalAIModel.h"
#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Support/CredentialStore.h"
#include "Support/InMemoryCredentialStore.h"
#include "TestSupport/FakeCloudServer.h"
#include "TestSupport/StoreContextAccess.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zavovoz::testing {
namespace {

using Registry = AutomationAppRegistry;
using Status = AutomationActionTestStatus;

class ActionTestsStore : public StoreFixture {
protected:
    enum Column { nameColumn = 1, statusColumn };

    void SetUp() override
    {
        for (const char* name : { "ZAVOVOZ_QUORVANE_API_KEY", "ZAVOVOZ_QUORVANE_USE_MOCK", "ZAVOVOZ_DISABLE_KEYCHAIN",
                 "ZAVOVOZ_DISABLE_AUTOMATION_KEYCHAIN", AutomationHTTPPerforming::mockVariable,
                 StoreActionTests::localAIMockVariable, StoreActionTests::notificationsMockVariable })
            qunsetenv(name);
        CredentialStore::install(credentials);
        AutomationAppConnector::setRedditConnected(false);
        qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", cloud.baseURL().toString().toUtf8());
        qputenv(AutomationAppConnector::quorvaneBaseURLVariable, http.baseURL().toString().toUtf8());
        cloud.succeed("GET", QStringLiteral("/api/v1/integrations/reddit/status"),
            QJsonObject { { "connected", true }, { "redditUsername", "ada" },
                { "scopes", QJsonArray { "identity", "read", "mysubreddits" } } });
        StoreFixture::SetUp();
        cloud::ZavovozCloudClient::Services services { tokens, nullptr, nullptr, QStringLiteral("2.5.0"), 10'000 };
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .cloudClient(std::make_shared<cloud::ZavovozCloudClient>(services))
                    .build();
        ASSERT_TRUE(waitUntil([&] { return !store->appConnections().isRefreshing(); }, 10000));

        SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
        tasks.mutableCells().insert(CellAddress(2, nameColumn), Cell::fromRawValue(QStringLiteral("Write report")));
        tasks.mutableCells().insert(CellAddress(2, statusColumn), Cell::fromRawValue(QStringLiteral("open")));
        tasks.mutableCells().insert(CellAddress(3, nameColumn), Cell::fromRawValue(QStringLiteral("Call Ada")));
        tasks.setRowCountHint(4);
        tasks.ensureStableIdentifiers();
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = QStringLiteral("On new task");
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::recordCreated;
        automation.trigger.tableID = tasks.id();
        automation.trigger.isSelected = true;
        automation.actions = { StoreAutomationEditing::blankStep() };
        automation.action = automation.actions.constFirst();
        automationID = automation.id;
        openLoaded(repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { automation }, {})));
    }
    void TearDown() override
    {
        store.reset();
        CredentialStore::install(std::make_shared<InMemoryCredentialStore>());
        AutomationAppConnector::setRedditConnected(false);
        for (const char* name : { "ZAVOVOZ_CLOUD_API_BASE_URL", AutomationAppConnector::quorvaneBaseURLVariable,
                 StoreActionTests::localAIMockVariable, StoreActionTests::notificationsMockVariable })
            qunsetenv(name);
    }

    SpreadsheetSheet tasks() const { return store->workbook().activeSheet(); }
    QString nameToken() const { return AutomationTemplateRenderer::fieldToken(*tasks().fieldID(nameColumn)); }
    Automation automation() const { return store->workbook().automations().constFirst(); }
    void setAutomation(const Automation& changed)
    {
        Workbook workbook = store->workbook();
        workbook.setAutomations({ changed });
        storeContext(*store).setWorkbook(workbook);
    }
    // Makes `steps` the automation's steps.
    void setSteps(QList<AutomationAction> steps)
    {
        Automation changed = automation();
        for (AutomationAction& step : steps)
            step.isSelected = true;
        changed.actions = steps;
        changed.action = steps.constFirst();
        setAutomation(changed);
    }
    static AutomationAction step(AutomationActionKind kind, const QString& valueTemplate)
    {
        AutomationAction made = StoreAutomationEditing::blankStep();
        made.kind = kind;
        made.valueTemplate = valueTemplate;
        return made;
    }
    AutomationAction httpStep(const QString& path) const
    {
        AutomationAction made = step(AutomationActionKind::httpRequest, http.baseURL().toString() + path);
        AutomationHTTPHeader authorization;
        authorization.name = QStringLiteral("Authorization");
        authorization.valueTemplate = QStringLiteral("Bearer tok-123");
        made.httpHeaders = { authorization };
        AutomationHTTPQueryParameter name;
        name.name = QStringLiteral("name");
        name.valueTemplate = nameToken();
        made.httpQueryParameters = { name };
        return made;
    }
    static AutomationAction appStep(const QString& app, const QString& action, const QMap<QString, QString>& inputs)
    {
        AutomationAction made = step(AutomationActionKind::app, QString());
        made.appID = app;
        made.appActionID = action;
        made.appInputValues = inputs;
        return made;
    }

    AutomationActionTestReport test(const QUuid& actionID, const std::optional<QUuid>& automation = {})
    {
        std::optional<AutomationActionTestReport> report;
        store->actionTests().testAutomationAction(automation.value_or(automationID), actionID, std::nullopt,
            std::nullopt, [&](AutomationActionTestReport done) { report = done; });
        EXPECT_TRUE(waitUntil([&] { return report.has_value(); }, 25000));
        return report.value_or(AutomationActionTestReport {});
    }
    AutomationActionTestReport testOnly(const AutomationAction& only)
    {
        setSteps({ only });
        return test(only.id);
    }
    static AutomationActionTestStepLog onlyLog(const AutomationActionTestReport& report)
    {
        EXPECT_EQ(report.steps.size(), 1);
        return report.steps.value(0);
    }

    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    FakeCloudServer cloud;
    FakeHttpServer http;
    std::shared_ptr<FakeCloudSessionTokens> tokens = std::make_shared<FakeCloudSessionTokens>();
    QUuid automationID;
};

TEST_F(ActionTestsStore, AnHTTPStepIsSentForRealAndKeepsItsAnswerWithTheCredentialsHidden)
{
    http.answer("GET", QStringLiteral("/items"),
        { 200, { { "Content-Type", "application/json" } }, R"({"ok":true,"items":[1,2]})", 0 });
    const Workbook before = store->workbook();
    const AutomationAction sent = httpStep(QStringLiteral("/items?api_key=s3cret-q"));
    const AutomationActionTestReport report = testOnly(sent);

    ASSERT_EQ(http.requests().size(), 1);
    EXPECT_EQ(http.requests().constFirst().header("Authorization"), "Bearer tok-123");
    EXPECT_TRUE(http.requests().constFirst().query.contains(QStringLiteral("api_key=s3cret-q")));
    EXPECT_TRUE(http.requests().constFirst().query.contains(QStringLiteral("Write")));

    EXPECT_EQ(report.status, Status::succeeded);
    EXPECT_EQ(report.message, AutomationActionTestReport::completedMessage());
    EXPECT_EQ(report.tableName, "Tasks");
    EXPECT_EQ(report.recordID, tasks().recordIDs().constFirst());
    const AutomationActionTestStepLog log = onlyLog(report);
    EXPECT_EQ(log.message, "Sent HTTP request");
    EXPECT_EQ(log.title, "HTTP request");
    EXPECT_EQ(log.actionIndex, 1);
    EXPECT_EQ(log.targetDescription, std::nullopt);
    ASSERT_TRUE(log.output && log.renderedInput);
    EXPECT_TRUE(log.output->contains(QStringLiteral(R"("items":[1,2])")));
    EXPECT_TRUE(log.renderedInput->contains(QStringLiteral("<redacted>")));
    ASSERT_TRUE(report.testOutput);
    EXPECT_EQ(report.testOutput->value, *log.output);
    EXPECT_EQ(report.testOutput->actionID, sent.id);
    EXPECT_EQ(report.testOutput->recordID, report.recordID);
    for (const QString& shown : { *log.renderedInput, report.testOutput->renderedInput.value_or(QString()) }) {
        EXPECT_FALSE(shown.contains(QStringLiteral("s3cret-q"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("tok-123"))) << shown.toStdString();
    }
    EXPECT_EQ(store->workbook().activeSheet().cells(), before.activeSheet().cells());
}

TEST_F(ActionTestsStore, FailedAndUnsentHTTPStepsSayWhyAndKeepNothing)
{
    http.answer("GET", QStringLiteral("/gone"), { 404, {}, "  {\"error\":\"no such item\"}\n", 0 });
    http.answer("GET", QStringLiteral("/empty"), { 200, {}, "", 0 });
    const struct {
        const char* path; // none: a URL of spaces
        Status status;
        bool sent;
        const char* output; // a part of it; none: no output
    } cases[] = {
        { "/gone", Status::failed, true, "{\"error\":\"no such item\"}" },
        { "/empty", Status::succeeded, true, "Status: 200" },
        { nullptr, Status::failed, false, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "spaces");
        const qsizetype sentBefore = http.requests().size();
        AutomationAction request = httpStep(QString::fromLatin1(c.path));
        if (!c.path)
            request.valueTemplate = QStringLiteral("   ");
        const AutomationActionTestReport report = testOnly(request);
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(http.requests().size(), sentBefore + (c.sent ? 1 : 0));
        EXPECT_EQ(report.testOutput.has_value(), c.status == Status::succeeded);
        const AutomationActionTestStepLog log = onlyLog(report);
        if (!c.path) {
            EXPECT_EQ(log.message, "Enter URL");
            EXPECT_EQ(report.message, "Enter URL");
        }
        if (c.status == Status::failed) {
            EXPECT_EQ(report.message, log.message);
        }
        EXPECT_EQ(log.renderedInput.has_value(), c.sent);
        if (c.output) {
            ASSERT_TRUE(log.output);
            EXPECT_TRUE(log.output->contains(QString::fromLatin1(c.output))) << log.output->toStdString();
        } else {
            EXPECT_EQ(log.output, std::nullopt);
        }
    }
    const AutomationActionTestReport notFound = test(QUuid::createUuid());
    EXPECT_EQ(notFound.message, "Action was deleted");
}

TEST_F(ActionTestsStore, TheRunnerStopsBeforeAStepWithoutAnAutomationATableOrASampleRecord)
{
    const AutomationAction only = step(AutomationActionKind::showNotification, QStringLiteral("Hi"));
    setSteps({ only });
    EXPECT_EQ(test(only.id, QUuid::createUuid()).message, "Automation was deleted");

    Automation withoutTable = automation();
    withoutTable.trigger.tableID = std::nullopt;
    setAutomation(withoutTable);
    EXPECT_EQ(test(only.id).message, "Choose a trigger table");

    // Clearing the only record's values leaves no sample.
    Automation restored = withoutTable;
    restored.trigger.tableID = tasks().id();
    setAutomation(restored);
    store->editing().setCellValue(QString(), ViewCell(2, nameColumn));
    store->editing().setCellValue(QString(), ViewCell(2, statusColumn));
    store->editing().setCellValue(QString(), ViewCell(3, nameColumn));
    save();
    // The grid's loaded rows follow the file on their own time.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<TableDataWindow> shown = store->activeTableDataWindow();
            return !shown || shown->rows.isEmpty()
                || std::none_of(shown->rows.cbegin(), shown->rows.cend(), [](const TableDataRow& row) {
                       return std::any_of(row.cellsByFieldID.cbegin(), row.cellsByFieldID.cend(),
                           [](const Cell& cell) { return !cell.rawValue.toString().trimmed().isEmpty(); });
                   });
        },
        10000));
    const AutomationActionTestReport empty = test(only.id);
    EXPECT_EQ(empty.status, Status::failed);
    EXPECT_TRUE(empty.message.startsWith(QStringLiteral("No sample record found in Tasks.")))
        << empty.message.toStdString();
    EXPECT_TRUE(empty.steps.isEmpty());
}

TEST_F(ActionTestsStore, TheSelectedRecordIsTheSampleWhenItHoldsAValue)
{
    const AutomationAction only = step(AutomationActionKind::useAI, nameToken());
    setSteps({ only });
    // The preview reads only what the grid holds: its loaded rows, once they are in.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<TableDataWindow> shown = store->activeTableDataWindow();
        return shown && !shown->rows.isEmpty();
    }));
    EXPECT_EQ(store->actionTests().automationPreviewRecord(automation()), QStringLiteral("Tasks \u00B7 Write report"));
    qputenv(StoreActionTests::localAIMockVariable, "1");
    const struct {
        qint64 selectedRow;
        const char* record;
    } cases[] = { { 3, "Call Ada" }, { 4, "Write report" }, { 1, "Write report" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedRow);
        store->selection().selectCell(ViewCell(c.selectedRow, 1), ViewCell(c.selectedRow, 1));
        const AutomationActionTestReport report = test(only.id);
        EXPECT_EQ(report.recordName, QString::fromLatin1(c.record));
        EXPECT_EQ(onlyLog(report).renderedInput, QString::fromLatin1(c.record));
    }
}

TEST_F(ActionTestsStore, AnUpdateFieldTestIsADryRunOnACopy)
{
    AutomationAction update = step(AutomationActionKind::updateField, QStringLiteral("done"));
    update.targetFieldID = tasks().fieldID(statusColumn);
    const AutomationActionTestReport report = testOnly(update);
    EXPECT_EQ(report.status, Status::succeeded);
    const AutomationActionTestStepLog log = onlyLog(report);
    EXPECT_EQ(log.message, "Would update field");
    ASSERT_TRUE(log.targetDescription);
    EXPECT_TRUE(log.targetDescription->contains(QStringLiteral("Tasks")));
    EXPECT_TRUE(log.targetDescription->contains(QStringLiteral("Status")));
    EXPECT_EQ(tasks().rawValue(2, statusColumn), "open");
}

TEST_F(ActionTestsStore, ALaterStepUsesTheTestedOutputOfTheEarlierStep)
{
    qputenv(StoreActionTests::localAIMockVariable, "1");
    qputenv(StoreActionTests::notificationsMockVariable, "1");
    const AutomationAction ask = step(AutomationActionKind::useAI, QStringLiteral("  Summarise ") + nameToken());
    const AutomationAction tell
        = step(AutomationActionKind::showNotification, AutomationTemplateRenderer::stepOutputToken(ask.id));
    setSteps({ ask, tell });

    const AutomationActionTestReport early = test(tell.id);
    EXPECT_EQ(early.status, Status::failed);
    EXPECT_EQ(early.message, "Test Action 1 first");

    const AutomationActionTestReport asked = test(ask.id);
    EXPECT_EQ(asked.status, Status::succeeded);
    const AutomationActionTestStepLog log = onlyLog(asked);
    EXPECT_EQ(log.message, "Used AI");
    EXPECT_EQ(log.title, "Use AI");
    EXPECT_EQ(log.renderedInput, "Summarise Write report");
    const QString answer = MockLocalAIModel::answer(QStringLiteral("Summarise Write report")).trimmed();
    EXPECT_EQ(log.output, answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
    ASSERT_TRUE(asked.testOutput);

    // What the editor keeps of the test is what the later step's test reads.
    Automation kept = automation();
    kept.testOutputs = { *asked.testOutput };
    setAutomation(kept);
    const AutomationActionTestReport told = test(tell.id);
    EXPECT_EQ(told.status, Status::succeeded);
    const AutomationActionTestStepLog shown = onlyLog(told);
    EXPECT_EQ(shown.actionIndex, 2);
    EXPECT_EQ(shown.message, "Showed notification");
    EXPECT_EQ(shown.renderedInput.value_or(QString()), answer);
}

TEST_F(ActionTestsStore, ANotificationTestShowsItsMessageAsARunWould)
{
    // No session bus answers here, so the window's toast shows the message.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zavovoz-test-bus");
    const AutomationActionTestReport report
        = testOnly(step(AutomationActionKind::showNotification, QStringLiteral("Done: ") + nameToken()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const AutomationActionTestStepLog log = onlyLog(report);
    EXPECT_EQ(log.status, Status::succeeded);
    EXPECT_EQ(log.message, "Showed notification");
    EXPECT_EQ(log.renderedInput, "Done: Write report");
    ASSERT_TRUE(store->cloudSession().cloudToast());
    EXPECT_EQ(store->cloudSession().cloudToast()->message, "Done: Write report");
}

TEST_F(ActionTestsStore, AUseAIStepWithoutALocalModelShowsItsPrompt)
{
    const AutomationActionTestReport report
        = testOnly(step(AutomationActionKind::useAI, QStringLiteral("Hello ") + nameToken()));
    const AutomationActionTestStepLog log = onlyLog(report);
    EXPECT_EQ(log.status, Status::failed);
    EXPECT_EQ(log.message, "Set up Local AI to test this action");
    EXPECT_EQ(log.renderedInput, "Hello Write report");
    EXPECT_EQ(log.output, std::nullopt);
}

TEST_F(ActionTestsStore, AnAppStepIsSentWithItsKeyHiddenAndAnswersInTheAppsWords)
{
    ASSERT_EQ(store->appConnections().saveQuorvaneAPIKey(QStringLiteral("qv-key-77")), std::nullopt);
    const QString path = QStringLiteral("/api/v1/companies/search");
    const AutomationAction search = appStep(Registry::quorvaneAppID, Registry::companySearchActionID,
        { { QStringLiteral("query"), nameToken() }, { QStringLiteral("country"), QStringLiteral("NO") } });
    const struct {
        int status;
        const char* body;
        Status outcome;
    } cases[] = {
        { 200, R"({"companies":[{"name":"Write report AS"}]})", Status::succeeded },
        { 404, R"({"error":"not found"})", Status::failed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        http.answer("POST", path, { c.status, { { "Content-Type", "application/json" } }, c.body, 0 });
        const AutomationActionTestReport report = testOnly(search);
        ASSERT_FALSE(http.requests().isEmpty());
        EXPECT_TRUE(http.requests().constLast().body.contains("Write report"));
        const AutomationActionTestStepLog log = onlyLog(report);
        EXPECT_EQ(log.status, c.outcome);
        EXPECT_EQ(log.title, "App");
        EXPECT_EQ(log.targetDescription, StoreAutomations::automationAppActionTitle(search));
        ASSERT_TRUE(log.renderedInput);
        EXPECT_TRUE(log.renderedInput->contains(QStringLiteral("HTTP request\nMethod: POST")));
        EXPECT_FALSE(log.renderedInput->contains(QStringLiteral("qv-key-77")));
        if (c.outcome == Status::succeeded) {
            EXPECT_EQ(log.message, "Ran Quorvane");
            ASSERT_TRUE(report.testOutput);
            EXPECT_FALSE(report.testOutput->renderedInput.value_or(QString()).contains(QStringLiteral("qv-key-77")));
        } else {
            EXPECT_EQ(log.output, QString::fromLatin1(c.body));
            EXPECT_EQ(report.testOutput, std::nullopt);
        }
    }
}

TEST_F(ActionTestsStore, ARedditStepSearchesThroughTheHostedService)
{
    ASSERT_TRUE(AutomationAppConnector::isRedditConnected());
    const QString path = QStringLiteral("/api/v1/integrations/reddit/search");
    const AutomationAction search
        = appStep(Registry::redditAppID, Registry::redditSearchActionID, { { QStringLiteral("query"), nameToken() } });
    cloud.succeed("POST", path,
        QJsonObject { { "posts",
            QJsonArray { QJsonObject { { "id", "p1" }, { "title", "How I write reports" }, { "subreddit", "writing" },
                { "author", "ada" }, { "permalink", "/r/writing/p1" }, { "url", "https://reddit.test/p1" },
                { "created_utc", 1700000000 }, { "num_comments", 3 }, { "score", 12 }, { "selftext", "" } } } } });
    const AutomationActionTestReport found = testOnly(search);
    ASSERT_EQ(cloud.requestsTo(path).size(), 1);
    EXPECT_TRUE(FakeCloudServer::plainBody(cloud.requestsTo(path).constFirst()).contains("Write report"));
    const AutomationActionTestStepLog log = onlyLog(found);
    EXPECT_EQ(log.status, Status::succeeded);
    EXPECT_EQ(log.message, "Ran Reddit");
    ASSERT_TRUE(log.output);
    EXPECT_TRUE(log.output->contains(QStringLiteral("How I write reports")));

    cloud.refuse("POST", path, 502, QStringLiteral("reddit_unavailable"), QStringLiteral("Reddit is down"));
    const AutomationActionTestStepLog refused = onlyLog(testOnly(search));
    EXPECT_EQ(refused.status, Status::failed);
    EXPECT_EQ(refused.message, "Reddit is down");
    EXPECT_TRUE(refused.renderedInput.has_value());
}

TEST_F(ActionTestsStore, AWebhookAutomationTestsOnlyWhatAPayloadCanFeed)
{
    Automation hook = automation();
    hook.trigger.kind = AutomationTriggerKind::webhookReceived;
    const AutomationAction update = step(AutomationActionKind::updateField, QStringLiteral("x"));
    const AutomationAction ask = step(AutomationActionKind::useAI, QStringLiteral("Read the payload"));
    hook.actions = { update, ask };
    hook.action = update;
    setAutomation(hook);
    EXPECT_EQ(test(update.id).message, "Send a webhook request to run this action.");
    EXPECT_EQ(test(ask.id).message, "Send a JSON request first.");
}

} // namespace
} // namespace zavovoz::testing
