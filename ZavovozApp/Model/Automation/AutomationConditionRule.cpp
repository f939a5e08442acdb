/*
 * Converts a trigger condition to and from JSON, storing the comparison by its raw text.
 */
#include "Model/Automation/AutomationConditionRule.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

QJsonObject AutomationConditionRule::toJson() const
{
    QJsonObject json { { QStringLiteral("id"), WorkbookJsonFields::fromUuid(id) },
        { QStringLiteral("operation"), rawValue(operation) }, { QStringLiteral("value"), value } };
    // A condition whose field is not chosen yet is still saved, just without this key.
    AutomationJson::insert(json, "fieldID", fieldID);
    return json;
}

AutomationConditionRule AutomationConditionRule::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("condition"));
    AutomationConditionRule rule;
    rule.id = AutomationJson::requiredUuid(object, "id");
    rule.fieldID = F::optionalUuid(object, "fieldID");
    const QString operation = AutomationJson::requiredString(object, "operation");
    // An unknown comparison is an error and does not fall back to equals, which would change when
    // the automation runs. The failing call must not return, since the optional is dereferenced
    // right after it.
    const std::optional<ViewFilterOperation> known = viewFilterOperationFromRawValue(operation);
    if (!known)
        F::fail(QStringLiteral("operation: unknown value \"%1\"").arg(operation));
    rule.operation = *known;
    rule.value = AutomationJson::requiredString(object, "value");
    return rule;
}

} // namespace zavovoz
