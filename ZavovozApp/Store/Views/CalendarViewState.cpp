#include "Store/Views/CalendarViewState.h"

#include <algorithm>

namespace zavovoz {

QMap<QDate, QList<CalendarEvent>> CalendarViewState::eventsByDay(const QDate& first, const QDate& last) const
{
    QMap<QDate, QList<CalendarEvent>> days;
    if (!first.isValid() || !last.isValid() || last < first)
        return days;
    // The events are sorted by instant, so the days' events are one run of the list.
    const QDateTime start = first.startOfDay();
    const auto from = std::lower_bound(events.cbegin(), events.cend(), start,
        [](const CalendarEvent& event, const QDateTime& time) { return event.date < time; });
    // A month of a large table holds tens of thousands of events: their days, when worked out
    // with the events, spare converting each date here, and each day's run is copied at once.
    const bool daysKnown = eventDays.size() == events.size();
    const auto dayOf = [&](QList<CalendarEvent>::const_iterator event) {
        return daysKnown ? eventDays.at(event - events.cbegin()) : event->date.toLocalTime().date();
    };
    auto event = from;
    while (event != events.cend()) {
        const QDate day = dayOf(event);
        if (day > last)
            break;
        auto runEnd = std::next(event);
        while (runEnd != events.cend() && dayOf(runEnd) == day)
            ++runEnd;
        days[day].append(QList<CalendarEvent>(event, runEnd));
        event = runEnd;
    }
    return days;
}

} // namespace zavovoz
