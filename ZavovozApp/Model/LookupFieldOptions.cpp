/*
 * Saves and loads the two identifiers of a lookup field, each independent of the other. With
 * neither set the JSON is an empty object, which reads back as equal options.
 */
#include "Model/LookupFieldOptions.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

LookupFieldOptions::LookupFieldOptions(std::optional<QUuid> linkedFieldID, std::optional<QUuid> targetFieldID)
    : linkedFieldID(linkedFieldID)
    , targetFieldID(targetFieldID)
{
}

QJsonObject LookupFieldOptions::toJson() const
{
    QJsonObject object;
    if (linkedFieldID)
        object.insert(QStringLiteral("linkedFieldID"), WorkbookJsonFields::fromUuid(*linkedFieldID));
    if (targetFieldID)
        object.insert(QStringLiteral("targetFieldID"), WorkbookJsonFields::fromUuid(*targetFieldID));
    return object;
}

LookupFieldOptions LookupFieldOptions::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("lookup"));
    // A half-configured lookup is accepted: no check here ties one identifier to the other or to
    // an existing field.
    return LookupFieldOptions(WorkbookJsonFields::optionalUuid(object, "linkedFieldID"),
        WorkbookJsonFields::optionalUuid(object, "targetFieldID"));
}

} // namespace zavovoz
