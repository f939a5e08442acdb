/*
 * Pins down the exact message and runnable flag that automation validation gives for triggers,
 * template tokens and steps. The fixture builds a three-table workbook and offers builders for
 * steps and automations, and a case then changes the part under test. Rows of cases go through
 * expectAll and check, which hand the workbook and the connection predicate to
 * AutomationEngine::validate; other tests call the narrower entry points for tokens or for one
 * step. A result carries one message, so a case with several problems also fixes the order in
 * which the engine looks at them.
 */
#include "Automation/AutomationEngine.h"

#include "AutomationEngineFixture.h"
#include "Support/UuidText.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

using ActionKind = AutomationActionKind;
using Trigger = AutomationTriggerKind;

// A trigger table T with a field of each kind a check looks at, the table U its link fields
// point to, and a third table V.
class Validation : public ::testing::Test {
protected:
    // Numbering starts at 1, so field() has to subtract 1 to index the field list. columnCount
    // repeats the last enumerator and sizes T; a column added after updated must become the new
    // value of columnCount, or T is built too short to hold it.
    enum Column : qint64 {
        name = 1,
        amount,
        button,
        link,
        linkMany,
        linkToV,
        lookup,
        file,
        formula,
        created,
        linkWithoutOptions,
        updated,
        columnCount = updated
    };

    // U and V are built before T's options because those options store their ids. T joins the
    // workbook last, once its options are set. The column name is missing from the type list and
    // so keeps the type makeTable gives by default, which the cases below rely on being plain
    // text.
    Validation()
    {
        u = makeTable(2);
        v = makeTable(1);
        t = makeTable(columnCount,
            { { amount, SheetColumnType::number }, { button, SheetColumnType::button },
                { link, SheetColumnType::linkedRecord }, { linkMany, SheetColumnType::linkedRecord },
                { linkToV, SheetColumnType::linkedRecord }, { lookup, SheetColumnType::lookup },
                { file, SheetColumnType::file }, { formula, SheetColumnType::formula },
                { created, SheetColumnType::createdAt }, { linkWithoutOptions, SheetColumnType::linkedRecord },
                { updated, SheetColumnType::updatedAt } });
        // linkWithoutOptions is left out of this map on purpose: it has the linked-record type but
        // no target table, and the link checks must refuse it just as they refuse a text field.
        // The third constructor argument is what separates link from linkMany; true lets a cell
        // hold several records.
        QMap<qint64, FieldOptions> options;
        options[link].linkedRecord = LinkedRecordFieldOptions(u.id(), std::nullopt, false, std::nullopt);
        options[linkMany].linkedRecord = LinkedRecordFieldOptions(u.id(), std::nullopt, true, std::nullopt);
        options[linkToV].linkedRecord = LinkedRecordFieldOptions(v.id(), std::nullopt, false, std::nullopt);
        t.setFieldOptions(options);
        workbook = makeWorkbook({ t, u, v });
    }

    // Turns the 1-based column into an index: field(name) reads entry 0 and field(updated) entry
    // 11. A column outside 1 to columnCount breaks the precondition of at().
    QUuid field(qint64 column) const { return t.fieldIDs().at(column - 1); }

    // Leaves targetTableID unset. With a record trigger the engine then takes the trigger's table
    // as the target, while a webhook automation is told to choose one, so webhook cases have to
    // fill it in themselves.
    AutomationAction update(qint64 column, const QString& value = QStringLiteral("x")) const
    {
        AutomationAction step = makeStep(ActionKind::updateField);
        step.targetFieldID = field(column);
        step.valueTemplate = value;
        return step;
    }
    // Writes to the second field of U, a table other than the trigger's, so the engine needs a
    // link field in T that leads to the one record to change. Passing std::nullopt leaves that
    // link unchosen.
    AutomationAction updateU(const std::optional<QUuid>& linkField) const
    {
        AutomationAction step = makeStep(ActionKind::updateField);
        step.targetTableID = u.id();
        step.targetFieldID = u.fieldIDs().at(1);
        step.targetRecordLinkFieldID = linkField;
        step.valueTemplate = QStringLiteral("x");
        return step;
    }
    // Keeps the mappings in the order given and targets U. A std::nullopt field id stands for a
    // row whose field has not been picked, and the same field may be passed twice, since nothing
    // is checked here.
    AutomationAction create(const QList<std::pair<std::optional<QUuid>, QString>>& mappings) const
    {
        AutomationAction step = makeStep(ActionKind::createRecord);
        step.targetTableID = u.id();
        for (const auto& [fieldID, value] : mappings)
            step.createRecordMappings.append({ QUuid::createUuid(), fieldID, value });
        return step;
    }
    // The engine reads valueTemplate according to the step's kind: it is the URL of an HTTP
    // request, the input of an AI step and the text of a notification. That is why one builder
    // serves them all.
    static AutomationAction withTemplate(ActionKind kind, const QString& value)
    {
        AutomationAction step = makeStep(kind);
        step.valueTemplate = value;
        return step;
    }
    // The default URL is not blank, so a case that changes only headers, parameters or the body
    // gets past the "Enter URL" check and reaches the part it is about.
    AutomationAction http(const QString& url = QStringLiteral("https://example.com")) const
    {
        return withTemplate(ActionKind::httpRequest, url);
    }
    // Both ids are stored exactly as passed, including blanks and padding, because the cases test
    // how the engine trims them and what it falls back to when they are empty.
    AutomationAction app(const char* appID, const char* actionID, QMap<QString, QString> inputs = {}) const
    {
        AutomationAction step = makeStep(ActionKind::app);
        step.appID = QString::fromUtf8(appID);
        step.appActionID = QString::fromUtf8(actionID);
        step.appInputValues = std::move(inputs);
        return step;
    }

    // Binds the trigger to T for every kind except webhookReceived, which starts without a table.
    // Further settings a kind needs, such as a button field, conditions or a schedule, are left to
    // the caller; without them the automation stops at a trigger message.
    Automation on(Trigger kind, const QList<AutomationAction>& steps) const
    {
        // The second branch is wrapped in std::optional because the conditional operator needs a
        // common type: std::nullopt and a bare QUuid have none.
        return makeAutomation(
            makeTrigger(kind, kind == Trigger::webhookReceived ? std::nullopt : std::optional(t.id())), steps);
    }
    // The usual frame for step cases: its trigger has a table and a field of the button type, so
    // it passes the trigger checks and any message comes from the steps. With an empty list the
    // result is "Choose an action".
    Automation onButton(const QList<AutomationAction>& steps) const
    {
        Automation automation = on(Trigger::buttonClick, steps);
        automation.trigger.fieldID = field(button);
        return automation;
    }

    // Reads workbook and connected at the time of the call, so a test can swap the predicate
    // between two checks and the next check sees the new one.
    AutomationValidation check(const Automation& automation) const
    {
        return AutomationEngine::validate(automation, workbook, connected);
    }

    // The automation is a callable rather than a value, so it is built inside the loop, under the
    // trace that names the case. The lambdas capture locals of the test by reference, which holds
    // because expectAll runs them before it returns.
    struct Case {
        const char* name;
        std::function<Automation()> automation;
        const char* message;
    };
    // Runs the cases in order with non-fatal expectations, so one mismatch does not hide the cases
    // after it.
    void expectAll(const QList<Case>& cases) const
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const AutomationValidation result = check(c.automation());
            EXPECT_EQ(result.message, QString::fromUtf8(c.message));
            // Ties the flag to the text: a result is runnable exactly when its message is "Ready".
            // A new message that should still allow running would break this line for its cases.
            EXPECT_EQ(result.isRunnable, result.message == u"Ready");
        }
    }

    // T, U and V stay members beside the workbook because the builders take ids from them while a
    // test runs. The default predicate reports every app as connected, so app cases reach their
    // own checks; a test may assign another one, and the next test starts again with a fresh
    // fixture.
    SpreadsheetSheet t, u, v;
    Workbook workbook;
    AutomationEngine::AppConnectionPredicate connected = [](const AutomationAction&) { return true; };
};

// Builds a token such as {{action:<id>:response}}. The default key is one the engine knows; the
// case that passes "status" shows that another key is refused even when the step itself ran
// earlier.
QString stepToken(const QUuid& id, const char* key = "response")
{
    return QStringLiteral("{{action:") + UuidText::format(id) + u':' + QString::fromUtf8(key) + QStringLiteral("}}");
}

// Calls the token check directly, without an automation, so that what is available can be set per
// case. A token passes when its source exists at that point: fields need the table, step outputs
// need an earlier step, and the payload needs a webhook. Text that does not parse as a token
// passes as plain text.
TEST_F(Validation, TemplateReferencesNeedSomethingToRender)
{
    const QUuid earlier = QUuid::createUuid();
    // The set plays the part of the steps already run. An id outside it is refused with the same
    // message whether it belongs to the step itself, a later step or no step at all.
    const QSet<QUuid> before { earlier };
    const QSet<AutomationTriggerOutputSource> payload { AutomationTriggerOutputSource::webhookPayload };
    // withTable decides whether T or a null pointer is passed as the trigger table. actions and
    // outputs are the step ids and trigger outputs that the text may use; leaving them empty means
    // nothing is available.
    struct Reference {
        const char* name;
        QString text;
        bool withTable;
        QSet<QUuid> actions;
        QSet<AutomationTriggerOutputSource> outputs;
        const char* message;
    };
    // A well-formed token whose fresh id matches no field of T, so it is reported as deleted. In
    // contrast, {{field:nope}} holds no UUID and is not treated as a field reference: it passes
    // even with no table given.
    const QString deletedField = fieldToken(QUuid::createUuid());
    const QList<Reference> cases {
        { "empty", QString(), false, {}, {}, "Ready" },
        { "plain text", QStringLiteral("no tokens"), false, {}, {}, "Ready" },
        { "date token only", QStringLiteral("{{today+3}}"), false, {}, {}, "Ready" },
        { "field without table", fieldToken(field(name)), false, before, payload,
            "Trigger record fields are not available" },
        { "fields come first", fieldToken(field(name)) + stepToken(QUuid::createUuid()), false, {}, {},
            "Trigger record fields are not available" },
        { "field of the table", fieldToken(field(name)), true, {}, {}, "Ready" },
        { "deleted field", deletedField, true, {}, {}, "A template field was deleted" },
        { "field id not a uuid", QStringLiteral("{{field:nope}}"), false, {}, {}, "Ready" },
        { "earlier output", stepToken(earlier), true, before, {}, "Ready" },
        { "earlier output with path", outputMemberToken(earlier, "a"), true, before, {}, "Ready" },
        { "own or later output", stepToken(QUuid::createUuid()), true, before, {},
            "Previous action result is not available" },
        { "no earlier steps", stepToken(earlier), true, {}, {}, "Previous action result is not available" },
        { "unknown key", stepToken(earlier, "status"), true, before, {}, "Previous action result is not available" },
        { "payload after webhook", QStringLiteral("{{trigger:webhook:payload}}"), false, {}, payload, "Ready" },
        { "payload path after webhook", payloadMemberToken("a"), false, {}, payload, "Ready" },
        { "payload elsewhere", QStringLiteral("{{trigger:webhook:payload}}"), true, before, {},
            "Trigger payload is not available" },
    };
    for (const Reference& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's T is passed by pointer, and null means no trigger record. In that state
        // even an existing field of T is refused, before any look at whether the field was
        // deleted.
        const AutomationValidation result
            = AutomationEngine::validateTemplateReferences(c.text, c.withTable ? &t : nullptr, c.actions, c.outputs);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(result.isRunnable, result.message == u"Ready");
    }
}

// The cases follow the engine's order: trigger chosen, kind offered, table present and existing,
// then the settings of the kind, and at the end that there is an action. Where a case has several
// gaps, the expected message is that of the earliest check.
TEST_F(Validation, TriggerChecksComeFirstInOrder)
{
    expectAll({
        { "never chosen",
            [&] {
                // This automation has four problems at once: an unselected trigger, a kind that is
                // not offered, no table and no steps. Expecting "Choose a trigger" shows that the
                // selection is looked at first.
                Automation a = on(Trigger::fieldChanged, {});
                a.trigger.isSelected = false;
                a.trigger.tableID = std::nullopt;
                return a;
            },
            "Choose a trigger" },
        { "kind not offered", [&] { return makeAutomation(makeTrigger(Trigger::fieldChanged), {}); },
            "Trigger is not available yet" },
        { "form submitted", [&] { return on(Trigger::formSubmitted, { update(name) }); },
            "Trigger is not available yet" },
        { "enters view", [&] { return on(Trigger::recordEntersView, { update(name) }); },
            "Trigger is not available yet" },
        { "email", [&] { return on(Trigger::emailReceived, { update(name) }); }, "Trigger is not available yet" },
        { "no table", [&] { return makeAutomation(makeTrigger(Trigger::recordCreated), { update(name) }); },
            "Choose a trigger table" },
        { "deleted table",
            [&] { return makeAutomation(makeTrigger(Trigger::recordCreated, QUuid::createUuid()), { update(name) }); },
            "Trigger table was deleted" },
        { "no conditions", [&] { return on(Trigger::recordMatchesConditions, { update(name) }); },
            "Add at least one condition" },
        { "condition without field",
            [&] {
                // The first condition is valid and the second has no field, so a check that looked
                // at the first entry alone would wrongly pass this case.
                Automation a = on(Trigger::recordMatchesConditions, { update(name) });
                a.trigger.conditions = { { QUuid::createUuid(), field(name), ViewFilterOperation::isEmpty, {} },
                    { QUuid::createUuid(), std::nullopt, ViewFilterOperation::isEmpty, {} } };
                return a;
            },
            "Choose a condition field" },
        { "condition field deleted",
            [&] {
                // The condition's field id is fresh and so not in T. A field that is set but
                // unknown gets a different message from one that was left unset.
                Automation a = on(Trigger::recordMatchesConditions, { update(name) });
                a.trigger.conditions
                    = { { QUuid::createUuid(), QUuid::createUuid(), ViewFilterOperation::isEmpty, {} } };
                return a;
            },
            "Condition field was deleted" },
        { "conditions ready",
            [&] {
                Automation a = on(Trigger::recordMatchesConditions, { update(name) });
                a.trigger.conditions = { { QUuid::createUuid(), field(name), ViewFilterOperation::isEmpty, {} } };
                return a;
            },
            "Ready" },
        { "created", [&] { return on(Trigger::recordCreated, { update(name) }); }, "Ready" },
        { "updated, every field", [&] { return on(Trigger::recordUpdated, { update(name) }); }, "Ready" },
        { "updated, empty watch list",
            [&] {
                // An unset watch list means every field, as in the case above, but a set and empty
                // one is refused. The type is spelled out so that an empty list is assigned; a
                // bare {} would reset a std::optional to unset and turn this into the previous
                // case.
                Automation a = on(Trigger::recordUpdated, { update(name) });
                a.trigger.watchedFieldIDs = QList<QUuid> {};
                return a;
            },
            "Choose fields to watch" },
        { "updated, watched field deleted",
            [&] {
                // One existing field does not make up for a missing one: the valid entry comes
                // first, so the check has to go on to the second.
                Automation a = on(Trigger::recordUpdated, { update(name) });
                a.trigger.watchedFieldIDs = QList<QUuid> { field(name), QUuid::createUuid() };
                return a;
            },
            "Watched field was deleted" },
        { "button without field", [&] { return on(Trigger::buttonClick, { update(name) }); }, "Choose a button field" },
        { "button field deleted",
            [&] {
                // onButton has already stored a valid button field, so the assignment must come
                // after it. The same holds for the next case.
                Automation a = onButton({ update(name) });
                a.trigger.fieldID = QUuid::createUuid();
                return a;
            },
            "Button field was deleted" },
        { "button field of text",
            [&] {
                // The name field exists in T, so it passes the deleted check and fails on its type
                // alone.
                Automation a = onButton({ update(name) });
                a.trigger.fieldID = field(name);
                return a;
            },
            "Trigger field must be a button" },
        { "button ready", [&] { return onButton({ update(name) }); }, "Ready" },
        { "conditions ignored for other kinds",
            [&] {
                // Both settings would be refused for the kinds that use them: a condition without
                // a field and an empty watch list. A button trigger ignores them, so leftovers
                // from a changed trigger kind do not block it.
                Automation a = onButton({ update(name) });
                a.trigger.conditions = { { QUuid::createUuid(), std::nullopt, ViewFilterOperation::isEmpty, {} } };
                a.trigger.watchedFieldIDs = QList<QUuid> {};
                return a;
            },
            "Ready" },
        { "no action", [&] { return onButton({}); }, "Choose an action" },
        { "unselected, unconfigured legacy action",
            [&] {
                // With an empty step list the engine looks at the single action member instead. A
                // freshly made one holds no configuration and counts as no action.
                Automation a = onButton({});
                a.action = AutomationAction::make();
                return a;
            },
            "Choose an action" },
        { "configured legacy action",
            [&] {
                // The same fallback with a filled-in action. Its configuration counts even though
                // isSelected is false, so it is validated as a step and passes.
                Automation a = onButton({});
                a.action = update(name);
                a.action.isSelected = false;
                return a;
            },
            "Ready" },
    });
}

// A scheduled automation still works on T's records, hence the conditions. The "no schedule" case
// lacks conditions too and yet expects the schedule message, which puts the schedule first.
TEST_F(Validation, ScheduledTriggersNeedAUsableScheduleThenConditions)
{
    // Starts from a complete schedule and varies one part at a time. The cases with a bad interval
    // or zone keep a valid condition, so nothing but the schedule can be the cause of their
    // message.
    const auto scheduled = [&](qint64 interval, const char* zone, bool withCondition) {
        Automation a = on(Trigger::scheduledTime, { update(name) });
        AutomationSchedule schedule(QUuid::createUuid(), a.id, AutomationScheduleFrequency::daily, 1,
            QStringLiteral("UTC"), QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt,
            AutomationScheduleMissedRunPolicy::runOnce, QDateTime::currentDateTimeUtc(),
            QDateTime::currentDateTimeUtc());
        // Replaces the valid 1 and UTC passed to the constructor with the values of the case, for
        // example 0 or "Mars/Olympus".
        schedule.setInterval(interval);
        schedule.setTimeZoneIdentifier(QString::fromUtf8(zone));
        // The schedule was built with a.id, so it belongs to the automation it is stored in.
        a.schedule = schedule;
        if (withCondition)
            a.trigger.conditions = { { QUuid::createUuid(), field(amount), ViewFilterOperation::greaterThan, "1" } };
        return a;
    };
    expectAll({
        { "no schedule", [&] { return on(Trigger::scheduledTime, { update(name) }); }, "Choose a schedule" },
        { "interval 0", [&] { return scheduled(0, "UTC", true); }, "Schedule interval must be at least 1" },
        { "unknown zone", [&] { return scheduled(1, "Mars/Olympus", true); }, "Choose a valid timezone" },
        { "no conditions", [&] { return scheduled(1, "Europe/Oslo", false); }, "Add at least one condition" },
        { "ready", [&] { return scheduled(2, "Europe/Oslo", true); }, "Ready" },
    });
}

// Covers what an update may write to and how it finds the record. Formula and file fields are
// accepted as targets; lookup, button, linked-record and timestamp fields are not. An update of
// another table must go through a field of T that links to that very table and allows one record,
// since otherwise the target record would be missing or ambiguous.
TEST_F(Validation, UpdateFieldTargetsAndLinks)
{
    // Varies the link field alone; the target table and field in U stay valid, so each message
    // below is about the link.
    const auto intoU = [&](const std::optional<QUuid>& linkField) { return onButton({ updateU(linkField) }); };
    expectAll({
        { "trigger table by default", [&] { return onButton({ update(name) }); }, "Ready" },
        { "formula target", [&] { return onButton({ update(formula) }); }, "Ready" },
        { "file target", [&] { return onButton({ update(file) }); }, "Ready" },
        { "lookup target", [&] { return onButton({ update(lookup) }); }, "Target field is not editable" },
        { "button target", [&] { return onButton({ update(button) }); }, "Target field is not editable" },
        { "link target", [&] { return onButton({ update(link) }); }, "Target field is not editable" },
        { "created-at target", [&] { return onButton({ update(created) }); }, "Target field is not editable" },
        { "updated-at target", [&] { return onButton({ update(updated) }); }, "Target field is not editable" },
        { "no target field",
            [&] {
                // Removing the target and pointing it at an unknown id are separate cases because
                // they give separate messages: one asks for a choice, the other reports a
                // deletion.
                AutomationAction step = update(name);
                step.targetFieldID = std::nullopt;
                return onButton({ step });
            },
            "Choose the field to update" },
        { "deleted target field",
            [&] {
                AutomationAction step = update(name);
                step.targetFieldID = QUuid::createUuid();
                return onButton({ step });
            },
            "Target field was deleted" },
        { "deleted target table",
            [&] {
                // The target field still belongs to T, but the unknown table is reported first, as
                // no field can be looked up without its table.
                AutomationAction step = update(name);
                step.targetTableID = QUuid::createUuid();
                return onButton({ step });
            },
            "Target table was deleted" },
        { "field token of the trigger table", [&] { return onButton({ update(name, fieldToken(field(amount))) }); },
            "Ready" },
        { "deleted field token", [&] { return onButton({ update(name, fieldToken(QUuid::createUuid())) }); },
            "A template field was deleted" },
        { "other table without link", [&] { return intoU(std::nullopt); },
            "Choose the linked-record field that points to the target record" },
        { "link field deleted", [&] { return intoU(QUuid::createUuid()); }, "Target record link field was deleted" },
        { "link through a text field", [&] { return intoU(field(name)); },
            "Target record field must be a linked-record field" },
        { "link field without options", [&] { return intoU(field(linkWithoutOptions)); },
            "Target record field must be a linked-record field" },
        { "link to a third table", [&] { return intoU(field(linkToV)); },
            "Target record field links to a different table" },
        { "link allowing several", [&] { return intoU(field(linkMany)); },
            "Target record field must allow one linked record" },
        { "link to one record", [&] { return intoU(field(link)); }, "Ready" },
    });

    // Without a trigger table (a one-step check with a webhook trigger naming no table aside).
    AutomationEngine::ActionCheckContext context;
    // The automation has T as its trigger table, yet the context is not given a table of its own.
    // The step check goes by the context, so it reports that a record trigger is needed.
    context.automation = onButton({ update(name) });
    context.action = update(name);
    // The context holds a pointer to the fixture's workbook, which outlives this local.
    context.workbook = &workbook;
    EXPECT_EQ(AutomationEngine::validateActionInContext(context).message, u"Update field needs a record trigger");
}

// A webhook run has no trigger record. Field tokens are therefore refused, the payload token is
// accepted, and an update must name its table. Just four kinds of step are allowed; others get the
// message that lists them, even Browse web, which has a message of its own under a button trigger.
TEST_F(Validation, WebhookStepsNameTheirTargetsAndUseThePayload)
{
    // Naming T as the target is enough here: with a webhook trigger no link field is asked for,
    // unlike an update of another table under a record trigger.
    const auto explicitUpdate = [&](const QString& value) {
        AutomationAction step = update(name, value);
        step.targetTableID = t.id();
        return step;
    };
    expectAll({
        { "explicit update",
            [&] { return on(Trigger::webhookReceived, { explicitUpdate("{{trigger:webhook:payload}}") }); }, "Ready" },
        { "table ignored, no target table",
            [&] {
                // Setting a table on the webhook trigger changes nothing for the whole-automation
                // check: the step still lacks a target, and T is not used as its default.
                Automation a = on(Trigger::webhookReceived, { update(name) });
                a.trigger.tableID = t.id();
                return a;
            },
            "Choose a target table" },
        { "deleted target table",
            [&] {
                AutomationAction step = explicitUpdate("x");
                step.targetTableID = QUuid::createUuid();
                return on(Trigger::webhookReceived, { step });
            },
            "Target table was deleted" },
        { "not editable",
            [&] {
                // The rule on editable fields is the same as for record triggers, so a lookup is
                // refused here too.
                AutomationAction step = explicitUpdate("x");
                step.targetFieldID = field(lookup);
                return on(Trigger::webhookReceived, { step });
            },
            "Target field is not editable" },
        { "field token", [&] { return on(Trigger::webhookReceived, { explicitUpdate(fieldToken(field(name))) }); },
            "Trigger record fields are not available" },
        { "create record",
            [&] {
                return on(
                    Trigger::webhookReceived, { create({ { u.fieldIDs().at(0), "{{trigger:webhook:payload}}" } }) });
            },
            "Ready" },
        { "notification",
            [&] { return on(Trigger::webhookReceived, { withTemplate(ActionKind::showNotification, "Hi") }); },
            "Ready" },
        { "use AI", [&] { return on(Trigger::webhookReceived, { withTemplate(ActionKind::useAI, "Sum up") }); },
            "Ready" },
        { "HTTP request", [&] { return on(Trigger::webhookReceived, { http() }); },
            "Choose Create record, Update field, Show notification, or Use AI" },
        { "app",
            [&] {
                // The step has the input its app needs, so the refusal comes from its kind and not
                // from its settings.
                return on(Trigger::webhookReceived, { app("reddit", "", { { "query", "x" } }) });
            },
            "Choose Create record, Update field, Show notification, or Use AI" },
        { "browse web", [&] { return on(Trigger::webhookReceived, { withTemplate(ActionKind::browseWeb, "x") }); },
            "Choose Create record, Update field, Show notification, or Use AI" },
        { "browse web elsewhere", [&] { return onButton({ withTemplate(ActionKind::browseWeb, "x") }); },
            "Browse web is no longer available" },
    });
}

// Goes from the target table to the mappings and then to their values. Blank values are allowed in
// single mappings, but a record with nothing filled in is refused.
TEST_F(Validation, CreateRecordMappings)
{
    // U's two fields, under names that make the mappings below readable; the engine sees their
    // ids.
    const QUuid title = u.fieldIDs().at(0);
    const QUuid notes = u.fieldIDs().at(1);
    expectAll({
        { "no target table",
            [&] {
                // A mapping that would be valid in U is kept in place, so the missing table alone
                // explains the message.
                AutomationAction step = create({ { title, "x" } });
                step.targetTableID = std::nullopt;
                return onButton({ step });
            },
            "Choose a target table" },
        { "deleted target table",
            [&] {
                AutomationAction step = create({ { title, "x" } });
                step.targetTableID = QUuid::createUuid();
                return onButton({ step });
            },
            "Target table was deleted" },
        { "no mappings", [&] { return onButton({ create({}) }); }, "Add at least one field value" },
        { "mapping without field",
            [&] {
                // The value is blank as well, but the missing field is reported, so the field
                // check comes before the one for empty values.
                return onButton({ create({ { std::nullopt, "" } }) });
            },
            "Choose the field to update" },
        { "same field twice",
            [&] {
                // Two values for one field are refused outright instead of letting the first or
                // the last one win.
                return onButton({ create({ { title, "a" }, { title, "b" } }) });
            },
            "Choose each target field once" },
        { "field not in target",
            [&] {
                // This id belongs to an existing field of T, not of U. Fields are looked up in the
                // target table alone, so it is reported as deleted.
                return onButton({ create({ { field(name), "a" } }) });
            },
            "Target field was deleted" },
        { "token of a deleted field",
            [&] {
                return onButton({ create({ { title, fieldToken(QUuid::createUuid()) } }) });
            },
            "A template field was deleted" },
        { "all values blank",
            [&] {
                // A value of one space counts as blank. With { " ", "" } nothing would be written,
                // while { "a", "" } in the next case is enough to pass.
                return onButton({ create({ { title, " " }, { notes, "" } }) });
            },
            "Enter at least one field value" },
        { "one value",
            [&] {
                return onButton({ create({ { title, "a" }, { notes, "" } }) });
            },
            "Ready" },
    });
}

// Checks the URL, then query parameters, headers and the body. Names are trimmed before they are
// examined, and tokens are checked in the URL, in header values and, for POST, in the body.
TEST_F(Validation, HTTPRequestParts)
{
    // Takes any callable that edits the step by reference, applied to a request that is already
    // valid. A case therefore shows just the part that differs.
    const auto request = [&](auto change) {
        AutomationAction step = http();
        change(step);
        return onButton({ step });
    };
    const auto header = [](const char* name, const char* value) {
        return AutomationHTTPHeader { QUuid::createUuid(), QString::fromUtf8(name), QString::fromUtf8(value) };
    };
    const auto parameter = [](const char* name, const char* value) {
        return AutomationHTTPQueryParameter { QUuid::createUuid(), QString::fromUtf8(name), QString::fromUtf8(value) };
    };
    // No step in these automations has this id, so a token that uses it counts as naming a step
    // that does not come earlier.
    const QUuid later = QUuid::createUuid();
    expectAll({
        { "blank URL", [&] { return request([](AutomationAction& s) { s.valueTemplate = " \n"; }); }, "Enter URL" },
        { "URL token", [&] { return request([&](AutomationAction& s) { s.valueTemplate = stepToken(later); }); },
            "Previous action result is not available" },
        { "parameter name with colon",
            [&] { return request([&](AutomationAction& s) { s.httpQueryParameters = { parameter("a:b", "1") }; }); },
            "Query parameter names cannot contain line breaks or colons" },
        { "parameter name with inner line break",
            [&] { return request([&](AutomationAction& s) { s.httpQueryParameters = { parameter("a\nb", "1") }; }); },
            "Query parameter names cannot contain line breaks or colons" },
        { "parameter without name",
            [&] { return request([&](AutomationAction& s) { s.httpQueryParameters = { parameter(" ", "1") }; }); },
            "Enter a query parameter name" },
        { "parameter value with line break, trimmed name",
            [&] {
                // "\nq\n" is trimmed to "q" and passes, while "a\nb" in a case above keeps its
                // inner line break and fails. The break in the value is allowed here, though a
                // header value with one is refused.
                return request([&](AutomationAction& s) { s.httpQueryParameters = { parameter("\nq\n", "a\nb") }; });
            },
            "Ready" },
        { "parameters before headers",
            [&] {
                return request([&](AutomationAction& s) {
                    // The header is invalid as well, with a colon in its name, so the expected
                    // parameter message proves that parameters are checked first even though
                    // headers are assigned first.
                    s.httpHeaders = { header("a:b", "1") };
                    s.httpQueryParameters = { parameter("", "1") };
                });
            },
            "Enter a query parameter name" },
        { "header name with colon",
            [&] { return request([&](AutomationAction& s) { s.httpHeaders = { header("X Key: y", "1") }; }); },
            "Header names cannot contain line breaks or colons" },
        { "header value with line break",
            [&] { return request([&](AutomationAction& s) { s.httpHeaders = { header("X-Key", "a\r\nb") }; }); },
            "Header values cannot contain line breaks" },
        { "header without name",
            [&] { return request([&](AutomationAction& s) { s.httpHeaders = { header("", "v") }; }); },
            "Enter a header name" },
        { "empty rows pass",
            [&] {
                // A row with both name and value blank is skipped, and a single space counts as
                // blank. Once the value is filled in, as in parameter(" ", "1") above, the missing
                // name is reported.
                return request([&](AutomationAction& s) {
                    s.httpHeaders = { header(" ", " ") };
                    s.httpQueryParameters = { parameter("", "") };
                });
            },
            "Ready" },
        { "header value token",
            [&] {
                // The automation starts from a button, so there is no webhook payload to render
                // and the token in the header value is refused.
                return request(
                    [&](AutomationAction& s) { s.httpHeaders = { header("X", "{{trigger:webhook:payload}}") }; });
            },
            "Trigger payload is not available" },
        { "GET ignores the body",
            [&] { return request([&](AutomationAction& s) { s.httpBodyTemplate = stepToken(later); }); }, "Ready" },
        { "POST checks the body",
            [&] {
                // The same body as in the case above, which leaves the method at its default and
                // passes. With POST the body is part of the request, so its token has to resolve.
                return request([&](AutomationAction& s) {
                    s.httpMethod = AutomationHTTPMethod::post;
                    s.httpBodyTemplate = stepToken(later);
                });
            },
            "Previous action result is not available" },
    });
}

// Both kinds need text that is not blank, whose tokens are then checked. The model id must match
// exactly: a leading space or different capitals make it count as not chosen.
TEST_F(Validation, AIAndNotificationSteps)
{
    // Neither argument is altered here, so padding and spelling reach the check as written in the
    // case.
    const auto ai = [&](const char* model, const QString& input) {
        AutomationAction step = withTemplate(ActionKind::useAI, input);
        step.aiModelID = QString::fromUtf8(model);
        return onButton({ step });
    };
    expectAll({
        { "model ready", [&] { return ai("local-gemma", "Sum up " + fieldToken(field(name))); }, "Ready" },
        { "blank input", [&] { return ai("local-gemma", "  "); }, "Enter input" },
        { "empty model", [&] { return ai("", "x"); }, "Choose an AI model" },
        { "padded model", [&] { return ai(" local-gemma", "x"); }, "Choose an AI model" },
        { "other spelling", [&] { return ai("Local-Gemma", "x"); }, "Choose an AI model" },
        { "blank message", [&] { return onButton({ withTemplate(ActionKind::showNotification, "\n") }); },
            "Enter a notification message" },
        { "message token",
            [&] { return onButton({ withTemplate(ActionKind::showNotification, fieldToken(QUuid::createUuid())) }); },
            "A template field was deleted" },
        { "message ready", [&] { return onButton({ withTemplate(ActionKind::showNotification, "Done") }); }, "Ready" },
        { "unselected and empty",
            [&] {
                // Nothing is filled in, so the step counts as not chosen yet and the message is
                // not the "Enter URL" that a selected request would get.
                AutomationAction step = makeStep(ActionKind::httpRequest);
                step.isSelected = false;
                return onButton({ step });
            },
            "Choose an action" },
        { "unselected but configured",
            [&] {
                // Filled-in content outweighs the cleared flag, in line with the legacy action
                // among the trigger cases.
                AutomationAction step = withTemplate(ActionKind::showNotification, "Hi");
                step.isSelected = false;
                return onButton({ step });
            },
            "Ready" },
    });
}

// Goes through the lookup of app and action, the connection, required inputs and tokens in inputs.
// The app id is trimmed, and a blank action id selects the app's default action. The search action
// has a rule of its own: depending on mode and filters it needs either a filter or a query.
TEST_F(Validation, AppSteps)
{
    using Inputs = QMap<QString, QString>;
    expectAll({
        { "unknown app",
            [&] {
                return onButton({ app("slack", "", { { "query", "x" } }) });
            },
            "App is not available" },
        { "padded known app",
            [&] {
                return onButton({ app(" reddit ", "", { { "query", "x" } }) });
            },
            "Ready" },
        { "action of no app", [&] { return onButton({ app("posthog", "posthog.nothing") }); },
            "Choose a PostHog request" },
        { "action of another app", [&] { return onButton({ app("reddit", "quorvane.enrichCompany") }); },
            "Choose a Reddit request" },
        { "legacy action",
            [&] {
                return onButton({ app("quorvane", "quorvane.enrichCompany", { { "companyName", "Acme" } }) });
            },
            "Ready" },
        { "first required input",
            [&] {
                // A space and a line break trim to nothing, so the required input counts as
                // missing even though its key is present.
                return onButton({ app("posthog", "posthog.track_event", { { "event", " \n" } }) });
            },
            "Enter Event" },
        { "default action input", [&] { return onButton({ app("posthog", "  ") }); }, "Enter User ID" },
        { "optional input names a later step",
            [&] {
                // The input may be left out, but once it is given its tokens have to resolve like
                // those of a required one.
                return onButton({ app("reddit", "reddit.search_posts",
                    Inputs { { "query", "x" }, { "subreddit", stepToken(QUuid::createUuid()) } }) });
            },
            "Previous action result is not available" },
        { "inputs the action does not list are ignored",
            [&] {
                // The extra value holds a token of a deleted field, which would be refused if it
                // were read. Passing shows that the check walks the inputs the action declares and
                // not the map's keys.
                return onButton(
                    { app("reddit", "", Inputs { { "query", "x" }, { "extra", fieldToken(QUuid::createUuid()) } }) });
            },
            "Ready" },
        { "search many without filters",
            [&] {
                // An empty app id stands for the default app. In "many" mode the query does not
                // count as a filter, so "Acme" alone is not enough.
                return onButton({ app("", "", Inputs { { "searchMode", "many" }, { "query", "Acme" } }) });
            },
            "Enter a Quorvane search filter" },
        { "no mode, a filter, no query",
            [&] {
                // With no mode given, the presence of a filter makes the search a "many" search,
                // which needs no query.
                return onButton({ app("quorvane", "quorvane.companySearch", Inputs { { "industries", "62.010" } }) });
            },
            "Ready" },
        { "no mode, no filter, no query", [&] { return onButton({ app("quorvane", "") }); },
            "Enter name or org number" },
        { "blank mode counts as none",
            [&] {
                // A mode of one space is treated as absent, so the minEmployees filter decides as
                // in the case without a mode.
                return onButton({ app("quorvane", "", Inputs { { "searchMode", " " }, { "minEmployees", "10" } }) });
            },
            "Ready" },
        { "single mode needs the query",
            [&] {
                // An explicit "single" wins over the filter: industries is set, yet the query is
                // still required.
                return onButton({ app("quorvane", "", Inputs { { "searchMode", "single" }, { "industries", "62" } }) });
            },
            "Enter name or org number" },
        { "mode compared exactly",
            [&] {
                // "Many" is neither blank nor equal to "many", so the filter does not help and the
                // step falls under the rule for a single search.
                return onButton({ app("quorvane", "", Inputs { { "searchMode", "Many" }, { "locations", "[1]" } }) });
            },
            "Enter name or org number" },
        { "single with query",
            [&] {
                return onButton({ app("quorvane", "", Inputs { { "query", "Acme" } }) });
            },
            "Ready" },
        { "other action of the same app", [&] { return onButton({ app("quorvane", "quorvane.radarFeed") }); },
            "Ready" },
    });

    // The connection is checked before the inputs.
    connected = [](const AutomationAction&) { return false; };
    // The inputs are missing too: with a connection, the first and third step would be asked for
    // an input. Each app has its own wording for a missing connection.
    expectAll({
        { "quorvane", [&] { return onButton({ app("", "") }); }, "Add a Quorvane API key" },
        { "reddit", [&] { return onButton({ app("reddit", "") }); }, "Connect a Reddit account" },
        { "posthog", [&] { return onButton({ app("posthog", "posthog.track_event") }); }, "Connect PostHog" },
    });
    // A null predicate has to be treated as not connected without being called, since calling an
    // empty std::function throws std::bad_function_call.
    connected = nullptr;
    EXPECT_EQ(check(onButton({ app("reddit", "") })).message, u"Connect a Reddit account");
}

// The prefix "Action N: " tells the user which step to open, so it appears when there is more than
// one step. N counts from 1.
TEST_F(Validation, StepMessagesCarryTheirPositionInLongerAutomations)
{
    // second reads the output of first through its id. The ids are fixed when the steps are made,
    // so the same two steps can be listed in either order to make the reference valid or not.
    AutomationAction first = withTemplate(ActionKind::useAI, QStringLiteral("Ask"));
    AutomationAction second = update(name, stepToken(first.id));
    AutomationAction broken = create({ { u.fieldIDs().at(0), "x" } });
    broken.targetTableID = std::nullopt;

    EXPECT_EQ(check(onButton({ first, second })).message, u"Ready");
    // In this order the token names a step that comes after its reader, so the problem lies with
    // the step at index 0 and is reported as Action 1.
    EXPECT_EQ(check(onButton({ second, first })).message, u"Action 1: Previous action result is not available");
    // first passes, and broken at index 1 becomes "Action 2". Checking stops there, so second is
    // not mentioned.
    EXPECT_EQ(check(onButton({ first, broken, second })).message, u"Action 2: Choose a target table");
    EXPECT_EQ(check(onButton({ broken })).message, u"Choose a target table");
    // Trigger messages are never prefixed.
    Automation noTable = onButton({ first, broken });
    // The automation has both a missing table and a broken second step; the trigger is reported,
    // and without a prefix despite the two steps.
    noTable.trigger.tableID = std::nullopt;
    EXPECT_EQ(check(noTable).message, u"Choose a trigger table");
    EXPECT_EQ(check(on(Trigger::webhookReceived, { http() })).message,
        u"Choose Create record, Update field, Show notification, or Use AI");
}

// Checks one step on its own terms. Its place in the automation still matters, because the steps
// before it decide which outputs it may use.
TEST_F(Validation, OneStepIsCheckedWhereItStands)
{
    AutomationAction first = withTemplate(ActionKind::useAI, QStringLiteral("Ask"));
    AutomationAction second = update(name, stepToken(first.id));
    // Returns the message alone, as the comparisons below need no more than that.
    const auto one = [&](const AutomationAction& action, const Automation& automation) {
        return AutomationEngine::validateAction(action, automation, workbook, connected).message;
    };

    // With its trigger table no trigger-level rule applies, only the step's own.
    Automation offered = onButton({ first, second });
    // second is found at index 1, so the output of first is available to it. first reads no output
    // and therefore passes at either position, as the next line shows.
    EXPECT_EQ(one(second, offered), u"Ready");
    EXPECT_EQ(one(first, onButton({ second, first })), u"Ready");
    EXPECT_EQ(one(second, onButton({ second, first })), u"Previous action result is not available");
    // The whole-automation check refuses this trigger kind as not available yet, but the step has
    // T to work with and is judged separately.
    Automation unavailable = on(Trigger::fieldChanged, { first, second });
    EXPECT_EQ(one(second, unavailable), u"Ready");
    // The missing conditions belong to the trigger, so they are not held against the step.
    Automation noConditions = on(Trigger::recordMatchesConditions, { first });
    EXPECT_EQ(one(first, noConditions), u"Ready");
    // A step outside the list counts as the first.
    EXPECT_EQ(one(second, onButton({ first })), u"Previous action result is not available");
    // This new step has an id of its own that is not in the list. It passes because it reads no
    // output, whereas the token in the next line finds no step before it.
    EXPECT_EQ(one(update(name), onButton({ first })), u"Ready");
    EXPECT_EQ(one(update(name, stepToken(first.id)), onButton({})), u"Previous action result is not available");

    // No usable table: the automation's own check of the step alone, never prefixed.
    Automation deleted = onButton({ first, second });
    // The table id is set but matches nothing in the workbook. Both steps then get the trigger's
    // message, even first, which does not use the table.
    deleted.trigger.tableID = QUuid::createUuid();
    EXPECT_EQ(one(first, deleted), u"Trigger table was deleted");
    EXPECT_EQ(one(second, deleted), u"Trigger table was deleted");
    // The table is still unknown, but the unselected trigger is reported, the same order as in the
    // trigger cases.
    deleted.trigger.isSelected = false;
    EXPECT_EQ(one(first, deleted), u"Choose a trigger");

    // A webhook naming a table gives its steps that table here, though not to the whole check.
    AutomationAction notify = withTemplate(ActionKind::showNotification, fieldToken(field(name)));
    // The notification reads a field of T, so its result depends on whether the check treats T as
    // the trigger table.
    Automation hook = on(Trigger::webhookReceived, { notify });
    hook.trigger.tableID = t.id();
    EXPECT_EQ(one(notify, hook), u"Ready");
    EXPECT_EQ(check(hook).message, u"Trigger record fields are not available");
    // With the table removed, the step check has no fields to offer and agrees with the
    // whole-automation check.
    hook.trigger.tableID = std::nullopt;
    EXPECT_EQ(one(notify, hook), u"Trigger record fields are not available");
    // Without a table a webhook step may still use the steps before it.
    AutomationAction answer = withTemplate(ActionKind::showNotification, stepToken(first.id));
    // first stands before answer in the list, so its output is available although there is neither
    // a table nor a trigger record.
    EXPECT_EQ(one(answer, on(Trigger::webhookReceived, { first, answer })), u"Ready");
}

} // namespace
