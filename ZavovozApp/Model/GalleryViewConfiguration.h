#pragma once
// How a view shows its table as a gallery of cards. A value record; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct GalleryViewConfiguration {
    std::optional<QUuid> coverFieldID; // field shown as the card's cover
    QList<QUuid> visibleFieldIDs;
    bool showsFieldNames = true; // field names printed on the cards

    bool operator==(const GalleryViewConfiguration&) const = default;

    QJsonObject toJson() const;
    // Every key may be missing or null; showsFieldNames then defaults to true.
    static GalleryViewConfiguration fromJson(const QJsonValue& json);
};

} // namespace zavovoz
