/*
 * Writes the calendar settings of a view to a JSON object and reads them back, leniently, so that
 * settings with keys left out still load.
 */
#include "Model/CalendarViewConfiguration.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

QJsonObject CalendarViewConfiguration::toJson() const
{
    QJsonObject json;
    // An unset field leaves no key at all, rather than a null, and fromJson reads the absence back
    // as unset.
    if (startDateFieldID)
        json.insert(QStringLiteral("startDateFieldID"), WorkbookJsonFields::fromUuid(*startDateFieldID));
    if (endDateFieldID)
        json.insert(QStringLiteral("endDateFieldID"), WorkbookJsonFields::fromUuid(*endDateFieldID));
    json.insert(QStringLiteral("visibleFieldIDs"), WorkbookJsonFields::fromUuidList(visibleFieldIDs));
    if (colorFieldID)
        json.insert(QStringLiteral("colorFieldID"), WorkbookJsonFields::fromUuid(*colorFieldID));
    return json;
}

CalendarViewConfiguration CalendarViewConfiguration::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("calendar"));
    CalendarViewConfiguration configuration;
    configuration.startDateFieldID = F::optionalUuid(object, "startDateFieldID");
    configuration.endDateFieldID = F::optionalUuid(object, "endDateFieldID");
    // A missing list and an empty one give the same result, so settings read without this key are
    // written back with an empty list.
    configuration.visibleFieldIDs = F::optionalUuidList(object, "visibleFieldIDs").value_or(QList<QUuid>());
    configuration.colorFieldID = F::optionalUuid(object, "colorFieldID");
    return configuration;
}

} // namespace zavovoz
