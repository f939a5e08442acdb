/*
 * Stores a gallery view's settings as a JSON object and rebuilds them from one. Both directions
 * repeat the key names as separate literals, so a key renamed in only one of them would read back
 * as missing and fall to its default without an error.
 */
#include "Model/GalleryViewConfiguration.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

QJsonObject GalleryViewConfiguration::toJson() const
{
    QJsonObject json;
    // An unset cover leaves its key out, and reading a missing key gives an unset cover again.
    if (coverFieldID)
        json.insert(QStringLiteral("coverFieldID"), WorkbookJsonFields::fromUuid(*coverFieldID));
    json.insert(QStringLiteral("visibleFieldIDs"), WorkbookJsonFields::fromUuidList(visibleFieldIDs));
    json.insert(QStringLiteral("showsFieldNames"), showsFieldNames);
    return json;
}

GalleryViewConfiguration GalleryViewConfiguration::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("gallery"));
    GalleryViewConfiguration configuration;
    configuration.coverFieldID = F::optionalUuid(object, "coverFieldID");
    configuration.visibleFieldIDs = F::optionalUuidList(object, "visibleFieldIDs").value_or(QList<QUuid>());
    configuration.showsFieldNames = F::optionalBool(object, "showsFieldNames").value_or(true);
    return configuration;
}

} // namespace zavovoz
