// The automations area's rules that need no project: rendering a step's template and HTTP
// request for a run, the layout changes an undo step restores, the outputs earlier steps offer,
// the step checks, and the app-connection lookup from the runtime's status map.
#include "StoreFixture.h"

#include "Automation/AutomationHTTPRequestError.h"
#include "Automation/AutomationTemplateRenderError.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Models/AutomationRuntimeModel.h"

#include <QTimeZone>

namespace zavovoz::testing {
namespace {

// Checks the automations area at two levels. The first tests call static functions of
// StoreAutomations with a one-table workbook and a trigger, passing in whatever the function
// needs, so no store is built. The later ones use a store from StoreFixture, because connection
// lookup, run counts and queueing read or change its runtime model, run queue and status text. In
// both, a run is described by a trigger whose table and record IDs must match the workbook, and a
// random record ID stands for a record that is gone.
class StoreAutomationRules : public ::testing::Test {
protected:
    // The order matters: the identifiers must exist before the table is copied into the workbook
    // and before the trigger takes its table and record IDs. Otherwise the trigger would not name
    // the record that the workbook holds.
    void SetUp() override
    {
        table
            = StoreFixture::typedTable(QStringLiteral("People"), { { QStringLiteral("Name"), SheetColumnType::text } });
        // typedTable turns the header row on, so row 1 holds field names and the first record is
        // row 2.
        table.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        table.ensureStableIdentifiers();
        workbook = Workbook(1, QStringLiteral("Work"), { table }, 0, {}, {});
        trigger = AutomationRunTrigger::make(AutomationRunEventKind::recordUpdated, table.id(), std::nullopt,
            std::nullopt, {}, table.recordIDs().at(0), 0);
    }

    // Dereferences the field ID of column 1, so the table must have been set up first. The token
    // goes by that ID, not by the text "Name".
    QString nameToken() const { return AutomationTemplateRenderer::fieldToken(*table.fieldID(1)); }

    // Builds a step that counts as selected. What valueTemplate means depends on the kind: the URL
    // for an HTTP request, the message for a notification.
    static AutomationAction step(AutomationActionKind kind, const QString& valueTemplate)
    {
        AutomationAction made = AutomationAction::make();
        made.kind = kind;
        made.isSelected = true;
        made.valueTemplate = valueTemplate;
        return made;
    }

    SpreadsheetSheet table;
    Workbook workbook;
    AutomationRunTrigger trigger;
};

TEST_F(StoreAutomationRules, TemplatesRenderForTheTriggerRecordOrWithoutOne)
{
    AutomationRunTrigger elsewhere = trigger;
    // A new ID matches no record of the table, while the table ID still fits. That separates a
    // missing record from a missing table.
    elsewhere.recordID = QUuid::createUuid();
    // An empty optional in `rendered` means that the template had nothing to render, which differs
    // from throwing. The first case also shows the end being trimmed: "Hi Ada", two spaces and a
    // newline become "Hi Ada".
    const struct {
        const char* name;
        QString valueTemplate;
        bool ownRecord;
        std::optional<QString> rendered;
        bool throws;
    } cases[] = {
        // The record at position 0 of a table with a header row is row 2.
        { "field of the record", QStringLiteral("Hi ") + nameToken() + QStringLiteral("  \n"), true,
            QStringLiteral("Hi Ada"), false },
        { "only spaces", QStringLiteral("  "), true, std::nullopt, false },
        { "no field, no record", QStringLiteral("plain"), false, QStringLiteral("plain"), false },
        { "field, no record", nameToken(), false, std::nullopt, true },
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // Kept as a lambda so that the call happens inside EXPECT_THROW for the throwing case and
        // inside the comparison for the others.
        const auto render = [&] {
            return StoreAutomations::renderAutomationTemplate(
                step(AutomationActionKind::showNotification, example.valueTemplate),
                example.ownRecord ? trigger : elsewhere, {}, {}, workbook);
        };
        // A missing record is an error just when the template asks for one of its fields: "plain"
        // renders with the same trigger that makes the field token throw.
        if (example.throws) {
            EXPECT_THROW(render(), AutomationTemplateRenderError);
            continue;
        }
        EXPECT_EQ(render(), example.rendered);
    }
}

TEST_F(StoreAutomationRules, AnHTTPRequestIsAssembledFromItsTemplatesInOrder)
{
    // The spaces around the URL are trimmed. Its own query is there so that the parameters have to
    // be joined with "&" instead of a second "?".
    AutomationAction request = step(AutomationActionKind::httpRequest, QStringLiteral(" https://h.test/p?a=1 "));
    request.httpMethod = AutomationHTTPMethod::post;
    // A header with a blank name is dropped whatever its value. The other has its name trimmed to
    // "X-Who" while its value keeps the outer spaces, giving " Ada ".
    request.httpHeaders = { { QUuid::createUuid(), QStringLiteral("  "), QStringLiteral("dropped") },
        { QUuid::createUuid(), QStringLiteral(" X-Who "), QStringLiteral(" ") + nameToken() + QStringLiteral(" ") } };
    // Four parameters give three pairs. The one whose name and value are both blank is dropped,
    // but a blank name with the value "x" stays as "=x". The separators inside "a&b=c" must be
    // percent-encoded, or the value would split into two parameters.
    request.httpQueryParameters = { { QUuid::createUuid(), QStringLiteral("b"), QStringLiteral("2") },
        { QUuid::createUuid(), QStringLiteral(" "), QStringLiteral("x") },
        { QUuid::createUuid(), QStringLiteral(" "), QStringLiteral(" ") },
        { QUuid::createUuid(), QStringLiteral("q"), QStringLiteral("a&b=c") } };
    request.httpBodyTemplate = QStringLiteral("{\"name\":\"") + nameToken() + QStringLiteral("\"}");

    const std::optional<AutomationHTTPRequest> rendered
        = StoreAutomations::renderAutomationHTTPRequest(request, trigger, {}, {}, workbook);
    // The result is an optional, so it has to be present before the lines below dereference it.
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->method, AutomationHTTPMethod::post);
    EXPECT_EQ(rendered->url, QStringLiteral("https://h.test/p?a=1&b=2&=x&q=a%26b%3Dc"));
    EXPECT_EQ(rendered->headers,
        (QList<AutomationHTTPRenderedHeader> { { QStringLiteral("X-Who"), QStringLiteral(" Ada ") } }));
    EXPECT_EQ(rendered->body, QStringLiteral("{\"name\":\"Ada\"}"));

    // GET leaves the body unrendered, so a field token of a missing record does not fail it.
    AutomationRunTrigger elsewhere = trigger;
    elsewhere.recordID = QUuid::createUuid();
    AutomationAction get = request;
    get.httpMethod = AutomationHTTPMethod::get;
    // The headers hold a field token too and are rendered for GET as for POST, so they must go.
    // The URL and the parameters left have no token.
    get.httpHeaders.clear();
    const std::optional<AutomationHTTPRequest> plain
        = StoreAutomations::renderAutomationHTTPRequest(get, elsewhere, {}, {}, workbook);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, QString());

    // A blank URL gives nothing before any other template is rendered; a broken one throws.
    AutomationAction blank = request;
    blank.valueTemplate = QStringLiteral(" \n ");
    // The headers and body still ask for a field of the missing record, so rendering either of
    // them would throw here instead of giving an empty result.
    EXPECT_FALSE(StoreAutomations::renderAutomationHTTPRequest(blank, elsewhere, {}, {}, workbook));
    AutomationAction broken = get;
    // The host's bracket is never closed, so no valid URL can be made. The GET step without
    // headers and the existing record leave the URL as the one cause of the error.
    broken.valueTemplate = QStringLiteral("http://[bad");
    EXPECT_THROW(
        StoreAutomations::renderAutomationHTTPRequest(broken, trigger, {}, {}, workbook), AutomationHTTPRequestError);
}

TEST_F(StoreAutomationRules, AppTitlesAndErrorTexts)
{
    AutomationAction app = step(AutomationActionKind::app, QString());
    app.appID = QStringLiteral("reddit");
    app.appActionID = QStringLiteral("reddit.search_posts");
    const std::optional<QString> title = StoreAutomations::automationAppActionTitle(app);
    ASSERT_TRUE(title);
    // Only the separator is checked, not the wording around it, so the catalogue's titles can
    // change without touching this test.
    EXPECT_TRUE(title->contains(QStringLiteral(" - ")));
    // The app is still known and just the action is not, which is enough for there to be no title.
    app.appActionID = QStringLiteral("reddit.nothing");
    EXPECT_FALSE(StoreAutomations::automationAppActionTitle(app));

    const QString fallback = QStringLiteral("HTTP request could not run");
    // The error's own type supplies the text, so the fallback must not show up here. The
    // runtime_error below is the opposite case: its raw text is not shown and the fallback is
    // used.
    EXPECT_EQ(StoreAutomations::localizedErrorMessage(
                  std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::invalidURL)),
                  fallback),
        QStringLiteral("HTTP URL is invalid"));
    EXPECT_EQ(StoreAutomations::localizedErrorMessage(std::make_exception_ptr(std::runtime_error("raw")), fallback),
        fallback);
}

TEST_F(StoreAutomationRules, LayoutChangesListOnlyWhatARunChanged)
{
    Workbook after = workbook;
    SpreadsheetSheet grown = after.sheets().at(0);
    // A run that adds a record: the cell at row 3 and the raised row hint make room for it, and
    // ensureStableIdentifiers gives the new row its ID. Without that last call the record lists
    // could be equal and there would be no layout change to find.
    grown.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Bob")));
    grown.setRowCountHint(grown.rowCountHint() + 1);
    grown.ensureStableIdentifiers();
    after.setActiveSheet(grown);
    ASSERT_NE(grown.recordIDs(), table.recordIDs());

    // With no table set given, the whole workbook is compared. Old and new values are keyed by
    // table ID, which is how an undo step finds the table again.
    const AutomationRunSheetLayoutChanges all
        = StoreAutomations::automationRunSheetLayoutChanges(workbook, after, std::nullopt);
    EXPECT_EQ(all.oldRecordIDs.value(table.id()), table.recordIDs());
    EXPECT_EQ(all.newRecordIDs.value(table.id()), grown.recordIDs());
    EXPECT_EQ(all.newRowCountHints.value(table.id()), grown.rowCountHint());
    // An empty set is not the same as no set: it names no table, so even a real change is left
    // out.
    EXPECT_TRUE(StoreAutomations::automationRunSheetLayoutChanges(workbook, after, QSet<QUuid> {}).isEmpty());
    EXPECT_TRUE(StoreAutomations::automationRunSheetLayoutChanges(workbook, workbook, std::nullopt).isEmpty());
}

TEST_F(StoreAutomationRules, EarlierStepsOfferTheirOutputsAndChecksFollowTheResolvedSteps)
{
    Automation automation;
    automation.id = QUuid::createUuid();
    const AutomationAction a = step(AutomationActionKind::httpRequest, QStringLiteral("https://h.test"));
    const AutomationAction b = step(AutomationActionKind::useAI, QStringLiteral("Sum up"));
    const AutomationAction c = step(AutomationActionKind::showNotification, QStringLiteral("Done"));
    automation.actions = { a, b, c };
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    // Both outputs belong to the first step and differ in value and time, so the option's sample
    // has to be chosen by age.
    const auto tested = [&a](const QString& value, const QDateTime& at) {
        AutomationActionTestOutput output;
        output.actionID = a.id;
        output.value = value;
        output.createdAt = at;
        return output;
    };
    automation.testOutputs = { tested(QStringLiteral("old"), t0), tested(QStringLiteral("new"), t0.addSecs(5)) };

    // Indexes count from 1 and stop before the step being edited, since a step can use just what
    // ran before it. Editing the third gives 1 and 2, the first gives none, and an ID that matches
    // no step is treated like no ID.
    const struct {
        const char* name;
        std::optional<QUuid> editing;
        QList<qint64> indexes;
    } cases[] = {
        { "the third step", c.id, { 1, 2 } },
        { "the first step", a.id, {} },
        { "no step", std::nullopt, { 1, 2, 3 } },
        { "an unknown step", QUuid::createUuid(), { 1, 2, 3 } },
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        QList<qint64> indexes;
        for (const AutomationActionOutputOption& option :
            StoreAutomations::configuredActions(automation, example.editing))
            indexes.append(option.actionIndex);
        EXPECT_EQ(indexes, example.indexes);
    }
    const QList<AutomationActionOutputOption> options = StoreAutomations::configuredActions(automation, std::nullopt);
    // The output made 5 seconds later wins over the one at t0.
    EXPECT_EQ(options.at(0).sampleValue, QStringLiteral("new"));
    EXPECT_EQ(options.at(0).actionTitle, QStringLiteral("HTTP request"));
    EXPECT_EQ(options.at(1).systemImage, QStringLiteral("sparkles"));

    AppAutomationRunRequest request;
    Automation outside = automation;
    // Leaves out the AI step, so the request needs no local AI. Adding the full automation
    // afterwards shows that one such step in one automation is enough.
    outside.actions = { a, c };
    request.automations = { outside };
    EXPECT_FALSE(StoreAutomations::requestRequiresLocalAI(request));
    request.automations.append(automation);
    EXPECT_TRUE(StoreAutomations::requestRequiresLocalAI(request));
    // A legacy step that is neither selected nor configured is no step at all.
    Automation legacy;
    // Here `actions` stays empty and just the older single `action` is filled. Its kind is useAI,
    // so the request check below would give true if the kind alone decided.
    legacy.action = step(AutomationActionKind::useAI, QString());
    legacy.action.isSelected = false;
    EXPECT_TRUE(StoreAutomations::configuredActions(legacy, std::nullopt).isEmpty());
    EXPECT_FALSE(
        StoreAutomations::requestRequiresLocalAI({ std::nullopt, { legacy }, trigger, t0, std::nullopt, false }));

    // Runs through the full list of kinds and compares the complete result, so a kind added to the
    // workbook group makes this fail until the expected list is updated too.
    QList<AutomationActionKind> inWorkbook;
    for (const AutomationActionKind kind : allAutomationActionKinds()) {
        if (StoreAutomations::isWorkbookActionKind(kind))
            inWorkbook.append(kind);
    }
    EXPECT_EQ(inWorkbook,
        (QList<AutomationActionKind> {
            AutomationActionKind::updateField, AutomationActionKind::createRecord, AutomationActionKind::browseWeb }));
}

class StoreAutomationConnections : public StoreFixture { };

TEST_F(StoreAutomationConnections, AStepIsLookedUpByItsResolvedKeyInTheStatusMap)
{
    // No app, action or connection is set on this step. It is found below under a full key, so the
    // lookup must fill in default IDs for empty ones.
    AutomationAction companySearch = AutomationAction::make();
    companySearch.kind = AutomationActionKind::app;
    AutomationAction reddit = companySearch;
    // The app and action IDs are trimmed before the lookup, but the connection ID is not: the map
    // holds " mine " with its spaces, and "mine" finds nothing.
    reddit.appID = QStringLiteral(" reddit ");
    reddit.appActionID = QStringLiteral(" reddit.search_posts ");
    reddit.appConnectionID = QStringLiteral(" mine ");
    // Nothing is connected before the first refresh.
    EXPECT_FALSE(store->automations().hasSavedAppConnection(companySearch));
    EXPECT_FALSE(store->automations().hasSavedAppConnection(reddit));

    // Replaces the whole status map. An entry needs the app, the action and the connection to
    // match, and its value says whether the connection is saved.
    store->automationRuntime().setAutomationAppConnectionStatus(
        { { { QStringLiteral("quorvane"), QStringLiteral("quorvane.companySearch"),
                QStringLiteral("quorvane.default") },
              true },
            { { QStringLiteral("reddit"), QStringLiteral("reddit.search_posts"), QStringLiteral(" mine ") }, true } });
    EXPECT_TRUE(store->automations().hasSavedAppConnection(companySearch));
    EXPECT_TRUE(store->automations().hasSavedAppConnection(reddit));
    reddit.appConnectionID = QStringLiteral("mine");
    EXPECT_FALSE(store->automations().hasSavedAppConnection(reddit));
}

TEST_F(StoreAutomationConnections, RunCountsAndSeenDatesOnlyMoveAsRunsAndHistoryDo)
{
    const QUuid id = QUuid::createUuid();
    StoreAutomations& automations = store->automations();
    // There is no run history for this ID, so there is nothing to mark and no date may be stored.
    automations.markAutomationRunHistorySeen(id);
    EXPECT_TRUE(store->automationRuntime().automationRunHistorySeenDates().isEmpty());
    automations.beginAutomationRunCount(id);
    automations.beginAutomationRunCount(id);
    // Two runs begin and three end. The counts go from 2 to 1, then 0, and the extra end must not
    // push them to -1.
    const qint64 expected[] = { 1, 0, 0 };
    for (const qint64 count : expected) {
        automations.endAutomationRunCount(id);
        EXPECT_EQ(store->automationRuntime().runningAutomationRunCounts().value(id), count);
        // value() gives 0 for a missing key as well, so contains() is needed to show that the
        // entry is removed when the count reaches 0.
        EXPECT_EQ(store->automationRuntime().runningAutomationRunCounts().contains(id), count > 0);
    }
}

TEST_F(StoreAutomationConnections, QueueingWithoutAProjectMakesOneRequestAndRefusesWhatCannotRun)
{
    const SpreadsheetSheet& table = store->workbook().activeSheet();
    // Builds an enabled automation with one HTTP step. The URL decides whether it can run: a blank
    // one is refused. The step is set both in the list and as the single `action`, so the two
    // agree.
    const auto hook = [&table](const QString& url) {
        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::httpRequest;
        step.isSelected = true;
        step.valueTemplate = url;
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        automation.trigger.tableID = table.id();
        automation.trigger.isSelected = true;
        automation.actions = { step };
        automation.action = step;
        return automation;
    };
    // The button field is a new ID, since the test needs it only as part of the key under which
    // the button's state is kept.
    const AutomationRunTrigger trigger = AutomationRunTrigger::make(AutomationRunEventKind::buttonClick, table.id(),
        QUuid::createUuid(), std::nullopt, {}, table.recordIDs().at(0), 0);
    const AutomationButtonRunKey button { table.id(), table.recordIDs().at(0), *trigger.buttonFieldID };
    StoreAutomations& automations = store->automations();

    // Nothing runnable: the first one's reason, no request, the button untouched.
    automations.queueAutomationJobs(
        { hook(QStringLiteral(" ")) }, trigger, QDateTime::currentDateTimeUtc(), button, DurableJobClaim::none);
    EXPECT_EQ(store->statusText(), QStringLiteral("Enter URL"));
    EXPECT_TRUE(automations.appAutomationRunQueue().isEmpty());
    EXPECT_TRUE(store->automationRuntime().automationButtonRunStates().isEmpty());

    // Without a project the runnable ones share one request; a trigger naming its job keeps it.
    AutomationRunTrigger resumed = trigger;
    // Set before queueing, so the request can be compared with the whole trigger, job ID included.
    resumed.jobID = QUuid::createUuid();
    // Three automations go in and the middle one has a blank URL, so the request carries two. Its
    // refusal neither stops the others nor leaves its reason in the status text.
    automations.queueAutomationJobs({ hook(QStringLiteral("http://127.0.0.1:9/a")), hook(QStringLiteral(" ")),
                                        hook(QStringLiteral("http://127.0.0.1:9/b")) },
        resumed, QDateTime::currentDateTimeUtc(), button, DurableJobClaim::claimAndFinish);
    // Must hold before constFirst(), which needs a non-empty list. No event loop runs between
    // queueing and this check, so the request is still waiting.
    ASSERT_EQ(automations.appAutomationRunQueue().size(), 1);
    const AppAutomationRunRequest& request = automations.appAutomationRunQueue().constFirst();
    EXPECT_FALSE(request.projectID);
    EXPECT_EQ(request.automations.size(), 2);
    EXPECT_EQ(request.trigger, resumed);
    EXPECT_TRUE(request.claimsDurableJob);
    EXPECT_EQ(store->automationRuntime().automationButtonRunStates().value(button), AutomationButtonRunState::queued);
    EXPECT_EQ(store->statusText(), QStringLiteral("Queued automation job"));
}

} // namespace
} // namespace zavovoz::testing
