/*
 * Checks how AI-written automation blueprints, given as JSON, become the app's own Automation
 * values. Each test builds a small two-table project, digests it into maps from readable keys to
 * the project's UUIDs, decodes a JSON blueprint and converts it through those maps. The expected
 * IDs come from the same sheets that were digested, so a passing comparison shows that a key
 * resolved to the right table or field. Most of the cases feed in keys, kinds or numbers that do
 * not fit, and pin down whether the conversion drops them, replaces them with a default or leaves
 * the text untouched.
 */
#include "Assistant/ZadProjectDigest.h"
#include "Cloud/CloudJson.h"
#include "Support/UuidText.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::cloud;

namespace {

// Builds a sheet whose field names stand in row 1, one per column. The keys of types are column
// numbers counted from 1, like the cell addresses, so { 2, singleSelect } types the second name in
// the list. The sheet gets a random ID on each call, so tests must compare against the sheet they
// hold and never against a rebuilt one.
SpreadsheetSheet namedTable(const QString& name, const QStringList& fields, QMap<qint64, SheetColumnType> types = {})
{
    SpreadsheetSheet::CellMap cells;
    for (qsizetype i = 0; i < fields.size(); ++i)
        cells.insert(CellAddress(1, i + 1), Cell(fields.at(i)));
    return SpreadsheetSheet(
        QUuid::createUuid(), name, cells, 32, fields.size(), {}, types, {}, {}, {}, true, {}, std::nullopt);
}

// Tasks: name, status, done, press, café; People: name.
struct Project {
    // The key "name" exists in both tables while "status" and "press" exist only here, which lets
    // tests tell which table a key was looked up in.
    SpreadsheetSheet tasks = namedTable("Tasks", { "Name", "Status", "Done", "Press", "Café" },
        { { 2, SheetColumnType::singleSelect }, { 3, SheetColumnType::boolean }, { 4, SheetColumnType::button } });
    SpreadsheetSheet people = namedTable("People", { "Name" });
    // Must stay declared after both sheets: members are initialised in declaration order, and the
    // digest reads tasks and people.
    ZadDigestMaps maps = ZadProjectDigest::digest(Workbook(1, "P", { tasks, people }, 0, {}, {}), false).maps;

    // Takes a column number counted from 1, as in the types map above, so task(2) is Status.
    // Columns outside 1 to 5 are out of range for the list.
    QUuid task(qsizetype column) const { return tasks.fieldIDs().at(column - 1); }
};

// The blueprints in these tests leave out many properties, so decoding has to accept missing ones;
// the defaults checked below depend on that.
ZavovozCloudZadAutomationBlueprint draft(const char* json)
{
    return decodeCloudJson<ZavovozCloudZadAutomationBlueprint>(QByteArray(json));
}

// Spells the token as the conversion writes it, with the UUID in UuidText's format, so that whole
// templates can be compared as strings.
QString fieldToken(const QUuid& id) { return "{{field:" + UuidText::format(id) + "}}"; }

} // namespace

TEST(ZadProposalConversion, aBlueprintWithoutStepsGetsABlankLegacyStep)
{
    const Project project;
    const Automation converted
        = project.maps.automation(draft(R"({"name":"","trigger":{"kind":"recordCreated","tableKey":"tasks"}})"), 7);
    // Only a truly empty name is replaced; the last check of this test shows that a name of two
    // spaces is kept as it is.
    EXPECT_EQ(converted.name, "Automation");
    EXPECT_FALSE(converted.isEnabled);
    EXPECT_EQ(converted.order, 7);
    // With no steps the list stays empty, yet the single action member still holds a usable
    // default: an unselected updateField without a target.
    EXPECT_TRUE(converted.actions.isEmpty());
    EXPECT_EQ(converted.action.kind, AutomationActionKind::updateField);
    EXPECT_FALSE(converted.action.isSelected);
    EXPECT_EQ(converted.action.aiModelID, "local-gemma");
    EXPECT_TRUE(converted.action.valueTemplate.isEmpty());
    EXPECT_FALSE(converted.action.targetFieldID);
    EXPECT_FALSE(converted.schedule);
    EXPECT_TRUE(converted.testOutputs.isEmpty());
    EXPECT_EQ(converted.trigger.tableID, project.tasks.id());
    EXPECT_TRUE(converted.trigger.isSelected);
    EXPECT_TRUE(converted.createdAt.isValid());
    // Neither the unknown kind "x" nor the missing table stops the conversion.
    EXPECT_EQ(project.maps.automation(draft(R"({"name":"  ","trigger":{"kind":"x"}})"), 0).name, "  ");
}

TEST(ZadProposalConversion, triggers)
{
    const Project project;
    using K = AutomationTriggerKind;
    // The trigger is a JSON fragment that the loop wraps in a blueprint. The name is printed on
    // failure, since the loop gives no other hint of which case broke.
    struct Case {
        const char* name;
        const char* trigger;
        K kind;
        bool selected;
        std::optional<QUuid> buttonField;
    };
    const QUuid press = project.task(4);
    for (const Case& c : {
             // An unknown kind falls back to recordCreated. Whether the trigger counts as selected
             // then depends on the table: this case names one and is selected, the next names none
             // and is not.
             Case { "snake case is unknown", R"({"kind":"record_updated","tableKey":"tasks"})", K::recordCreated, true,
                 std::nullopt },
             Case { "case counts", R"({"kind":"RecordUpdated"})", K::recordCreated, false, std::nullopt },
             Case { "webhook without table", R"({"kind":"webhookReceived"})", K::webhookReceived, true, std::nullopt },
             Case { "button of another table", R"({"kind":"buttonClick","tableKey":"people","buttonFieldKey":"press"})",
                 K::buttonClick, false, std::nullopt },
             Case { "button", R"({"kind":"buttonClick","tableKey":"tasks","buttonFieldKey":"press"})", K::buttonClick,
                 true, press },
             Case { "conditions without one that resolves", R"({"kind":"recordMatchesConditions","tableKey":"tasks",
                 "conditions":[{"fieldKey":"nope"}]})",
                 K::recordMatchesConditions, false, std::nullopt },
         }) {
        const QByteArray json = QByteArray(R"({"trigger":)") + c.trigger + "}";
        const AutomationTrigger trigger = project.maps.automation(draft(json.constData()), 0).trigger;
        EXPECT_EQ(trigger.kind, c.kind) << c.name;
        EXPECT_EQ(trigger.isSelected, c.selected) << c.name;
        // Compares optionals, so the cases with nullopt also prove that no field was set. The key
        // "press" resolves only within the trigger's own table, which is why the case on people
        // ends without a field and unselected.
        EXPECT_EQ(trigger.fieldID, c.buttonField) << c.name;
    }

    const AutomationTrigger watched = project.maps.trigger(draft(R"({"trigger":{"kind":"recordUpdated",
        "tableKey":"tasks","watchedFieldKeys":["status","gone","status","done"],
        "conditions":[{"fieldKey":"status","operation":"EQUALS","value":"Open"},{"fieldKey":"gone"},
                      {"fieldKey":"done","operation":"isNotEmpty"},{"fieldKey":"name","operation":"="}]}})")
                                                               .trigger);
    // Of status, gone, status, done, the unresolved key and the repeat are dropped and the
    // first-seen order is kept, leaving columns 2 and 3.
    EXPECT_EQ(watched.watchedFieldIDs, QList<QUuid>({ project.task(2), project.task(3) }));
    // Four conditions go in and the one on "gone" is dropped, so the later ones move up: index 1
    // is done and index 2 is name.
    ASSERT_EQ(watched.conditions.size(), 3);
    EXPECT_EQ(watched.conditions.at(0).fieldID, project.task(2));
    EXPECT_EQ(watched.conditions.at(0).operation, ViewFilterOperation::equals);
    EXPECT_EQ(watched.conditions.at(0).value, "Open");
    EXPECT_EQ(watched.conditions.at(1).operation, ViewFilterOperation::isNotEmpty);
    // Both "EQUALS" and "=" end as equals, unlike trigger kinds, where a change of case makes the
    // kind unknown.
    EXPECT_EQ(watched.conditions.at(2).operation, ViewFilterOperation::equals);
    EXPECT_NE(watched.conditions.at(0).id, watched.conditions.at(1).id);

    // Without a table neither conditions nor watched fields can resolve, whatever their keys.
    const AutomationTrigger loose = project.maps.trigger(draft(R"({"trigger":{"kind":"recordUpdated",
        "watchedFieldKeys":["status"],"conditions":[{"fieldKey":"status"}]}})")
                                                             .trigger);
    EXPECT_FALSE(loose.watchedFieldIDs);
    EXPECT_TRUE(loose.conditions.isEmpty());
    const AutomationTrigger unresolved = project.maps.trigger(
        draft(R"({"trigger":{"kind":"recordUpdated","tableKey":"tasks","watchedFieldKeys":["gone"]}})").trigger);
    // When no watched key resolves, the optional is left unset and does not hold an empty list.
    EXPECT_FALSE(unresolved.watchedFieldIDs);
}

TEST(ZadProposalConversion, rewritesFieldAndStepTokens)
{
    const Project project;
    // Step numbers in tokens count from 1 and may point forwards: the first step refers to step 2.
    // Numbers 0 and 3 lie outside the two steps, and the twenty-digit one does not fit in 64 bits;
    // all three must survive as plain text.
    const Automation converted
        = project.maps.automation(draft(R"({"trigger":{"kind":"recordCreated","tableKey":"tasks"},
        "actions":[
          {"kind":"useAI","aiModelID":"gpt","valueTemplate":"{{action:2}} {{action:0}} {{action:3}} {{action:1:json:abc}} {{action:99999999999999999999}}"},
          {"kind":"showNotification","valueTemplate":"{{field:name}} {{field:Status}} {{field:café}} {{field:gone}} {{trigger:webhook:payload}}"}]})"),
            0);
    ASSERT_EQ(converted.actions.size(), 2);
    const QString first = UuidText::format(converted.actions.at(0).id);
    const QString second = UuidText::format(converted.actions.at(1).id);
    // A bare step token gains ":response", while one that already has a suffix, here ":json:abc",
    // keeps it and only has its number replaced by the step's ID.
    EXPECT_EQ(converted.actions.at(0).valueTemplate,
        "{{action:" + second + ":response}} {{action:0}} {{action:3}} {{action:" + first
            + ":json:abc}} {{action:99999999999999999999}}");
    // The model named in the blueprint, "gpt", is not taken over.
    EXPECT_EQ(converted.actions.at(0).aiModelID, "local-gemma");
    // Keys are exact; a key in any script resolves like the digest made it.
    EXPECT_EQ(converted.actions.at(1).valueTemplate,
        fieldToken(project.task(1)) + " {{field:Status}} " + fieldToken(project.task(5))
            + " {{field:gone}} {{trigger:webhook:payload}}");
    // With steps present, the single action member equals the first of them, in contrast to the
    // blank one used when there are none.
    EXPECT_EQ(converted.action, converted.actions.first());
    EXPECT_TRUE(converted.actions.at(1).isSelected);

    // Without a table there is nothing to look keys up in, and with an empty step list each number
    // is out of range, so both texts come back unchanged.
    EXPECT_EQ(project.maps.rewritingFieldTokens("{{field:name}}", std::nullopt), "{{field:name}}");
    EXPECT_EQ(ZadDigestMaps::rewritingActionTokens("{{action:1}}", {}), "{{action:1}}");
}

TEST(ZadProposalConversion, stepsOfEveryKind)
{
    const Project project;
    const Automation converted
        = project.maps.automation(draft(R"({"trigger":{"kind":"recordCreated","tableKey":"tasks"},
        "actions":[
          {"kind":"updateField","targetTableKey":"tasks","targetFieldKey":"status","valueTemplate":"Done {{field:name}}"},
          {"kind":"createRecord","targetTableKey":"people","valueTemplate":"unused","createRecordMappings":[
              {"targetFieldKey":"name","valueTemplate":"{{field:name}}"},{"targetFieldKey":"status"}]},
          {"kind":"httpRequest","httpMethod":"Post","httpUrlTemplate":"https://x.test/{{field:name}}",
              "valueTemplate":"unused","httpBodyTemplate":"{\"a\":\"{{action:1}}\"}",
              "httpHeaders":[{"name":"Accept","valueTemplate":"json"}],"httpQueryParameters":[{"name":"q"}]},
          {"kind":"httpRequest","httpMethod":"PUT"},
          {"kind":"httpRequest"},
          {"kind":"app","valueTemplate":"v"},
          {"kind":"sendFax","valueTemplate":"hello"},
          {"kind":"updateField","targetTableKey":"nope","targetFieldKey":"status"}]})"),
            0);
    const QList<AutomationAction>& steps = converted.actions;
    ASSERT_EQ(steps.size(), 8);
    for (const AutomationAction& step : steps)
        EXPECT_TRUE(step.isSelected);

    EXPECT_EQ(steps.at(0).targetTableID, project.tasks.id());
    EXPECT_EQ(steps.at(0).targetFieldID, project.task(2));
    EXPECT_EQ(steps.at(0).valueTemplate, "Done " + fieldToken(project.task(1)));

    EXPECT_EQ(steps.at(1).targetTableID, project.people.id());
    EXPECT_TRUE(steps.at(1).valueTemplate.isEmpty());
    // The second mapping names "status", which people does not have, so it is dropped although
    // tasks has such a key.
    ASSERT_EQ(steps.at(1).createRecordMappings.size(), 1);
    EXPECT_EQ(steps.at(1).createRecordMappings.first().targetFieldID, project.people.fieldIDs().first());
    // Field tokens always name the trigger's table, also in a mapping into another table.
    EXPECT_EQ(steps.at(1).createRecordMappings.first().valueTemplate, fieldToken(project.task(1)));

    EXPECT_EQ(steps.at(2).httpMethod, AutomationHTTPMethod::post);
    // For a request the URL template is stored in valueTemplate, and the blueprint's own
    // valueTemplate, "unused", is ignored.
    EXPECT_EQ(steps.at(2).valueTemplate, "https://x.test/" + fieldToken(project.task(1)));
    // The backslashes in the raw string above belong to the JSON and vanish on decoding; those
    // here belong to the C++ literal. Both sides therefore hold plain quotes.
    EXPECT_EQ(steps.at(2).httpBodyTemplate, "{\"a\":\"{{action:" + UuidText::format(steps.at(0).id) + ":response}}\"}");
    ASSERT_EQ(steps.at(2).httpHeaders.size(), 1);
    EXPECT_EQ(steps.at(2).httpHeaders.first().name, "Accept");
    EXPECT_EQ(steps.at(2).httpHeaders.first().valueTemplate, "json");
    ASSERT_EQ(steps.at(2).httpQueryParameters.size(), 1);
    EXPECT_EQ(steps.at(2).httpQueryParameters.first().name, "q");
    EXPECT_FALSE(steps.at(2).httpQueryParameters.first().id.isNull());
    // "Post" is recognised whatever its case, but PUT ends as get, the same result as giving no
    // method.
    EXPECT_EQ(steps.at(3).httpMethod, AutomationHTTPMethod::get);
    EXPECT_EQ(steps.at(4).httpMethod, AutomationHTTPMethod::get);
    EXPECT_TRUE(steps.at(4).valueTemplate.isEmpty());

    EXPECT_EQ(steps.at(5).kind, AutomationActionKind::app);
    EXPECT_EQ(steps.at(5).valueTemplate, "v");
    EXPECT_TRUE(
        steps.at(5).appID.isEmpty() && steps.at(5).appActionID.isEmpty() && steps.at(5).appConnectionID.isEmpty());
    // An unknown step kind becomes a notification and keeps its text, so "hello" is not lost.
    EXPECT_EQ(steps.at(6).kind, AutomationActionKind::showNotification);
    EXPECT_EQ(steps.at(6).valueTemplate, "hello");
    // The field key "status" is valid in tasks, but with an unknown target table neither ID is
    // set. The step still counts as selected, as the loop above checks.
    EXPECT_FALSE(steps.at(7).targetTableID);
    EXPECT_FALSE(steps.at(7).targetFieldID);
}

TEST(ZadProposalConversion, schedulesOnlyScheduledTriggers)
{
    const Project project;
    using F = AutomationScheduleFrequency;
    struct Case {
        const char* schedule;
        F frequency;
        qint64 interval;
        QString zone;
        AutomationScheduleMissedRunPolicy policy;
    };
    const QString system = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // Taken before any conversion, so it is a lower bound for each startsAt in the loop.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    for (const Case& c :
        {
            // Intervals below 1 are raised to 1, and a missing one also gives 1. Frequency names
            // must match exactly: "HOURLY" ends as daily, whereas "hourly" in the last case is
            // kept.
            Case { R"({"frequency":"Daily","interval":0})", F::daily, 1, system,
                AutomationScheduleMissedRunPolicy::runOnce },
            Case { R"({"frequency":"HOURLY","interval":-3,"timeZoneIdentifier":"Mars/Olympus"})", F::daily, 1, system,
                AutomationScheduleMissedRunPolicy::runOnce },
            Case { R"({"frequency":"weekly","interval":3,"timeZoneIdentifier":"Europe/Oslo","missedRunPolicy":"skip"})",
                F::weekly, 3, "Europe/Oslo", AutomationScheduleMissedRunPolicy::skip },
            Case { R"({"frequency":"hourly","missedRunPolicy":"Skip"})", F::hourly, 1, system,
                AutomationScheduleMissedRunPolicy::runOnce },
        }) {
        const QByteArray json
            = QByteArray(R"({"trigger":{"kind":"scheduledTime","tableKey":"tasks"},"schedule":)") + c.schedule + "}";
        const Automation converted = project.maps.automation(draft(json.constData()), 0);
        ASSERT_TRUE(converted.schedule) << c.schedule;
        const AutomationSchedule& schedule = *converted.schedule;
        EXPECT_EQ(schedule.automationID(), converted.id);
        EXPECT_EQ(schedule.frequency(), c.frequency) << c.schedule;
        EXPECT_EQ(schedule.interval(), c.interval) << c.schedule;
        EXPECT_EQ(schedule.timeZoneIdentifier(), c.zone) << c.schedule;
        EXPECT_EQ(schedule.missedRunPolicy(), c.policy) << c.schedule;
        EXPECT_FALSE(schedule.lastRunAt());
        EXPECT_GE(schedule.startsAt(), before);
        EXPECT_GT(schedule.nextRunAt(), schedule.startsAt());
    }
    // A schedule needs both halves: a scheduledTime trigger and a schedule object. Each of these
    // two blueprints has only one of them.
    EXPECT_FALSE(project.maps.automation(draft(R"({"trigger":{"kind":"recordCreated"},"schedule":{}})"), 0).schedule);
    EXPECT_FALSE(project.maps.automation(draft(R"({"trigger":{"kind":"scheduledTime"}})"), 0).schedule);
}

TEST(ZadProposalConversion, everyConversionMakesFreshIdentifiers)
{
    const Project project;
    // The keys used here must all resolve, because the checks below call first() on the converted
    // lists and dereference the schedule. The empty schedule object is enough to get one.
    const ZavovozCloudZadAutomationBlueprint blueprint = draft(R"({"trigger":{"kind":"scheduledTime","tableKey":"tasks",
        "conditions":[{"fieldKey":"status"}]},"schedule":{},
        "actions":[{"kind":"createRecord","targetTableKey":"people","createRecordMappings":[{"targetFieldKey":"name"}]},
                   {"kind":"httpRequest","httpHeaders":[{"name":"h"}],"httpQueryParameters":[{"name":"q"}]}]})");
    const Automation a = project.maps.automation(blueprint, 0);
    const Automation b = project.maps.automation(blueprint, 0);
    // Converting one blueprint twice must not share an ID at any level, from the automation down
    // to single conditions, mappings, headers and query parameters; otherwise two automations made
    // from the same proposal could not be told apart by ID.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.actions.at(0).id, b.actions.at(0).id);
    EXPECT_NE(a.actions.at(1).id, b.actions.at(1).id);
    EXPECT_NE(a.trigger.conditions.first().id, b.trigger.conditions.first().id);
    EXPECT_NE(a.actions.at(0).createRecordMappings.first().id, b.actions.at(0).createRecordMappings.first().id);
    EXPECT_NE(a.actions.at(1).httpHeaders.first().id, b.actions.at(1).httpHeaders.first().id);
    EXPECT_NE(a.actions.at(1).httpQueryParameters.first().id, b.actions.at(1).httpQueryParameters.first().id);
    EXPECT_NE(a.schedule->id(), b.schedule->id());
    EXPECT_TRUE(a.trigger.isSelected);
}
