/*
 * Converts a saved step test output to and from a JSON object. Both directions spell the same key
 * names, so a renamed key must change in both. Reading fills a local value key by key and returns
 * it only after the last one was accepted, so a caller never gets a half-read output.
 */
#include "Model/Automation/AutomationActionTestOutput.h"

namespace zavovoz {

using F = WorkbookJsonFields;

QJsonObject AutomationActionTestOutput::toJson() const
{
    QJsonObject json { { QStringLiteral("actionID"), F::fromUuid(actionID) }, { QStringLiteral("key"), rawValue(key) },
        { QStringLiteral("value"), value }, { QStringLiteral("message"), message },
        { QStringLiteral("tableID"), F::fromUuid(tableID) }, { QStringLiteral("recordID"), F::fromUuid(recordID) },
        { QStringLiteral("actionSignature"), actionSignature },
        { QStringLiteral("createdAt"), F::fromDate(createdAt) } };
    // Added after the list because an initializer list would always write the key, even with no
    // rendered input.
    AutomationJson::insert(json, "renderedInput", renderedInput);
    return json;
}

AutomationActionTestOutput AutomationActionTestOutput::fromJson(const QJsonValue& json)
{
    const QJsonObject object = F::toObject(json, QStringLiteral("test output"));
    AutomationActionTestOutput output;
    output.actionID = AutomationJson::requiredUuid(object, "actionID");
    // The parser is handed over as a function, so the accepted texts stay defined beside the key's
    // enumeration.
    output.key = AutomationJson::requiredEnum(object, "key", automationStepOutputKeyFromRawValue);
    output.value = AutomationJson::requiredString(object, "value");
    output.renderedInput = F::optionalString(object, "renderedInput");
    output.message = AutomationJson::requiredString(object, "message");
    output.tableID = AutomationJson::requiredUuid(object, "tableID");
    output.recordID = AutomationJson::requiredUuid(object, "recordID");
    output.actionSignature = AutomationJson::requiredString(object, "actionSignature");
    output.createdAt = AutomationJson::requiredDate(object, "createdAt");
    return output;
}

} // namespace zavovoz
