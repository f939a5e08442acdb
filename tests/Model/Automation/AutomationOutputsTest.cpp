// Step outputs, test outputs, the run context and the output picker entries.
#include "AutomationJsonTestSupport.h"

#include "Model/Automation/AutomationActionOutputOption.h"
#include "Model/Automation/AutomationActionTestOutput.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationTriggerOutputOption.h"

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// Holds every required key and leaves out the optional rendered input. The tests below remove or
// replace one key at a time, so this text has to stay valid as a whole.
const char* const testOutputJson = R"({"actionID":"AAAAAAAA-0000-4000-8000-000000000000","key":"response",
    "value":"{\"ok\":true}","message":"Sent","tableID":"BBBBBBBB-0000-4000-8000-000000000000",
    "recordID":"CCCCCCCC-0000-4000-8000-000000000000","actionSignature":"sig-1","createdAt":700000000.25})";

TEST(AutomationOutputsJson, TestOutputWithoutRenderedInputRoundTrips)
{
    const QJsonObject stored = parseObject(testOutputJson);
    const AutomationActionTestOutput output = AutomationActionTestOutput::fromJson(stored);
    EXPECT_EQ(output.actionID, idOf('A'));
    EXPECT_EQ(output.renderedInput, std::nullopt);
    // The stored number counts seconds from the start of 2001 in UTC, which is 978307200 seconds
    // after 1970. So 700000000.25 becomes 978307200000 + 700000000250 = 1678307200250
    // milliseconds, and the quarter second must survive.
    EXPECT_EQ(output.createdAt, utc(978307200000LL + 700000000250LL));
    // Equality with the stored object also shows that the absent rendered input is not written
    // back, not even as null.
    EXPECT_EQ(output.toJson(), stored);

    AutomationActionTestOutput withInput = output;
    withInput.renderedInput = QStringLiteral("GET https://example.test/");
    EXPECT_EQ(AutomationActionTestOutput::fromJson(withInput.toJson()), withInput);
}

TEST(AutomationOutputsJson, MissingRequiredKeysAndOtherKeysFail)
{
    for (const char* key :
        { "actionID", "key", "value", "message", "tableID", "recordID", "actionSignature", "createdAt" }) {
        // Parsed afresh on each pass, so exactly one key is missing at a time; with a shared
        // object the removals would add up and hide which key was at fault.
        QJsonObject object = parseObject(testOutputJson);
        object.remove(QLatin1String(key));
        EXPECT_THROW(AutomationActionTestOutput::fromJson(object), ModelDecodingError) << key;
    }
    QJsonObject otherKey = parseObject(testOutputJson);
    // Replaces the value of "key" with a text that names no known output, so the failure comes
    // from the value and not from a missing entry.
    otherKey.insert(QStringLiteral("key"), QStringLiteral("body"));
    EXPECT_THROW(AutomationActionTestOutput::fromJson(otherKey), ModelDecodingError);

    const AutomationStepOutput output { idOf('A'), AutomationStepOutputKey::response, QStringLiteral("42") };
    EXPECT_EQ(output.toJson(),
        parseObject(R"({"actionID":"AAAAAAAA-0000-4000-8000-000000000000","key":"response","value":"42"})"));
    EXPECT_EQ(AutomationStepOutput::fromJson(output.toJson()), output);
    // In turn: no value, a key in the wrong case, and no action id.
    for (const char* json : { R"({"actionID":"AAAAAAAA-0000-4000-8000-000000000000","key":"response"})",
             R"({"actionID":"AAAAAAAA-0000-4000-8000-000000000000","key":"Response","value":""})",
             R"({"key":"response","value":""})" })
        EXPECT_THROW(AutomationStepOutput::fromJson(parseObject(json)), ModelDecodingError) << json;
}

TEST(AutomationRunContextOutputs, LaterValuesReplaceEarlierOnes)
{
    AutomationRunContext context;
    EXPECT_EQ(context.output(idOf('A')), std::nullopt);
    EXPECT_EQ(context.triggerOutput(AutomationTriggerOutputSource::webhookPayload), std::nullopt);
    context.setOutput(QStringLiteral("first"), idOf('A'));
    context.setOutput(QStringLiteral("second"), idOf('A'));
    // Takes a whole step output but must end up in the same place as setOutput, since output()
    // reads it back below.
    context.record({ idOf('B'), AutomationStepOutputKey::response, QStringLiteral("b") });
    context.setTriggerOutput(QStringLiteral("{}"), AutomationTriggerOutputSource::webhookPayload);
    EXPECT_EQ(context.output(idOf('A')), QStringLiteral("second"));
    EXPECT_EQ(context.output(idOf('B')), QStringLiteral("b"));
    EXPECT_EQ(context.output(idOf('C')), std::nullopt);
    // Two entries, for A and B: the second value for A replaced the first, and asking for the
    // unknown C added nothing.
    EXPECT_EQ(context.outputs.size(), 2);
    EXPECT_EQ(context.triggerOutput(AutomationTriggerOutputSource::webhookPayload), QStringLiteral("{}"));
}

TEST(AutomationOutputOptions, TitlesAndIdentities)
{
    const std::pair<AutomationActionKind, const char*> titles[] = {
        { AutomationActionKind::updateField, "Updated value" },
        { AutomationActionKind::createRecord, "Created record" },
        { AutomationActionKind::app, "App result" },
        { AutomationActionKind::httpRequest, "HTTP response" },
        { AutomationActionKind::browseWeb, "Browse web result" },
        { AutomationActionKind::useAI, "AI result" },
        { AutomationActionKind::showNotification, "Notification message" },
    };
    for (const auto& [kind, text] : titles) {
        // Only the kind is set, so the title must not depend on the action's id or index.
        AutomationActionOutputOption option;
        option.actionKind = kind;
        EXPECT_EQ(option.outputTitle(), QLatin1String(text));
    }
    AutomationActionOutputOption option;
    option.actionID = uuid("abcdef00-0000-4000-8000-000000000000");
    // Shown as it stands: index 2 gives "Action 2", with nothing added for a count from zero.
    option.actionIndex = 2;
    option.actionKind = AutomationActionKind::httpRequest;
    EXPECT_EQ(option.displayTitle(), QStringLiteral("Action 2: HTTP response"));
    // The id was given in lower case and comes out in upper case, followed by a colon and the raw
    // text of the output key.
    EXPECT_EQ(option.id(), QStringLiteral("ABCDEF00-0000-4000-8000-000000000000:response"));
    EXPECT_EQ(AutomationTriggerOutputOption().id(), QStringLiteral("webhookPayload"));
    EXPECT_EQ(title(AutomationStepOutputKey::response), QStringLiteral("Response"));
    EXPECT_EQ(title(AutomationTriggerOutputSource::webhookPayload), QStringLiteral("Webhook payload"));
}

} // namespace
