#include "Persistence/Stored/StoredViewOptions.h"

#include "Model/WorkbookJsonFields.h"
#include "Persistence/Stored/StoredViewRules.h"

namespace zavovoz {

QJsonObject StoredViewOptions::toJson() const
{
    return QJsonObject { { "kanban", kanban.toJson() }, { "gallery", gallery.toJson() },
        { "calendar", calendar.toJson() } };
}

StoredViewOptions StoredViewOptions::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("view options"));
    StoredViewOptions options;
    if (WorkbookJsonFields::isPresent(object, "kanban"))
        options.kanban = KanbanViewConfiguration::fromJson(object.value("kanban"));
    if (WorkbookJsonFields::isPresent(object, "gallery"))
        options.gallery = GalleryViewConfiguration::fromJson(object.value("gallery"));
    if (WorkbookJsonFields::isPresent(object, "calendar"))
        options.calendar = CalendarViewConfiguration::fromJson(object.value("calendar"));
    return options;
}

StoredViewOptions StoredViewOptions::viewOptions(const std::optional<QString>& json)
{
    if (!json || json->isEmpty())
        return {};
    try {
        const QJsonValue value = StoredViewRules::parseJSONText(*json);
        const QJsonObject object = value.toObject();
        // Every key of these options is optional, so only an object that names one of them
        // is read as them; a bare kanban object is the older form of the column.
        if (value.isObject()
            && (object.contains("kanban") || object.contains("gallery") || object.contains("calendar"))) {
            try {
                return fromJson(value);
            } catch (const std::exception&) {
            }
        }
        StoredViewOptions options;
        options.kanban = KanbanViewConfiguration::fromJson(value);
        return options;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace zavovoz
