/*
 * Holds the calendar rules that the board, grid and cells share. monthDays lays out the slots,
 * weeks turns their count into rows, cellHeight divides the area among those rows, and the event
 * limits follow from that height. Moments are turned into days in the system time zone, so a day
 * here means a local day throughout.
 */
#include "Workspace/Calendar/CalendarMonthModel.h"

#include "Workspace/Pickers/DateCellPickerMonth.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace zavovoz {

namespace {

// 1 January 2001 00:00 UTC in seconds since 1970, the origin of the day identifiers.
constexpr qint64 calendarMonthReferenceSeconds = 978307200;

// Without a number or date the slot is inert in the grid; the running number just keeps its id
// distinct.
CalendarMonthDay calendarMonthPlaceholder(qsizetype number)
{
    return { QStringLiteral("placeholder-") + QString::number(number), std::nullopt, std::nullopt, false };
}

} // namespace

const QStringList& CalendarMonthModel::weekdays()
{
    // Sunday comes first to match the leading slot count in monthDays; the grid reads the names by
    // column index.
    static const QStringList names = { QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
        QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat") };
    return names;
}

// The month arithmetic and title are the date picker's; the board differs in its cells.
QDate CalendarMonthModel::monthStart(const QDate& date) { return DateCellPickerMonth::monthStart(date); }

// Goes through the local day: 31 January 23:30 UTC is already February in a zone two hours ahead.
QDate CalendarMonthModel::monthStart(const QDateTime& moment) { return monthStart(eventDay(moment)); }

QString CalendarMonthModel::monthTitle(const QDate& month) { return DateCellPickerMonth::monthTitle(month); }

QString CalendarMonthModel::dayID(const QDate& day)
{
    // In a UTC zone 2 January 2001 gives "day-86400". The local start is used, so the id of a date
    // differs between time zones.
    const qint64 seconds = day.startOfDay(QTimeZone::systemTimeZone()).toSecsSinceEpoch();
    return QStringLiteral("day-") + QString::number(seconds - calendarMonthReferenceSeconds);
}

QList<CalendarMonthDay> CalendarMonthModel::monthDays(const QDate& month)
{
    const QDate start = monthStart(month);
    if (!start.isValid())
        return {};
    const int dayCount = start.daysInMonth();
    // Qt counts Monday as 1 and Sunday as 7; the board's weeks start on Sunday.
    const int leading = start.dayOfWeek() % 7;
    QList<CalendarMonthDay> days;
    // 42 is the most there can be: 6 leading slots and 31 days make 37, which round up to six
    // weeks.
    days.reserve(42);
    for (int slot = 0; slot < leading; ++slot)
        days.append(calendarMonthPlaceholder(slot));
    int emitted = 0;
    for (int day = 1; day <= dayCount; ++day) {
        const QDate date = start.addDays(day - 1);
        if (!date.isValid())
            continue;
        days.append({ dayID(date), day, date, true });
        ++emitted;
    }
    const int filled = leading + emitted;
    // August 2026 starts on a Saturday: 6 + 31 = 37 slots become 42. February 2026 starts on a
    // Sunday and fills exactly 28, which the minimum lifts to 35.
    const int slotCount = std::max(35, (filled + 6) / 7 * 7);
    for (int i = 0; i < slotCount - filled; ++i)
        days.append(calendarMonthPlaceholder(leading + dayCount + i));
    return days;
}

int CalendarMonthModel::weeks(qsizetype slotCount) { return slotCount < 7 ? 1 : int(slotCount / 7); }

int CalendarMonthModel::cellHeight(int areaHeight, int weeks)
{
    // An area of 500 with five weeks gives 468 / 5, so 93. An area lower than the header gives a
    // negative share, which the minimum replaces.
    const double shared = std::floor(double(areaHeight - weekdayHeaderHeight) / std::max(weeks, 1));
    return std::max(minimumCellHeight, int(shared));
}

int CalendarMonthModel::visibleEventLimit(int cellHeight)
{
    if (cellHeight < 82)
        return 1;
    return cellHeight < 112 ? 2 : 3;
}

qsizetype CalendarMonthModel::overflowCount(qsizetype eventCount, int cellHeight)
{
    const int limit = visibleEventLimit(cellHeight);
    // Below 82 no overflow is reported, even when more events exist than the single pill shows.
    if (cellHeight < 82 || eventCount <= limit)
        return 0;
    return eventCount - limit;
}

QDate CalendarMonthModel::movedMonth(const QDate& month, int months)
{
    const QDate moved = month.addMonths(months);
    return moved.isValid() ? moved : month;
}

QDate CalendarMonthModel::eventDay(const QDateTime& date)
{
    return date.toTimeZone(QTimeZone::systemTimeZone()).date();
}

std::optional<QDate> CalendarMonthModel::monthBringingEventsIntoView(
    const QList<CalendarEvent>& events, const QDate& visibleMonth)
{
    if (events.isEmpty())
        return std::nullopt;
    // The store's events are sorted by instant: a search finds the first one from the month's
    // local start instead of reading every event's day.
    const QDate start = monthStart(visibleMonth);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime from = start.startOfDay(zone);
    // The end is exclusive: an event at the local start of the next month does not count for this
    // one.
    const QDateTime until = start.addMonths(1).startOfDay(zone);
    const auto first = std::lower_bound(events.cbegin(), events.cend(), from,
        [](const CalendarEvent& event, const QDateTime& time) { return event.date < time; });
    // The first event from the month's start decides alone, since later ones cannot be earlier.
    // With March shown and events in January and May, the search lands on May, so the result is
    // January, the month of the earliest event and not the nearest.
    if (first != events.cend() && first->date < until)
        return std::nullopt;
    return monthStart(events.first().date);
}

} // namespace zavovoz
