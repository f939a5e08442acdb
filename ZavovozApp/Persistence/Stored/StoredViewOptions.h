#pragma once
// The board settings of a view as table_views.options_json holds them. All three keys are
// written; a key missing or null on reading gives that configuration's default.
// A value; copy freely, any thread.

#include "Model/CalendarViewConfiguration.h"
#include "Model/GalleryViewConfiguration.h"
#include "Model/KanbanViewConfiguration.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace zavovoz {

struct StoredViewOptions {
    KanbanViewConfiguration kanban;
    GalleryViewConfiguration gallery;
    CalendarViewConfiguration calendar;

    bool operator==(const StoredViewOptions&) const = default;

    QJsonObject toJson() const;
    // Throws ModelDecodingError for a value that is not an object or a member that fails.
    static StoredViewOptions fromJson(const QJsonValue& json);

    // The column's reading rule, which never fails: absent or empty text gives the defaults;
    // an object with any of the three keys is read as these options; otherwise the object is
    // read as a kanban configuration alone (an older form); anything unreadable gives the
    // defaults.
    static StoredViewOptions viewOptions(const std::optional<QString>& json);
};

} // namespace zavovoz
