// Steps: the kind table and kind lists, the configured rule, and the JSON form with its
// defaults, omissions and strictness.
#include "AutomationJsonTestSupport.h"

#include "Model/Automation/AutomationAction.h"

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

using K = AutomationActionKind;

// Walks one table against every function that describes a kind, so a new kind needs a row here as
// well as its texts and predicates.
TEST(AutomationActionKinds, TextsListsAndPredicates)
{
    struct Case {
        K kind;
        const char* raw;
        const char* title;
        const char* subtitle;
        const char* symbol;
        bool webhook;
        bool outside;
        bool output;
    };
    // The rows follow the order of allAutomationActionKinds(), because the loop pairs them by
    // index. browseWeb keeps its texts and its place in the list although all three of its flags
    // are false.
    const Case cases[] = {
        { K::updateField, "updateField", "Update field", "Write a value into a field", "pencil", true, false, false },
        { K::createRecord, "createRecord", "Create record", "Add a record to a table", "plus.rectangle.on.rectangle",
            true, false, false },
        { K::app, "app", "App", "Run a connected app", "square.grid.2x2", false, true, true },
        { K::httpRequest, "httpRequest", "HTTP request", "Input in, HTTP response out", "arrow.left.arrow.right", false,
            true, true },
        { K::browseWeb, "browseWeb", "Browse web", "No longer available", "globe", false, false, false },
        { K::useAI, "useAI", "Use AI", "Input in, AI result out", "sparkles", true, true, true },
        { K::showNotification, "showNotification", "Show notification", "Input in, notification out", "bell", true,
            true, false },
    };
    // An assertion and not an expectation: with more kinds than rows, the loop would read past the
    // end of the array.
    ASSERT_EQ(allAutomationActionKinds().size(), std::size(cases));
    for (qsizetype i = 0; i < allAutomationActionKinds().size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allAutomationActionKinds()[i], c.kind) << c.raw;
        EXPECT_EQ(rawValue(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(automationActionKindFromRawValue(QString::fromLatin1(c.raw)), c.kind);
        // Stored texts are matched by exact case, so "APP" must not be taken for "app".
        EXPECT_EQ(automationActionKindFromRawValue(QString::fromLatin1(c.raw).toUpper()), std::nullopt);
        EXPECT_EQ(title(c.kind), QLatin1String(c.title));
        EXPECT_EQ(subtitle(c.kind), QLatin1String(c.subtitle));
        EXPECT_EQ(systemImage(c.kind), QLatin1String(c.symbol));
        EXPECT_EQ(isAllowedWithWebhookTrigger(c.kind), c.webhook) << c.raw;
        EXPECT_EQ(runsOutsideWorkbook(c.kind), c.outside) << c.raw;
        EXPECT_EQ(producesStepOutput(c.kind), c.output) << c.raw;
        // The same column is checked against both the predicate and the list, so the two cannot
        // drift apart.
        EXPECT_EQ(webhookCompatibleAutomationActionKinds().contains(c.kind), c.webhook) << c.raw;
    }
    // The full list in its own order, with browseWeb left out.
    EXPECT_EQ(availableAutomationActionKinds(),
        (QList<K> { K::updateField, K::createRecord, K::app, K::httpRequest, K::useAI, K::showNotification }));
    // The order counts here too and is not that of the full list: createRecord comes before
    // updateField, and showNotification before useAI.
    EXPECT_EQ(webhookCompatibleAutomationActionKinds(),
        (QList<K> { K::createRecord, K::updateField, K::showNotification, K::useAI }));
    EXPECT_EQ(automationHTTPMethodFromRawValue(u"POST"), AutomationHTTPMethod::post);
    EXPECT_EQ(automationHTTPMethodFromRawValue(u"post"), std::nullopt);
    EXPECT_EQ(automationAIModelFromRawValue(u"local-gemma"), AutomationAIModel::localGemma);
    // An unknown model id is replaced by the local model instead of being refused.
    EXPECT_EQ(AutomationAction::resolvedAIModelID(QStringLiteral("gpt-x")), QStringLiteral("local-gemma"));
}

// Decides which settings make a step count as configured, and that a decoded step without a stored
// "isSelected" takes its value from the same rule.
TEST(AutomationActionRules, ConfiguredOnlyByTheSettingsThatCount)
{
    struct Case {
        const char* label;
        const char* json; // a step without "isSelected": the decoder applies the rule
        bool configured;
    };
    // Text counts only if something other than white space is in it, so " \n\t " does not and "
    // x\n" does. A record mapping counts by being there, even with an empty template, while a
    // query parameter needs a visible name or value. Headers, body, method, connection, model and
    // a table without a field do not count. An app input counts by its value alone, so "x" under
    // an empty key is enough.
    const Case cases[] = {
        { "nothing", "{}", false },
        { "blank template", R"({"valueTemplate":" \n\t "})", false },
        { "visible template", R"({"valueTemplate":" x\n"})", true },
        { "target field", R"({"targetFieldID":"AAAAAAAA-0000-4000-8000-000000000000"})", true },
        { "target table only", R"({"targetTableID":"AAAAAAAA-0000-4000-8000-000000000000"})", false },
        { "empty mapping", R"({"createRecordMappings":[{"id":"AAAAAAAA-0000-4000-8000-000000000000",
            "valueTemplate":""}]})",
            true },
        { "header only", R"({"httpHeaders":[{"id":"AAAAAAAA-0000-4000-8000-000000000000","name":"Accept",
            "valueTemplate":"text/plain"}]})",
            false },
        { "query parameter with a name", R"({"httpQueryParameters":[{"id":"AAAAAAAA-0000-4000-8000-000000000000",
            "name":"q","valueTemplate":""}]})",
            true },
        { "blank query parameter", R"({"httpQueryParameters":[{"id":"AAAAAAAA-0000-4000-8000-000000000000",
            "name":" ","valueTemplate":"\n"}]})",
            false },
        { "body, method, connection, model", R"({"httpBodyTemplate":"{}","httpMethod":"POST",
            "appConnectionID":"c1","aiModelID":"local-gemma","kind":"httpRequest"})",
            false },
        { "app", R"({"appID":" slack "})", true },
        { "app action", R"({"appActionID":"post"})", true },
        { "blank input values", R"({"appInputValues":{"a":"","b":"  "}})", false },
        { "an input value", R"({"appInputValues":{"":"x"}})", true },
    };
    for (const Case& c : cases) {
        const AutomationAction step = AutomationAction::fromJson(parseObject(c.json));
        EXPECT_EQ(step.hasConfiguration(), c.configured) << c.label;
        // The JSON leaves "isSelected" out, so this value comes from the decoder. Stored as true
        // or false in a row, it would no longer test the rule.
        EXPECT_EQ(step.isSelected, c.configured) << c.label;
    }
}

TEST(AutomationActionJson, EmptyObjectIsAFreshUnselectedUpdateStep)
{
    const AutomationAction first = AutomationAction::fromJson(QJsonObject());
    // Decoded twice because a missing id is made up on each decoding; two steps read from the same
    // empty object must not share one.
    const AutomationAction second = AutomationAction::fromJson(QJsonObject());
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    AutomationAction expected;
    // The id is random, so it is copied over before the comparison; everything else must equal a
    // default-constructed step.
    expected.id = first.id;
    EXPECT_EQ(first, expected);
    EXPECT_EQ(first.kind, K::updateField);
    EXPECT_EQ(first.aiModelID, QStringLiteral("local-gemma"));
    EXPECT_EQ(first.httpMethod, AutomationHTTPMethod::get);

    const QJsonObject encoded = first.toJson();
    // Unset optional ids are left out of the JSON, not written as null.
    EXPECT_FALSE(encoded.contains(QStringLiteral("targetTableID")));
    EXPECT_FALSE(encoded.contains(QStringLiteral("targetRecordLinkFieldID")));
    EXPECT_FALSE(encoded.contains(QStringLiteral("targetFieldID")));
    // A missing key would give an undefined value, which differs from an empty string, so this
    // also proves that the template is written when empty.
    EXPECT_EQ(encoded.value(QStringLiteral("valueTemplate")), QJsonValue(QString()));
    // Counts the keys written for a default step, so a setting that is newly written, or no longer
    // written, shows up here.
    EXPECT_EQ(encoded.size(), 14);
    EXPECT_EQ(AutomationAction::fromJson(encoded), first);
    // Reading is lenient about the model alone: an unknown one falls back to the local model,
    // while an unknown kind or method throws.
    EXPECT_EQ(AutomationAction::fromJson(parseObject(R"({"aiModelID":"cloud-model"})")).aiModelID,
        QStringLiteral("local-gemma"));
    // No longer offered among the available kinds, but stored steps of this kind must still load.
    EXPECT_EQ(AutomationAction::fromJson(parseObject(R"({"kind":"browseWeb"})")).kind, K::browseWeb);
}

TEST(AutomationActionJson, WrongTypesUnknownTextsAndIncompleteParts)
{
    // Each row holds a single fault, so a throw can be traced to it. A step may lack its own id
    // and gets a new one, but its mappings, headers and query parameters may not lack theirs, nor
    // their template. Numbers do not stand in for other types: 1 is not accepted as true, nor 5 as
    // text.
    const char* cases[] = {
        R"({"kind":"sendEmail"})",
        R"({"kind":"UpdateField"})",
        R"({"httpMethod":"get"})",
        R"({"httpMethod":"PUT"})",
        R"({"id":"not-a-uuid"})",
        R"({"targetFieldID":12})",
        R"({"valueTemplate":5})",
        R"({"isSelected":1})",
        R"({"appInputValues":{"a":1}})",
        R"({"appInputValues":["a"]})",
        R"({"createRecordMappings":[{"valueTemplate":""}]})",
        R"({"createRecordMappings":[{"id":"AAAAAAAA-0000-4000-8000-000000000000"}]})",
        R"({"httpHeaders":[{"id":"AAAAAAAA-0000-4000-8000-000000000000","name":"A"}]})",
        R"({"httpQueryParameters":[{"name":"q","valueTemplate":""}]})",
        R"({"httpQueryParameters":[{"id":"AAAAAAAA-0000-4000-8000-000000000000","valueTemplate":""}]})",
    };
    for (const char* json : cases)
        EXPECT_THROW(AutomationAction::fromJson(parseObject(json)), ModelDecodingError) << json;
}

TEST(AutomationActionRules, NormalisingClearsTargetsOfStepsThatWriteNoTable)
{
    for (const K kind : allAutomationActionKinds()) {
        AutomationAction step = AutomationAction::make();
        step.kind = kind;
        // All three targets are set for every kind, including those that never use them, so that
        // there is something to clear.
        step.targetTableID = idOf('A');
        step.targetRecordLinkFieldID = idOf('B');
        step.targetFieldID = idOf('C');
        const AutomationAction normalized = step.normalized();
        // Only these two kinds write to a table and may keep their targets.
        const bool keeps = kind == K::updateField || kind == K::createRecord;
        EXPECT_EQ(normalized.targetTableID.has_value(), keeps) << rawValue(kind).toStdString();
        EXPECT_EQ(normalized.targetRecordLinkFieldID.has_value(), keeps) << rawValue(kind).toStdString();
        EXPECT_EQ(normalized.targetFieldID.has_value(), keeps) << rawValue(kind).toStdString();
        // Normalising a second time must change nothing, so a caller may apply it to a step that
        // is already normalised.
        EXPECT_EQ(normalized.normalized(), normalized);
    }
}

} // namespace
