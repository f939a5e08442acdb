// Triggers: the kind table, the configured rule, watched-field cleaning, and the JSON form with
// its defaults, the older "buttonFieldID" key and its strictness.
#include "AutomationJsonTestSupport.h"

#include "Model/Automation/AutomationTrigger.h"

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

using TriggerK = AutomationTriggerKind;

TEST(AutomationTriggerKinds, TextsAvailabilityAndRawTextLookup)
{
    struct Case {
        TriggerK kind;
        const char* raw;
        const char* title;
        const char* shortTitle;
        const char* symbol;
        bool available;
    };
    // The rows follow the order of allAutomationTriggerKinds, because the loop below pairs them by
    // index. A new kind needs a row at the matching position.
    const Case cases[] = {
        { TriggerK::recordMatchesConditions, "recordMatchesConditions", "When an edited record matches conditions",
            "Record matches conditions", "line.3.horizontal.decrease.circle", true },
        { TriggerK::formSubmitted, "formSubmitted", "When a form is submitted", "Form submitted", "doc.text", false },
        { TriggerK::recordCreated, "recordCreated", "When record created", "Record created",
            "tablecells.badge.ellipsis", true },
        { TriggerK::recordUpdated, "recordUpdated", "When record updated", "Record updated",
            "rectangle.and.pencil.and.ellipsis", true },
        { TriggerK::fieldChanged, "fieldChanged", "Field changes (removed)", "Field changes (removed)", "pencil.line",
            false },
        { TriggerK::recordEntersView, "recordEntersView", "When record enters view", "Record enters view",
            "rectangle.stack.badge.plus", false },
        { TriggerK::scheduledTime, "scheduledTime", "At scheduled time", "Scheduled time", "clock", true },
        { TriggerK::webhookReceived, "webhookReceived", "When webhook received", "Webhook received", "link.badge.plus",
            true },
        { TriggerK::emailReceived, "emailReceived", "When email received", "Email received", "envelope.badge", false },
        { TriggerK::buttonClick, "buttonClick", "When a button is clicked", "Button clicked", "cursorarrow.click",
            true },
    };
    // The loop indexes the table by the length of the kind list, so a mismatch must stop the test
    // before it reads past the end.
    ASSERT_EQ(allAutomationTriggerKinds().size(), std::size(cases));
    for (qsizetype i = 0; i < allAutomationTriggerKinds().size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allAutomationTriggerKinds()[i], c.kind) << c.raw;
        EXPECT_EQ(rawValue(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(automationTriggerKindFromRawValue(QString::fromLatin1(c.raw)), c.kind);
        // Lookup is case sensitive. Each raw text contains lower case letters, so its upper case
        // form is a different text and must not be found.
        EXPECT_EQ(automationTriggerKindFromRawValue(QString::fromLatin1(c.raw).toUpper()), std::nullopt);
        EXPECT_EQ(title(c.kind), QLatin1String(c.title));
        EXPECT_EQ(shortTitle(c.kind), QLatin1String(c.shortTitle));
        EXPECT_EQ(systemImage(c.kind), QLatin1String(c.symbol));
        EXPECT_EQ(isAvailable(c.kind), c.available) << c.raw;
    }
    // This list has its own order, with the button first, and is not simply the kinds for which
    // isAvailable is true: webhookReceived is available in the table above but is not listed here.
    EXPECT_EQ(availableAutomationTriggerKinds(),
        (QList<TriggerK> { TriggerK::buttonClick, TriggerK::recordCreated, TriggerK::recordUpdated,
            TriggerK::recordMatchesConditions, TriggerK::scheduledTime }));
}

TEST(AutomationTriggerRules, ConfiguredByKindTableFieldAndConditions)
{
    // The rule has no field and no value, yet it counts: the configured check asks whether there
    // are conditions, not whether each one is filled in.
    const QList<AutomationConditionRule> oneCondition { { idOf('C'), std::nullopt, ViewFilterOperation::isEmpty, {} } };
    struct Case {
        TriggerK kind;
        bool table;
        bool field;
        bool conditions;
        bool configured;
    };
    // A webhook needs nothing. Record created and updated need a table, a schedule and a condition
    // match need a table plus conditions, and a button needs a table plus a field. The last two
    // rows have everything and are still not configured, since those kinds are not available.
    const Case cases[] = {
        { TriggerK::webhookReceived, false, false, false, true },
        { TriggerK::recordCreated, false, false, false, false },
        { TriggerK::recordCreated, true, false, false, true },
        { TriggerK::recordUpdated, true, false, false, true },
        { TriggerK::scheduledTime, true, false, false, false },
        { TriggerK::scheduledTime, true, false, true, true },
        { TriggerK::recordMatchesConditions, true, false, true, true },
        { TriggerK::recordMatchesConditions, false, false, true, false },
        { TriggerK::buttonClick, true, false, false, false },
        { TriggerK::buttonClick, true, true, false, true },
        { TriggerK::emailReceived, true, true, true, false },
        { TriggerK::formSubmitted, true, true, true, false },
    };
    for (const Case& c : cases) {
        // Wrapping the id in std::optional gives both branches of the conditional a common type
        // with std::nullopt.
        EXPECT_EQ(AutomationTrigger::isConfigured(c.kind, c.table ? std::optional(idOf('A')) : std::nullopt,
                      c.field ? std::optional(idOf('B')) : std::nullopt,
                      c.conditions ? oneCondition : QList<AutomationConditionRule>()),
            c.configured)
            << rawValue(c.kind).toStdString() << " table " << c.table << " field " << c.field;
    }
}

// An empty list becomes std::nullopt, so code that reads the watched fields has one form of "none"
// to handle. For a filled list, a, b, a, c, b becomes a, b, c: the first occurrence decides the
// place.
TEST(AutomationTriggerRules, WatchedFieldsKeepFirstOccurrencesAndNeverStayEmpty)
{
    const QUuid a = idOf('A'), b = idOf('B'), c = idOf('C');
    EXPECT_EQ(AutomationTrigger::normalizedWatchedFieldIDs(std::nullopt), std::nullopt);
    EXPECT_EQ(AutomationTrigger::normalizedWatchedFieldIDs(QList<QUuid>()), std::nullopt);
    EXPECT_EQ(AutomationTrigger::normalizedWatchedFieldIDs(QList<QUuid> { a, b, a, c, b }), (QList<QUuid> { a, b, c }));

    // Here the field comes before the legacy button field, and the field is empty, so b is used.
    // The repeated c is cleaned by the same rule as above. No selected flag is passed, so it is
    // derived: a button with a table and a field is configured.
    const AutomationTrigger made
        = AutomationTrigger::make(TriggerK::buttonClick, a, std::nullopt, b, QList<QUuid> { c, c }, {});
    EXPECT_EQ(made.fieldID, b) << "the legacy button field when no field is given";
    EXPECT_EQ(made.watchedFieldIDs, QList<QUuid> { c });
    EXPECT_TRUE(made.isSelected);
    // When both are given, the field c wins over the button field b.
    EXPECT_EQ(AutomationTrigger::make(TriggerK::buttonClick, a, c, b, std::nullopt, {}).fieldID, c);
    // An explicit false overrides the derived value, even though this trigger is fully configured.
    EXPECT_FALSE(AutomationTrigger::make(TriggerK::buttonClick, a, c, b, std::nullopt, {}, false).isSelected);
}

TEST(AutomationTriggerJson, MissingKeysTakeTheirDefaults)
{
    struct Case {
        const char* json;
        TriggerK kind;
        bool isSelected;
    };
    // A missing isSelected is derived from the configured rule. Thus {} becomes a button without
    // table or field and is not selected, while a bare webhook is. Null counts as missing for both
    // keys in the fourth row. A table is enough for recordCreated but not for emailReceived. In
    // the last row the stored false beats the derived true, and the unknown key is ignored.
    const Case cases[] = {
        { "{}", TriggerK::buttonClick, false },
        { R"({"kind":"webhookReceived"})", TriggerK::webhookReceived, true },
        { R"({"kind":"recordCreated"})", TriggerK::recordCreated, false },
        { R"({"kind":"recordCreated","tableID":null,"isSelected":null})", TriggerK::recordCreated, false },
        { R"({"kind":"recordCreated","tableID":"aaaaaaaa-0000-4000-8000-000000000000"})", TriggerK::recordCreated,
            true },
        { R"({"kind":"emailReceived","tableID":"AAAAAAAA-0000-4000-8000-000000000000"})", TriggerK::emailReceived,
            false },
        { R"({"kind":"webhookReceived","isSelected":false,"somethingElse":1})", TriggerK::webhookReceived, false },
    };
    for (const Case& c : cases) {
        const AutomationTrigger trigger = AutomationTrigger::fromJson(parseObject(c.json));
        EXPECT_EQ(trigger.kind, c.kind) << c.json;
        EXPECT_EQ(trigger.isSelected, c.isSelected) << c.json;
        EXPECT_EQ(trigger.watchedFieldIDs, std::nullopt) << c.json;
        EXPECT_TRUE(trigger.conditions.isEmpty()) << c.json;
    }
}

TEST(AutomationTriggerJson, LegacyButtonFieldIsReadAndWrittenBesideTheField)
{
    // There is no fieldID, so the older key supplies it, and together with the table that makes
    // the button trigger selected. The empty watched list is read as none.
    const AutomationTrigger trigger
        = AutomationTrigger::fromJson(parseObject(R"({"tableID":"AAAAAAAA-0000-4000-8000-000000000000",
            "buttonFieldID":"BBBBBBBB-0000-4000-8000-000000000000","watchedFieldIDs":[]})"));
    EXPECT_EQ(trigger.fieldID, idOf('B'));
    EXPECT_TRUE(trigger.isSelected);
    EXPECT_EQ(trigger.watchedFieldIDs, std::nullopt);
    // The field is written under both keys with the same value. The kind and source that were
    // missing from the input appear with their defaults, empty conditions are written as [], but
    // watched fields are left out when there are none.
    EXPECT_EQ(trigger.toJson(), parseObject(R"({"kind":"buttonClick","tableID":"AAAAAAAA-0000-4000-8000-000000000000",
            "fieldID":"BBBBBBBB-0000-4000-8000-000000000000","buttonFieldID":"BBBBBBBB-0000-4000-8000-000000000000",
            "source":"createdByAutomation","conditions":[],"isSelected":true})"));
    EXPECT_EQ(AutomationTrigger::fromJson(trigger.toJson()), trigger);

    // With both keys present the newer fieldID wins. The third watched id repeats the first in
    // lower case and is dropped after parsing, leaving A and B.
    const AutomationTrigger both = AutomationTrigger::fromJson(parseObject(
        R"({"fieldID":"CCCCCCCC-0000-4000-8000-000000000000","buttonFieldID":"BBBBBBBB-0000-4000-8000-000000000000",
            "watchedFieldIDs":["AAAAAAAA-0000-4000-8000-000000000000","BBBBBBBB-0000-4000-8000-000000000000",
            "aaaaaaaa-0000-4000-8000-000000000000"]})"));
    EXPECT_EQ(both.fieldID, idOf('C'));
    EXPECT_EQ(both.watchedFieldIDs, (QList<QUuid> { idOf('A'), idOf('B') }));
}

TEST(AutomationTriggerJson, WrongTypesUnknownTextsAndIncompleteConditionsFail)
{
    // Ids are stricter than in QUuid, which also accepts braces; here only the plain hyphenated
    // form passes. Kinds are matched with their exact case. Of the condition rows, the first three
    // lack the id, the operation and the value in turn, and the last has an unknown operation. One
    // bad condition fails the whole trigger.
    const char* cases[] = {
        R"({"kind":"ButtonClick"})",
        R"({"kind":"sometimes"})",
        R"({"kind":7})",
        R"({"source":"createdByUser"})",
        R"({"tableID":"{AAAAAAAA-0000-4000-8000-000000000000}"})",
        R"({"tableID":"AAAAAAAA00004000800000000000000A"})",
        R"({"watchedFieldIDs":"AAAAAAAA-0000-4000-8000-000000000000"})",
        R"({"isSelected":"yes"})",
        R"({"conditions":[{"operation":"equals","value":""}]})",
        R"({"conditions":[{"id":"AAAAAAAA-0000-4000-8000-000000000000","value":""}]})",
        R"({"conditions":[{"id":"AAAAAAAA-0000-4000-8000-000000000000","operation":"equals"}]})",
        R"({"conditions":[{"id":"AAAAAAAA-0000-4000-8000-000000000000","operation":"between","value":""}]})",
    };
    for (const char* json : cases)
        EXPECT_THROW(AutomationTrigger::fromJson(parseObject(json)), ModelDecodingError) << json;
}

TEST(AutomationTriggerJson, ConditionsRoundTripAndLeaveOutAnAbsentField)
{
    const AutomationConditionRule withField { idOf('A'), idOf('B'), ViewFilterOperation::greaterThanOrEqual, "5" };
    const AutomationConditionRule withoutField { idOf('C'), std::nullopt, ViewFilterOperation::isNotEmpty, "" };
    // The absent field is omitted, but the empty value is written, because the reader fails on a
    // condition that has no value.
    EXPECT_EQ(withoutField.toJson(),
        parseObject(R"({"id":"CCCCCCCC-0000-4000-8000-000000000000","operation":"isNotEmpty","value":""})"));
    // A schedule trigger with a table and conditions is configured, so it is selected without a
    // flag being passed. The two rules cover a present and an absent field in one round trip.
    const AutomationTrigger trigger = AutomationTrigger::make(
        TriggerK::scheduledTime, idOf('D'), std::nullopt, std::nullopt, std::nullopt, { withField, withoutField });
    EXPECT_TRUE(trigger.isSelected);
    EXPECT_EQ(AutomationTrigger::fromJson(trigger.toJson()), trigger);
}

} // namespace
