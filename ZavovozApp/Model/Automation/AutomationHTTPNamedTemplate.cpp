/*
 * Converts the shared form of headers and query parameters to and from JSON.
 */
#include "Model/Automation/AutomationHTTPNamedTemplate.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

QJsonObject AutomationHTTPNamedTemplate::toJson() const
{
    return { { QStringLiteral("id"), WorkbookJsonFields::fromUuid(id) }, { QStringLiteral("name"), name },
        { QStringLiteral("valueTemplate"), valueTemplate } };
}

AutomationHTTPNamedTemplate AutomationHTTPNamedTemplate::fromJson(const QJsonValue& json, const QString& what)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, what);
    // Filled by position: name and valueTemplate are both strings, so swapping them here or in the
    // struct would still compile and exchange their contents.
    return { AutomationJson::requiredUuid(object, "id"), AutomationJson::requiredString(object, "name"),
        AutomationJson::requiredString(object, "valueTemplate") };
}

} // namespace zavovoz
