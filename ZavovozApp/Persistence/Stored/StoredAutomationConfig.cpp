/*
 * Converts an automation's optional settings to a JSON object and back. toJson writes a key for a
 * member that is set, and fromJson reads the same keys into a fresh value, returned only when
 * every key has been read without an error. The key names are spelled out separately in the two
 * methods and must stay equal: since unknown keys are ignored, a name changed on one side alone
 * would read back as absent with no error.
 */
#include "Persistence/Stored/StoredAutomationConfig.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

// Tests presence, not length: an empty list that is set still gets its key, so it stays distinct
// from one that was never stored.
template <class T> void insertList(QJsonObject& object, const char* key, const std::optional<QList<T>>& items)
{
    if (items)
        object.insert(QLatin1String(key), AutomationJson::fromList(*items));
}

// A stored false is written too; only an absent value leaves the key out.
void insertBool(QJsonObject& object, const char* key, const std::optional<bool>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

} // namespace

QJsonObject StoredAutomationConfig::toJson() const
{
    QJsonObject object;
    insertBool(object, "triggerSelected", triggerSelected);
    // Only the presence of the member is looked at; the text written is the one source name that
    // fromJson accepts.
    if (triggerSource)
        object.insert(QStringLiteral("triggerSource"), AutomationTrigger::sourceRawValue());
    if (triggerWatchedFieldIDs)
        object.insert(
            QStringLiteral("triggerWatchedFieldIDs"), WorkbookJsonFields::fromUuidList(*triggerWatchedFieldIDs));
    insertList(object, "conditions", conditions);
    insertBool(object, "actionSelected", actionSelected);
    AutomationJson::insert(object, "actionTargetRecordLinkFieldID", actionTargetRecordLinkFieldID);
    insertList(object, "createRecordMappings", createRecordMappings);
    AutomationJson::insert(object, "actionAIModelID", actionAIModelID);
    insertList(object, "actions", actions);
    insertList(object, "testOutputs", testOutputs);
    return object;
}

StoredAutomationConfig StoredAutomationConfig::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("configuration"));
    StoredAutomationConfig config;
    config.triggerSelected = F::optionalBool(object, "triggerSelected");
    if (const std::optional<QString> source = F::optionalString(object, "triggerSource")) {
        // Any other source name is an error instead of being dropped, so it cannot pass for a
        // configuration without a source.
        if (*source != AutomationTrigger::sourceRawValue())
            F::fail(QStringLiteral("triggerSource: unknown value \"%1\"").arg(*source));
        config.triggerSource = AutomationTriggerSource::createdByAutomation;
    }
    config.triggerWatchedFieldIDs = F::optionalUuidList(object, "triggerWatchedFieldIDs");
    config.conditions = AutomationJson::optionalList<AutomationConditionRule>(object, "conditions");
    config.actionSelected = F::optionalBool(object, "actionSelected");
    config.actionTargetRecordLinkFieldID = F::optionalUuid(object, "actionTargetRecordLinkFieldID");
    config.createRecordMappings
        = AutomationJson::optionalList<AutomationCreateRecordFieldMapping>(object, "createRecordMappings");
    config.actionAIModelID = F::optionalString(object, "actionAIModelID");
    config.actions = AutomationJson::optionalList<AutomationAction>(object, "actions");
    config.testOutputs = AutomationJson::optionalList<AutomationActionTestOutput>(object, "testOutputs");
    return config;
}

} // namespace zavovoz
