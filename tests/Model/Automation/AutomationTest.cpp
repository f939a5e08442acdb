// Automations: golden JSON of every trigger and step kind, the defaults and the legacy single
// step, the derived views and normalisation, the payload, and the schedule validation.
#include "AutomationJsonTestSupport.h"

#include "Model/Automation/AutomationPayload.h"
#include "Model/Automation/AutomationScheduleGrid.h"
#include "Model/Automation/AutomationStepOutputReference.h"
#include "Model/Automation/AutomationValidation.h"
#include "Support/TimeStamps.h"

#include <QJsonArray>
#include <QSet>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// The fixed id lets a test output be matched to its step. Being selected and having a visible
// template each make the step count as a real one.
AutomationAction stepOf(AutomationActionKind kind, char digit)
{
    AutomationAction step = AutomationAction::make();
    step.id = idOf(digit);
    step.kind = kind;
    step.valueTemplate = QStringLiteral("x");
    step.isSelected = true;
    return step;
}

// Equal arguments give equal outputs, so a test can rebuild the expected value instead of keeping
// the original. The actionID is what ties an output to a step.
AutomationActionTestOutput testOutputOf(const QUuid& actionID)
{
    return { actionID, AutomationStepOutputKey::response, QStringLiteral("out"), std::nullopt, QStringLiteral("ok"),
        idOf('1'), idOf('2'), QStringLiteral("sig"), utc(1700000000000) };
}

TEST(AutomationJson, GoldenAutomationsOfEveryKindDecodeAndEncodeUnchanged)
{
    const QJsonObject golden = fixtureObject("automations-every-kind.json");
    const AutomationPayload payload = AutomationPayload::fromJson(golden);
    EXPECT_EQ(payload.version, 1);
    // The output must equal the whole fixture, so members that hold a default value have to be
    // spelled out in the fixture if the writer emits them. QJsonObject comparison ignores the
    // order of keys.
    EXPECT_EQ(payload.toJson(), golden) << compact(payload.toJson()).toStdString();

    // The sets collect each kind once, so comparing their sizes with the full kind lists proves
    // the fixture covers them all. A new trigger or step kind fails here until the fixture has an
    // example.
    QSet<AutomationTriggerKind> triggerKinds;
    QSet<AutomationActionKind> stepKinds;
    for (const Automation& automation : payload.automations) {
        triggerKinds.insert(automation.trigger.kind);
        for (const AutomationAction& step : automation.actions)
            stepKinds.insert(step.kind);
        EXPECT_EQ(Automation::fromJson(automation.toJson()), automation) << automation.name.toStdString();
        // Normalising twice must give the same result as once; otherwise a saved automation could
        // change again each time it is normalised.
        EXPECT_EQ(automation.normalized().normalized(), automation.normalized()) << automation.name.toStdString();
    }
    EXPECT_EQ(triggerKinds.size(), allAutomationTriggerKinds().size());
    EXPECT_EQ(stepKinds.size(), allAutomationActionKinds().size());
    // The index depends on the order of the fixture: entry 6 must be the one with a schedule, and
    // entry 0 must have none.
    const Automation& scheduled = payload.automations[6];
    ASSERT_TRUE(scheduled.schedule);
    EXPECT_EQ(scheduled.schedule->interval(), 2);
    EXPECT_FALSE(payload.automations[0].toJson().contains(QStringLiteral("schedule")));
}

TEST(AutomationJson, LegacyFormsReadAsTheirCurrentForm)
{
    const AutomationPayload payload = AutomationPayload::fromJson(fixtureObject("automations-legacy.json"));
    ASSERT_EQ(payload.automations.size(), 2);

    const Automation& single = payload.automations[0];
    EXPECT_EQ(single.id, uuid("A0704001-0000-4000-8000-00000000000A"));
    EXPECT_EQ(single.trigger.fieldID, uuid("F1E1D003-0003-4003-8000-000000000003"));
    EXPECT_TRUE(single.trigger.isSelected);
    // The old form carries no flag of its own to rely on, so the step counts as selected because
    // it is configured.
    EXPECT_TRUE(single.action.isSelected) << "configured by its target field";
    // Without a step list in the JSON, the single step becomes the only entry of the list, and
    // both places hold equal copies.
    EXPECT_EQ(single.actions, QList<AutomationAction> { single.action });
    EXPECT_FALSE(single.isEnabled);
    EXPECT_EQ(single.order, 3);
    const QJsonObject written = single.toJson();
    EXPECT_EQ(written.value(QStringLiteral("id")), QJsonValue(QStringLiteral("A0704001-0000-4000-8000-00000000000A")));
    // The field is still written under the older key as well, so a reader that knows only
    // buttonFieldID finds it.
    EXPECT_EQ(written.value(QStringLiteral("trigger")).toObject().value(QStringLiteral("buttonFieldID")),
        QJsonValue(QStringLiteral("F1E1D003-0003-4003-8000-000000000003")));
    EXPECT_EQ(Automation::fromJson(written), single);

    const Automation& placeholder = payload.automations[1];
    EXPECT_TRUE(placeholder.actions.isEmpty()) << "an unselected step with a blank template is no step";
    EXPECT_TRUE(placeholder.resolvedActions().isEmpty());
    // With no steps at all, primaryAction still has something to return: the stored single step,
    // even though it does not count as a step.
    EXPECT_EQ(placeholder.primaryAction(), placeholder.action);
}

TEST(AutomationJson, EmptyObjectIsANewDisabledAutomation)
{
    // Missing times are filled from the clock during the read, so the test can only bracket them
    // between two readings of the same clock.
    const QDateTime before = TimeStamps::now();
    const Automation automation = Automation::fromJson(QJsonObject());
    const QDateTime after = TimeStamps::now();
    EXPECT_FALSE(automation.id.isNull());
    EXPECT_EQ(automation.name, QStringLiteral("New automation"));
    EXPECT_FALSE(automation.isEnabled);
    EXPECT_EQ(automation.trigger, AutomationTrigger());
    EXPECT_FALSE(automation.action.id.isNull());
    EXPECT_FALSE(automation.action.isSelected);
    EXPECT_TRUE(automation.actions.isEmpty());
    EXPECT_EQ(automation.schedule, std::nullopt);
    EXPECT_TRUE(automation.testOutputs.isEmpty());
    EXPECT_EQ(automation.order, 0);
    for (const QDateTime& time : { automation.createdAt, automation.updatedAt })
        EXPECT_TRUE(time >= before && time <= after);
    // A missing id is generated on every read. Reading the same id-less JSON twice therefore gives
    // two different automations.
    EXPECT_NE(Automation::fromJson(QJsonObject()).id, automation.id);
}

TEST(AutomationJson, LegacyStepRuleAndPresentStepLists)
{
    struct Case {
        const char* label;
        const char* json;
        int actions;
        int resolved;
    };
    // The first number is the size of the stored list, the second that of resolvedActions. Spaces
    // alone count as blank, so the first row gives 0 and 0. An explicit [] stays empty in storage,
    // but resolving falls back to the configured single step, giving 0 and 1. A null list is
    // treated as missing, so the single step is copied in, giving 1 and 1. A filled list replaces
    // the single step, giving 2 and 2.
    const Case cases[] = {
        { "blank unselected step", R"({"action":{"isSelected":false,"valueTemplate":"   "}})", 0, 0 },
        { "visible unselected step", R"({"action":{"isSelected":false,"valueTemplate":" a "}})", 1, 1 },
        { "selected empty step", R"({"action":{"isSelected":true}})", 1, 1 },
        { "empty list beside a configured step", R"({"action":{"valueTemplate":"a"},"actions":[]})", 0, 1 },
        { "null list", R"({"action":{"valueTemplate":"a"},"actions":null})", 1, 1 },
        { "list wins", R"({"action":{"valueTemplate":"a"},"actions":[{"kind":"useAI"},{}]})", 2, 2 },
    };
    for (const Case& c : cases) {
        const Automation automation = Automation::fromJson(parseObject(c.json));
        EXPECT_EQ(automation.actions.size(), c.actions) << c.label;
        EXPECT_EQ(automation.resolvedActions().size(), c.resolved) << c.label;
        // Normalising keeps the single step in line with the list: it becomes the first listed
        // step, or its own normalised form when the list is empty.
        EXPECT_EQ(automation.normalized().action,
            automation.actions.isEmpty() ? automation.action.normalized() : automation.actions.first())
            << c.label;
    }
}

TEST(AutomationJson, AnyBadPartFailsTheWholeAutomation)
{
    // Errors in nested steps, triggers, schedules and test outputs reach the caller, so no
    // half-read automation results. Texts are matched exactly, which is why "post" fails as a
    // method, 1.5 is not accepted as an order, and the last id is one digit short.
    const char* cases[] = {
        R"({"actions":[{"kind":"sendEmail"}]})",
        R"({"actions":{}})",
        R"({"trigger":{"kind":"recordDeleted"}})",
        R"({"action":{"httpMethod":"post"}})",
        R"({"schedule":{"frequency":"weekly"}})",
        R"({"testOutputs":[{"actionID":"AAAAAAAA-0000-4000-8000-000000000000"}]})",
        R"({"name":1})",
        R"({"isEnabled":"true"})",
        R"({"order":1.5})",
        R"({"updatedAt":"now"})",
        R"({"id":"AAAAAAAA-0000-4000-8000-00000000000"})",
    };
    for (const char* json : cases)
        EXPECT_THROW(Automation::fromJson(parseObject(json)), ModelDecodingError) << json;
    // The counterpart to the failures: null for the trigger or schedule counts as missing, and an
    // empty step object is filled with defaults.
    EXPECT_NO_THROW(Automation::fromJson(parseObject(R"({"actions":[{}],"trigger":null,"schedule":null})")));
    // Unlike an automation, the payload has no defaults: both version and list are required, and a
    // null version does not count as one.
    for (const char* json : { R"({"version":1})", R"({"automations":[]})", R"({"version":null,"automations":[]})" })
        EXPECT_THROW(AutomationPayload::fromJson(parseObject(json)), ModelDecodingError) << json;
}

TEST(AutomationNormalising, TargetsTestOutputsAndTheLegacyStep)
{
    // Both steps get a target field, but only the updateField step may keep it. For an httpRequest
    // step normalising clears the target field and the target table.
    AutomationAction http = stepOf(AutomationActionKind::httpRequest, 'A');
    http.targetFieldID = idOf('F');
    http.targetTableID = idOf('T');
    AutomationAction update = stepOf(AutomationActionKind::updateField, 'B');
    update.targetFieldID = idOf('F');
    // The outputs belong to A, C and B, and no step has the id C. Normalising must drop that one
    // and leave A and B in their order.
    const Automation automation = Automation::make(idOf('9'), QStringLiteral("Steps"), true, AutomationTrigger(),
        AutomationAction::make(), QList<AutomationAction> { http, update }, std::nullopt,
        { testOutputOf(idOf('A')), testOutputOf(idOf('C')), testOutputOf(idOf('B')) }, utc(1), utc(2), 4);

    const Automation normalized = automation.normalized();
    EXPECT_EQ(normalized.actions[0].targetFieldID, std::nullopt);
    EXPECT_EQ(normalized.actions[0].targetTableID, std::nullopt);
    EXPECT_EQ(normalized.actions[1].targetFieldID, idOf('F'));
    // The automation was made with a separate blank single step; normalising replaces it with the
    // first step in its normalised form, not the raw one.
    EXPECT_EQ(normalized.action, normalized.actions[0]);
    EXPECT_EQ(normalized.testOutputs,
        (QList<AutomationActionTestOutput> { testOutputOf(idOf('A')), testOutputOf(idOf('B')) }));
    EXPECT_EQ(normalized.normalized(), normalized);
    // Normalising must leave these members alone; in particular it does not move updatedAt
    // forward.
    EXPECT_EQ(std::tie(normalized.id, normalized.name, normalized.createdAt, normalized.updatedAt, normalized.order),
        std::tie(automation.id, automation.name, automation.createdAt, automation.updatedAt, automation.order));

    // The blank single step does not resolve to a step, so once the list is cleared there is no
    // step id left for any output to match.
    Automation empty = automation;
    empty.actions.clear();
    EXPECT_TRUE(empty.normalized().testOutputs.isEmpty()) << "no resolved steps keep no test outputs";
}

TEST(AutomationConstruction, MadeAutomationsSurviveTheirJsonForm)
{
    const AutomationAction legacy = stepOf(AutomationActionKind::showNotification, 'L');
    // The step list is std::nullopt, which differs from an empty list: it asks for the list to be
    // built from the single step. The times end in 123 and 456 milliseconds so that a loss of
    // precision in the JSON form would break the round trip.
    const Automation made = Automation::make(idOf('9'), QStringLiteral("Made"), true,
        AutomationTrigger::make(
            AutomationTriggerKind::webhookReceived, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}),
        legacy, std::nullopt,
        AutomationSchedule(idOf('5'), idOf('9'), AutomationScheduleFrequency::hourly, 0, QStringLiteral("Europe/Oslo"),
            utc(1700000000000), utc(1700003600000), std::nullopt, AutomationScheduleMissedRunPolicy::skip, utc(1),
            utc(2)),
        { testOutputOf(idOf('L')) }, utc(1700000000123), utc(1700000000456), 2);
    EXPECT_EQ(made.actions, QList<AutomationAction> { legacy });
    EXPECT_EQ(Automation::fromJson(made.toJson()), made);
}

TEST(AutomationOutputReferences, AnAbsentPathDiffersFromAnEmptyOne)
{
    const AutomationStepOutputReference whole { idOf('A'), AutomationStepOutputKey::response, "response",
        std::nullopt };
    AutomationStepOutputReference emptyPath = whole;
    // A path that is present but empty is a different reference from no path, so equality has to
    // look at presence as well as content.
    emptyPath.jsonPath = AutomationJSONPath();
    EXPECT_NE(whole, emptyPath);
    // Hashing does not in general promise different values for unequal objects. This check makes
    // sure the presence of the path takes part in the hash.
    EXPECT_NE(qHash(whole), qHash(emptyPath));
    AutomationStepOutputReference unknownKey = whole;
    unknownKey.key.reset();
    EXPECT_NE(whole, unknownKey);
    // Equal references must hash alike, or lookups in a QSet or QHash would miss them.
    EXPECT_EQ(qHash(whole), qHash(AutomationStepOutputReference(whole)));
}

TEST(AutomationScheduleValidation, SchedulesThatNeverFallDueSayWhy)
{
    // Only the frequency, interval, start and next run vary between cases; the rest is fixed so
    // that it cannot influence the message.
    const auto schedule
        = [](AutomationScheduleFrequency frequency, qint64 interval, const QDateTime& start, const QDateTime& next) {
              return AutomationSchedule(idOf('5'), idOf('9'), frequency, interval, QStringLiteral("UTC"), start, next,
                  std::nullopt, AutomationScheduleMissedRunPolicy::runOnce, utc(0), utc(0));
          };
    const QDateTime start = utc(1700000000000);
    const QDateTime farFuture(QDate(20000, 1, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        const char* label;
        AutomationSchedule schedule;
        const char* message;
    };
    // Each failing row breaks one thing and expects its own message. The largest qint64 counted in
    // weeks no longer fits in 64 bits when turned into days, so it has to be reported as too long.
    // In the third row both times lie in the year 20000, and the start is what gets named. In the
    // last row the start is fine and only the next run is the neverDue value.
    const Case cases[] = {
        { "daily", schedule(AutomationScheduleFrequency::daily, 1, start, start), "Ready" },
        { "longest interval",
            schedule(AutomationScheduleFrequency::weekly, std::numeric_limits<qint64>::max(), start, start),
            "The schedule never runs: its interval is too long." },
        { "start past the supported years", schedule(AutomationScheduleFrequency::hourly, 1, farFuture, farFuture),
            "The schedule never runs: its start date is outside the years 1 to 9999." },
        { "next run at the end of the range",
            schedule(AutomationScheduleFrequency::daily, 1, start, AutomationScheduleGrid::neverDue()),
            "The schedule never runs: it has no run time left before the year 10000." },
    };
    for (const Case& c : cases) {
        const AutomationValidation validation = AutomationValidation::ofSchedule(c.schedule);
        EXPECT_EQ(validation.message, QLatin1String(c.message)) << c.label;
        // The flag must be true exactly when the whole validation equals ready(), so a runnable
        // result with a complaint, or a blocked one that says "Ready", fails.
        EXPECT_EQ(validation.isRunnable, validation == AutomationValidation::ready()) << c.label;
    }
}

} // namespace
