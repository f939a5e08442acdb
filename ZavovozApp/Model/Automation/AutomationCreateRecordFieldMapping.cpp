/*
 * Converts one field value of a create-record step to and from JSON; a mapping without a chosen
 * field survives the round trip.
 */
#include "Model/Automation/AutomationCreateRecordFieldMapping.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

QJsonObject AutomationCreateRecordFieldMapping::toJson() const
{
    QJsonObject json { { QStringLiteral("id"), WorkbookJsonFields::fromUuid(id) },
        { QStringLiteral("valueTemplate"), valueTemplate } };
    AutomationJson::insert(json, "targetFieldID", targetFieldID);
    return json;
}

AutomationCreateRecordFieldMapping AutomationCreateRecordFieldMapping::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("mapping"));
    // The braces fill the members by position, so their order here must follow the declaration:
    // id, targetFieldID, valueTemplate.
    return { AutomationJson::requiredUuid(object, "id"), WorkbookJsonFields::optionalUuid(object, "targetFieldID"),
        AutomationJson::requiredString(object, "valueTemplate") };
}

} // namespace zavovoz
