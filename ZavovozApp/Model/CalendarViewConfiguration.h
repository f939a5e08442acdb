#pragma once
// How a view shows its table as a calendar. A value record; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct CalendarViewConfiguration {
    std::optional<QUuid> startDateFieldID;
    std::optional<QUuid> endDateFieldID;
    QList<QUuid> visibleFieldIDs;
    std::optional<QUuid> colorFieldID;

    bool operator==(const CalendarViewConfiguration&) const = default;

    QJsonObject toJson() const;
    // Every key may be missing or null.
    static CalendarViewConfiguration fromJson(const QJsonValue& json);
};

} // namespace zavovoz
