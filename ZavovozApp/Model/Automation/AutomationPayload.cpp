/*
 * Writes and reads the list of automations with its version, which is passed through without being
 * compared to anything.
 */
#include "Model/Automation/AutomationPayload.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

QJsonObject AutomationPayload::toJson() const
{
    return { { QStringLiteral("version"), version },
        { QStringLiteral("automations"), AutomationJson::fromList(automations) } };
}

AutomationPayload AutomationPayload::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("automation payload"));
    const qint64 version = AutomationJson::requiredInteger(object, "version");
    // Must come before optionalList, which answers a missing key with none, because the next line
    // dereferences that result.
    WorkbookJsonFields::required(object, "automations");
    return { version, *AutomationJson::optionalList<Automation>(object, "automations") };
}

} // namespace zavovoz
