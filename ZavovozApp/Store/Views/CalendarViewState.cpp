/*
 * Groups a calendar's events by local day. indexDays stores runs of positions in the event list,
 * and eventsByDay answers from them or, without them, scans the events. The runs are plain
 * positions, so indexDays has to run again after the events change.
 */
#include "Store/Views/CalendarViewState.h"

#include <algorithm>

namespace zavovoz {

namespace {

QDate calendarEventDay(const CalendarEvent& event) { return event.date.toLocalTime().date(); }

} // namespace

void CalendarViewState::indexDays()
{
    QList<DayRun> runs;
    for (qsizetype index = 0; index < events.size(); ++index) {
        const QDate day = calendarEventDay(events.at(index));
        // Events on the 3rd, 3rd and 5th give the runs (3rd, 0, 2) and (5th, 2, 1).
        if (!runs.isEmpty() && runs.last().day == day) {
            ++runs.last().count;
            continue;
        }
        // With clocks going back at midnight, 00:10 on the 5th can precede 23:30 on the 4th. Days
        // would then neither ascend for the binary search nor have one run each.
        if (!runs.isEmpty() && day < runs.last().day) {
            days.reset();
            return;
        }
        runs.append({ day, index, 1 });
    }
    days = std::move(runs);
}

QMap<QDate, CalendarDayEvents> CalendarViewState::eventsByDay(const QDate& first, const QDate& last) const
{
    QMap<QDate, CalendarDayEvents> result;
    if (!first.isValid() || !last.isValid() || last < first)
        return result;
    if (days) {
        auto run = std::lower_bound(
            days->cbegin(), days->cend(), first, [](const DayRun& run, const QDate& day) { return run.day < day; });
        // Each entry shares the event list and adds only a start and a count.
        for (; run != days->cend() && run->day <= last; ++run)
            result.insert(run->day, CalendarDayEvents(events, run->first, run->count));
        return result;
    }
    // The events are sorted by instant, so the days' events are one run of the list.
    const QDateTime start = first.startOfDay();
    const auto from = std::lower_bound(events.cbegin(), events.cend(), start,
        [](const CalendarEvent& event, const QDateTime& time) { return event.date < time; });
    QMap<QDate, QList<CalendarEvent>> lists;
    auto event = from;
    while (event != events.cend()) {
        const QDate day = calendarEventDay(*event);
        if (day > last)
            break;
        auto runEnd = std::next(event);
        while (runEnd != events.cend() && calendarEventDay(*runEnd) == day)
            ++runEnd;
        // Appending, not assigning, keeps the earlier events of a day that comes up again after
        // another.
        lists[day].append(QList<CalendarEvent>(event, runEnd));
        event = runEnd;
    }
    for (auto day = lists.cbegin(); day != lists.cend(); ++day)
        result.insert(day.key(), CalendarDayEvents(day.value()));
    return result;
}

} // namespace zavovoz
