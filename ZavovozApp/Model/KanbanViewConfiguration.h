#pragma once
// How a view shows its table as a board. A value record; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct KanbanViewConfiguration {
    std::optional<QUuid> groupFieldID; // single-select field whose options are the columns
    QList<QUuid> visibleFieldIDs; // fields shown on the cards, in order
    QSet<QUuid> hiddenOptionIDs; // options whose columns are hidden

    bool operator==(const KanbanViewConfiguration&) const = default;

    QJsonObject toJson() const;
    // Every key may be missing or null.
    static KanbanViewConfiguration fromJson(const QJsonValue& json);
};

} // namespace zavovoz
