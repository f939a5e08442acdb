/*
 * Writes one step's output as a JSON object and reads it back, checking each key on the way in.
 */
#include "Model/Automation/AutomationStepOutput.h"

namespace zavovoz {

QJsonObject AutomationStepOutput::toJson() const
{
    return { { QStringLiteral("actionID"), WorkbookJsonFields::fromUuid(actionID) },
        { QStringLiteral("key"), rawValue(key) }, { QStringLiteral("value"), value } };
}

AutomationStepOutput AutomationStepOutput::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("step output"));
    // The initialisers follow the member order of the struct and are evaluated left to right.
    return { AutomationJson::requiredUuid(object, "actionID"),
        AutomationJson::requiredEnum(object, "key", automationStepOutputKeyFromRawValue),
        AutomationJson::requiredString(object, "value") };
}

} // namespace zavovoz
