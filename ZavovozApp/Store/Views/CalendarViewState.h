#pragma once
// What a calendar view draws: the records placed by their start date, earliest first, the
// number of shown records without a readable date, and whether the view still needs a date
// field. Value records; copy freely, any thread.

#include "Store/Views/GalleryViewState.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct CalendarEvent {
    QUuid id; // the record
    qint64 row = 0; // the record's 1-based row in the table
    QDateTime date; // as read from the start date cell, not rounded to the day
    QString title;
    QList<GalleryCardField> fields; // at most three

    bool operator==(const CalendarEvent&) const = default;
};

struct CalendarViewState {
    std::optional<QUuid> startDateFieldID; // none while the view needs a date field
    QString startDateFieldName = QStringLiteral("Date");
    QList<CalendarEvent> events; // earliest first; equal dates in the view's row order
    // The local day of each event, when the build worked them out; else eventsByDay reads them.
    QList<QDate> eventDays;
    qint64 unscheduledCount = 0;
    bool needsDateField = true;
    // Its events are being worked out off the main thread; those shown are the last ones.
    bool isLoading = false;

    bool operator==(const CalendarViewState&) const = default;

    // The events of each local day from `first` to `last` (inclusive), in the order of
    // `events`; days without events are left out. One pass over the days' events.
    QMap<QDate, QList<CalendarEvent>> eventsByDay(const QDate& first, const QDate& last) const;
};

} // namespace zavovoz

Q_DECLARE_TYPEINFO(zavovoz::CalendarEvent, Q_RELOCATABLE_TYPE);
