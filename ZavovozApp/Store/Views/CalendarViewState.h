#pragma once
// What a calendar view draws: the records placed by their start date, earliest first, indexed
// by local day, the number of shown records without a readable date, and whether the view
// still needs a date field. Value records; copy freely, any thread.

#include "Store/Views/CalendarDayEvents.h"
#include "Store/Views/CalendarEvent.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct CalendarViewState {
    // A local day with events: the stretch of `events` that falls on it.
    struct DayRun {
        QDate day;
        qsizetype first = 0;
        qsizetype count = 0;

        bool operator==(const DayRun&) const = default;
    };

    std::optional<QUuid> startDateFieldID; // none while the view needs a date field
    QString startDateFieldName = QStringLiteral("Date");
    QList<CalendarEvent> events; // earliest first; equal dates in the view's row order
    // The days of `events`, earliest first, when indexDays worked them out with the events
    // (off the main thread for a large table); eventsByDay then looks a month's days up.
    std::optional<QList<DayRun>> days;
    qint64 unscheduledCount = 0;
    bool needsDateField = true;
    // Its events are being worked out off the main thread; those shown are the last ones.
    bool isLoading = false;

    bool operator==(const CalendarViewState&) const = default;

    // Sets `days` from `events`, reading each event's local day once. Left unset when the days
    // do not follow the events' order (a clock turned back over midnight).
    void indexDays();
    // The events of each local day from `first` to `last` (inclusive), in the order of
    // `events`; days without events are left out. With `days` set, a lookup of the days that
    // shares the events; else one pass over the days' events, copied.
    QMap<QDate, CalendarDayEvents> eventsByDay(const QDate& first, const QDate& last) const;
};

} // namespace zavovoz
