#pragma once
// What a gallery view draws: one card per shown record with its title, cover text and field
// values, the fields the gallery shows and its cover and field-name settings. The field value
// type also serves the calendar's events.
// Value records; copy freely, any thread.

#include "Model/SheetColumnType.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

// One non-empty field value of a card or an event, trimmed.
struct GalleryCardField {
    QUuid id;
    QString name;
    QString value;
    SheetColumnType type = SheetColumnType::text;

    bool operator==(const GalleryCardField&) const = default;
};

struct GalleryCard {
    QUuid id; // the record
    qint64 row = 0; // the record's 1-based row in the table
    QString title;
    std::optional<QString> coverValue;
    QList<GalleryCardField> fields; // at most six

    bool operator==(const GalleryCard&) const = default;
};

struct GalleryViewState {
    QList<GalleryCard> cards; // in the view's display order
    QList<QUuid> visibleFieldIDs; // the fields in effect, in order
    std::optional<QUuid> coverFieldID; // as stored, also when it names no field
    bool showsFieldNames = true;
    // Its cards are being worked out off the main thread; those shown are the last ones.
    bool isLoading = false;

    bool operator==(const GalleryViewState&) const = default;
};

} // namespace zavovoz

Q_DECLARE_TYPEINFO(zavovoz::GalleryCardField, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(zavovoz::GalleryCard, Q_RELOCATABLE_TYPE);
