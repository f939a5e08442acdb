#pragma once
// The date picker's calendar: reading a date cell's text, the month on display with its
// leading placeholders (weeks start on Sunday), its title, moving by months and the text a
// picked day is written as. Dates are days of the local calendar. Pure; any thread.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zavovoz {

// One cell of the month grid: an empty leading cell ("placeholder-<index>") or a day
// ("day-<number>").
struct CalendarDay {
    QString id;
    std::optional<int> day;
    std::optional<QDate> date;

    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

class DateCellPickerMonth {
public:
    DateCellPickerMonth() = delete;

    // "Su", "Mo", ... "Sa".
    static const QStringList& weekdays();
    // The trimmed text by the cell date patterns ("yyyy-MM-dd", "M/d/yyyy", "M/d/yy",
    // "d.M.yyyy", "d/M/yyyy"), else as an internet date and time, as a local day; none else.
    static std::optional<QDate> parseCellDate(const QString& text);
    // The first day of the date's month.
    static QDate monthStart(const QDate& date);
    // The placeholders before the month's first day, then its days.
    static QList<CalendarDay> days(const QDate& visibleMonth);
    // "March 2025", in English whatever the user's language.
    static QString monthTitle(const QDate& visibleMonth);
    // That many months later (earlier when negative); the month stays when it cannot move.
    static QDate shiftMonth(const QDate& visibleMonth, int months);
    // "2025-03-04".
    static QString cellText(const QDate& date);
};

} // namespace zavovoz
