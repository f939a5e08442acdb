#pragma once
// The month grid of a calendar board as plain rules: the slots of a month (Sunday first, the
// days of the month between placeholders, whole weeks, at least five), their identifiers, the
// cell height from the space there is, how many events a cell shows, month moves, and the
// month to show first so that events are in sight. Days are local calendar days.
// Pure functions of their arguments (today and the time zone aside); any thread.

#include "Store/Views/CalendarViewState.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zavovoz {

// One slot of the month grid: a real day of the month, or a placeholder before or after it.
struct CalendarMonthDay {
    // "day-" and the whole seconds from 1 January 2001 00:00 UTC to the day's local start;
    // "placeholder-" and the slot's running number.
    QString id;
    std::optional<int> dayNumber;
    std::optional<QDate> date;
    bool isCurrentMonth = false;

    bool operator==(const CalendarMonthDay&) const = default;
};

class CalendarMonthModel {
public:
    CalendarMonthModel() = delete;

    static constexpr int weekdayHeaderHeight = 32;
    static constexpr int minimumCellHeight = 56;
    static constexpr int minimumColumnWidth = 100;

    // "Sun" to "Sat".
    static const QStringList& weekdays();
    // The first day of the date's month.
    static QDate monthStart(const QDate& date);
    // The first day of the month of the moment's local day.
    static QDate monthStart(const QDateTime& moment);
    // The full English month name and the four-digit year ("February 2026").
    static QString monthTitle(const QDate& month);
    static QString dayID(const QDate& day);
    // Leading placeholders (0 to 6), the days, then trailing placeholders up to whole weeks
    // and at least 35 slots; empty for an invalid month.
    static QList<CalendarMonthDay> monthDays(const QDate& month);
    // Slots divided by 7, but 1 for fewer than seven slots.
    static int weeks(qsizetype slotCount);
    // The larger of 56 and the month area's height below the weekday header shared by the
    // weeks, rounded down.
    static int cellHeight(int areaHeight, int weeks);
    // 1 below 82 points, 2 below 112, else 3.
    static int visibleEventLimit(int cellHeight);
    // How many events the cell's "more" line counts: none below 82 points or when all fit.
    static qsizetype overflowCount(qsizetype eventCount, int cellHeight);
    // The month moved by whole months; the month itself when that cannot be computed.
    static QDate movedMonth(const QDate& month, int months);
    // The local day an event falls on.
    static QDate eventDay(const QDateTime& date);
    // The month of the first event when there are events and none falls in the shown month;
    // none when the shown month should stay. The events are in time order, as the store's.
    static std::optional<QDate> monthBringingEventsIntoView(
        const QList<CalendarEvent>& events, const QDate& visibleMonth);
};

} // namespace zavovoz
