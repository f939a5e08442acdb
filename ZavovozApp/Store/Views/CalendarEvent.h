#pragma once
// One record placed on a calendar by its start date. Value record; copy freely, any thread.

#include "Store/Views/GalleryViewState.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct CalendarEvent {
    QUuid id; // the record
    qint64 row = 0; // the record's 1-based row in the table
    QDateTime date; // as read from the start date cell, not rounded to the day
    QString title;
    QList<GalleryCardField> fields; // at most three

    bool operator==(const CalendarEvent&) const = default;
};

} // namespace zavovoz

Q_DECLARE_TYPEINFO(zavovoz::CalendarEvent, Q_RELOCATABLE_TYPE);
