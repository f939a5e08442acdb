// What the action form says about its step (summary, kind description, configuration help,
// target summary) and the rules of its inline test (enabling, the blocked reason's order, the
// lines above the button).
#include "ActionFormFixture.h"

namespace zavovoz::testing {
namespace {

using Kind = AutomationActionKind;
using Trigger = AutomationTriggerKind;

// Checks the texts and test rules that an ActionFormModel derives from its step, without drawing
// anything. Tables of cases put a step alone in an automation with a given trigger and compare
// what the model answers. The fixture's store stands behind the model: tests set its validation,
// webhook sample, connection status or preview record and then see the answer change. Drafts
// handed over for testing collect in the shared list tested, so it has to be cleared before a run
// is counted.
class ActionFormRulesTest : public ActionFormFixture {
protected:
    // The edited step is the automation's only one, so no earlier step can influence the answers.
    // The form finds it by the id, which therefore has to come from the same step that goes into
    // the list.
    std::unique_ptr<ActionFormModel> formOf(Trigger trigger, const AutomationAction& edited)
    {
        return makeForm(automationWith(trigger, { edited }), edited.id);
    }
};

// Each row starts from the fixture's default step of its kind and changes only what its name
// mentions. Blank or missing configuration has to yield a prompt instead of a summary, and a kind
// the trigger rules out has to win over a filled-in URL.
TEST_F(ActionFormRulesTest, TheSummaryOfEachKind)
{
    struct Case {
        const char* name;
        Trigger trigger;
        Kind kind;
        // May be left empty when the default step already is the case. The loop tests it before
        // the call, because calling an empty std::function throws.
        std::function<void(AutomationAction&)> set;
        QString summary;
    };
    const QList<Case> cases = {
        { "a webhook step of a kind it does not allow", Trigger::webhookReceived, Kind::httpRequest,
            [](AutomationAction& a) { a.valueTemplate = QStringLiteral("https://x.test"); },
            QStringLiteral("Not available for webhooks") },
        { "browse web", Trigger::recordCreated, Kind::browseWeb, {}, QStringLiteral("No longer available") },
        { "one of two mappings has a field", Trigger::recordCreated, Kind::createRecord,
            [this](AutomationAction& a) {
                // Two mappings, but the second has only a value and no field, so the summary
                // counts 1 and not 2.
                a.targetTableID = companies;
                a.createRecordMappings = { { QUuid::createUuid(), companyName, {} },
                    { QUuid::createUuid(), std::nullopt, QStringLiteral("x") } };
            },
            QStringLiteral("Companies - 1 field value") },
        { "no mapping has a field", Trigger::recordCreated, Kind::createRecord,
            [this](AutomationAction& a) { a.targetTableID = companies; },
            QStringLiteral("Companies - 0 field values") },
        { "a deleted target table", Trigger::recordCreated, Kind::createRecord,
            [](AutomationAction& a) { a.targetTableID = QUuid::createUuid(); },
            QStringLiteral("Choose a target table.") },
        { "a URL of blanks", Trigger::recordCreated, Kind::httpRequest,
            [](AutomationAction& a) { a.valueTemplate = QStringLiteral(" \n"); }, QStringLiteral("Enter URL.") },
        { "a POST with a URL", Trigger::recordCreated, Kind::httpRequest,
            [](AutomationAction& a) {
                // The same URL as in the webhook row, here under a record trigger: now the method
                // shows, which proves that the trigger alone made the difference there.
                a.valueTemplate = QStringLiteral("https://x.test");
                a.httpMethod = AutomationHTTPMethod::post;
            },
            QStringLiteral("POST request") },
        { "an empty message", Trigger::recordCreated, Kind::showNotification, {}, QStringLiteral("Enter input.") },
        { "a message", Trigger::recordCreated, Kind::showNotification,
            [](AutomationAction& a) { a.valueTemplate = QStringLiteral("Hi"); }, QStringLiteral("Show notification") },
        { "an input", Trigger::recordCreated, Kind::useAI,
            [](AutomationAction& a) { a.valueTemplate = QStringLiteral("Hi"); }, QStringLiteral("Use AI") },
        { "an app request the catalogue knows", Trigger::recordCreated, Kind::app, {},
            QStringLiteral("Quorvane - Company search") },
        { "an unknown app request", Trigger::recordCreated, Kind::app,
            [](AutomationAction& a) { a.appActionID = QStringLiteral("quorvane.nothing"); },
            QStringLiteral("Choose an app request.") },
        { "an update without a field", Trigger::recordCreated, Kind::updateField, {},
            QStringLiteral("Contacts - choose a field.") },
        { "an update of another table", Trigger::recordCreated, Kind::updateField,
            [this](AutomationAction& a) {
                // The step's own table takes precedence over the trigger's. Without these two
                // lines the summary would start with Contacts, as in the row before.
                a.targetTableID = companies;
                a.targetFieldID = companySize;
            },
            QStringLiteral("Companies - Size") },
        { "an update without any table", Trigger::webhookReceived, Kind::updateField, {},
            QStringLiteral("Choose a target table and field.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationAction edited = step(c.kind);
        if (c.set)
            c.set(edited);
        EXPECT_EQ(formOf(c.trigger, edited)->configurationSummary(), c.summary);
    }
}

// browseWeb stands in the table twice. After a webhook it gets the webhook text, after a new
// record the text for a retired kind, so swapping the two checks in the model would fail the
// second row.
TEST_F(ActionFormRulesTest, DescriptionAndHelpPutTheWebhookRuleFirst)
{
    struct Case {
        Trigger trigger;
        Kind kind;
        QString description;
        QString help;
    };
    const QList<Case> cases = {
        { Trigger::webhookReceived, Kind::app,
            QStringLiteral("This saved action is not available for webhook triggers."),
            QStringLiteral("Choose Create record, Update field, Show notification, or Use AI.") },
        { Trigger::webhookReceived, Kind::browseWeb,
            QStringLiteral("This saved action is not available for webhook triggers."),
            QStringLiteral("Choose Create record, Update field, Show notification, or Use AI.") },
        { Trigger::recordCreated, Kind::browseWeb,
            QStringLiteral("This saved step is no longer available. Replace it with another action."),
            QStringLiteral("Replace this step with Use AI, HTTP request, or an app action.") },
        { Trigger::webhookReceived, Kind::useAI,
            QStringLiteral("Send the input to the local AI model. This creates a result for later actions."),
            QStringLiteral("Write the prompt or input the model should answer. Add Update field after this if the "
                           "result should be saved.") },
        { Trigger::recordCreated, Kind::updateField,
            QStringLiteral("Write a value into a field on the triggered record or a linked record."),
            QStringLiteral("Choose where the value should be written, then define the value.") },
    };
    for (const Case& c : cases) {
        const auto form = formOf(c.trigger, step(c.kind));
        // There is no trace in this loop, so the kind goes into the failure message. For
        // browseWeb, which occurs twice, the expected text tells the rows apart.
        EXPECT_EQ(form->actionKindDescription(), c.description) << rawValue(c.kind).toStdString();
        EXPECT_EQ(form->configurationHelpText(), c.help) << rawValue(c.kind).toStdString();
    }
}

// With no table chosen the trigger's table, Contacts, is used. A field is looked up only in the
// table in effect, so companySize under Contacts counts as not chosen, and a table the store does
// not know gives back the caller's fallback.
TEST_F(ActionFormRulesTest, TheTargetSummaryLooksTheFieldUpInTheFormsOwnTable)
{
    AutomationAction edited = step(Kind::updateField);
    const auto form = formOf(Trigger::recordCreated, edited);
    struct Case {
        std::optional<QUuid> table;
        std::optional<QUuid> field;
        QString expected;
    };
    // A fresh id that no table in the store has, as if the table had been deleted after the step
    // was saved.
    const QUuid missing = QUuid::createUuid();
    const QList<Case> cases = {
        { std::nullopt, contactEmail, QStringLiteral("Contacts - choose a field.") },
        { contacts, contactEmail, QStringLiteral("Contacts - Email") },
        { contacts, companySize, QStringLiteral("Contacts - choose a field.") },
        { missing, contactEmail, QStringLiteral("fallback") },
    };
    for (const Case& c : cases) {
        // One form serves all four cases, so both ids are written each time, including nullopt;
        // otherwise a case would inherit the table of the one before.
        form->update([&](ActionFormState& s) {
            s.targetTableID = c.table;
            s.targetFieldID = c.field;
        });
        EXPECT_EQ(form->targetSummary(QStringLiteral("fallback")), c.expected);
    }
}

// The button and its text are checked separately, since they do not always agree: a webhook AI
// step without a sample can be run and still says that a request has to be sent first.
TEST_F(ActionFormRulesTest, TheTestButtonAndItsHelpText)
{
    struct Case {
        const char* name;
        Trigger trigger;
        Kind kind;
        // No value means that no request has arrived. A sample of only blanks and line breaks is
        // treated the same way.
        std::optional<QString> webhookSample;
        bool testing;
        bool hostAllows;
        bool runnable;
        bool canRun;
        QString reason;
    };
    // The store's own problem text. It has to come through unchanged as the reason once nothing
    // ranks before it.
    const QString invalid = QStringLiteral("Choose a field to update");
    // Several rows set more than one obstacle to pin the order. The first is testing, barred by
    // the host and invalid at once, yet names the webhook; "a running test" has the same three
    // obstacles and names the test; "another test runs" is also invalid, but the host's refusal
    // comes first.
    const QList<Case> cases = {
        { "a webhook update waits for its request", Trigger::webhookReceived, Kind::updateField, QStringLiteral("{}"),
            true, false, false, false, QStringLiteral("This action runs when a webhook request is received.") },
        { "a webhook AI step without a sample", Trigger::webhookReceived, Kind::useAI, std::nullopt, false, true, true,
            true, QStringLiteral("Send a JSON request first.") },
        { "a webhook AI step with a blank sample", Trigger::webhookReceived, Kind::useAI, QStringLiteral(" \n "), false,
            true, true, true, QStringLiteral("Send a JSON request first.") },
        { "a webhook AI step with a sample", Trigger::webhookReceived, Kind::useAI, QStringLiteral("{\"a\":1}"), true,
            true, true, false, QStringLiteral("Test with the latest webhook request.") },
        { "a running test", Trigger::recordCreated, Kind::useAI, std::nullopt, true, false, false, false,
            QStringLiteral("Testing action") },
        { "another test runs", Trigger::recordCreated, Kind::useAI, std::nullopt, false, false, false, false,
            QStringLiteral("Another action test is running.") },
        { "an invalid step", Trigger::recordCreated, Kind::updateField, std::nullopt, false, true, false, false,
            invalid },
        { "a ready step", Trigger::recordCreated, Kind::showNotification, std::nullopt, false, true, true, true,
            QStringLiteral("Test action") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.webhookSample = c.webhookSample;
        store.validation = c.runnable ? AutomationValidation::ready() : AutomationValidation::problem(invalid);
        const AutomationAction edited = step(c.kind);
        // Copied so that the check handed to the form holds its own value and no reference into
        // the table.
        const bool allows = c.hostAllows;
        const auto form = makeForm(
            automationWith(c.trigger, { edited }), edited.id, [allows](const AutomationAction&) { return allows; });
        form->setTesting(c.testing);
        EXPECT_EQ(form->canRunTest(), c.canRun);
        EXPECT_EQ(form->testBlockedReason(), c.reason);
        tested.clear();
        // Called even when the button would be disabled: runTest has to apply the same rule itself
        // and hand nothing over when canRunTest is false.
        form->runTest();
        EXPECT_EQ(tested.size(), c.canRun ? 1 : 0);
    }

    // An app step without a ready connection cannot be tested whatever the validation says.
    store.validation = AutomationValidation::ready();
    const AutomationAction app = step(Kind::app);
    const auto form = formOf(Trigger::recordCreated, app);
    EXPECT_FALSE(form->canRunTest());
    // The status is stored under three ids together, which match those of the fixture's app step.
    // It is entered before the second form is made.
    store.connectionStatus.insert(
        { QStringLiteral("quorvane"), QStringLiteral("quorvane.companySearch"), QStringLiteral("quorvane.default") },
        true);
    const auto connected = formOf(Trigger::recordCreated, app);
    EXPECT_TRUE(connected->canRunTest());
    // A ready connection is not enough while it is being edited; the same form goes from runnable
    // to blocked.
    connected->update([](ActionFormState& s) { s.isEditingAppConnection = true; });
    EXPECT_FALSE(connected->canRunTest());
    // The test validates the draft, not the stored step.
    ASSERT_FALSE(store.validatedDrafts.isEmpty());
    // The last draft the store validated must equal the current one, including the edit made just
    // above. The check for an empty list comes first because last() needs an element.
    EXPECT_EQ(store.validatedDrafts.last(), connected->draftAction());

    // A host that runs no tests gets no enabled button.
    const AutomationAction notify = step(Kind::showNotification);
    // Made directly and not through makeForm, so that the callbacks stay empty. The validation is
    // still ready from above, which leaves the missing host as the reason for the refusal.
    const ActionFormModel hostless(store, automationWith(Trigger::recordCreated, { notify }), notify.id, {});
    EXPECT_FALSE(hostless.canRunTest());
}

// The live-test text belongs to kinds other than the two that write records in the workbook,
// updateField and createRecord.
TEST_F(ActionFormRulesTest, TheLinesAboveTheTestButton)
{
    struct Case {
        Kind kind;
        bool live;
    };
    const QList<Case> cases = { { Kind::updateField, false }, { Kind::createRecord, false }, { Kind::app, true },
        { Kind::httpRequest, true }, { Kind::useAI, true }, { Kind::showNotification, true } };
    for (const Case& c : cases)
        EXPECT_EQ(formOf(Trigger::recordCreated, step(c.kind))->showsLiveTestText(), c.live);

    // The same form is asked before and after the store gets a preview record. The line is thus
    // read from the store on each call and not kept from when the form was made.
    const auto form = formOf(Trigger::recordCreated, step(Kind::updateField));
    EXPECT_FALSE(form->testingWithText());
    store.previewRecord = QStringLiteral("Ada Lovelace");
    EXPECT_EQ(form->testingWithText(), QStringLiteral("Testing with: Ada Lovelace"));
}

} // namespace
} // namespace zavovoz::testing
