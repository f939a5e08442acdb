#include "Workspace/Pickers/DateCellPickerMonth.h"

#include "Model/CellValueParser.h"
#include "Support/TextServices.h"

#include <QLocale>

namespace zavovoz {

const QStringList& DateCellPickerMonth::weekdays()
{
    static const QStringList names = { QStringLiteral("Su"), QStringLiteral("Mo"), QStringLiteral("Tu"),
        QStringLiteral("We"), QStringLiteral("Th"), QStringLiteral("Fr"), QStringLiteral("Sa") };
    return names;
}

std::optional<QDate> DateCellPickerMonth::parseCellDate(const QString& text)
{
    const QString trimmed = TextServices::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> read = CellValueParser::parseDate(trimmed);
    if (!read || !read->isValid())
        return std::nullopt;
    // An internet time names an instant: the day is the one it falls on here.
    return read->toLocalTime().date();
}

QDate DateCellPickerMonth::monthStart(const QDate& date)
{
    if (!date.isValid())
        return date;
    return QDate(date.year(), date.month(), 1);
}

QList<CalendarDay> DateCellPickerMonth::days(const QDate& visibleMonth)
{
    const QDate first = monthStart(visibleMonth);
    if (!first.isValid())
        return {};
    QList<CalendarDay> cells;
    // Qt counts Monday as 1 and Sunday as 7; the grid starts on Sunday.
    const int leading = first.dayOfWeek() % 7;
    for (int index = 0; index < leading; ++index)
        cells.append({ QStringLiteral("placeholder-") + QString::number(index), std::nullopt, std::nullopt });
    const int count = first.daysInMonth();
    for (int day = 1; day <= count; ++day) {
        const QDate date = first.addDays(day - 1);
        if (!date.isValid())
            continue;
        cells.append({ QStringLiteral("day-") + QString::number(day), day, date });
    }
    return cells;
}

QString DateCellPickerMonth::monthTitle(const QDate& visibleMonth)
{
    return QLocale::c().toString(visibleMonth, QStringLiteral("MMMM yyyy"));
}

QDate DateCellPickerMonth::shiftMonth(const QDate& visibleMonth, int months)
{
    const QDate moved = visibleMonth.addMonths(months);
    return moved.isValid() ? monthStart(moved) : visibleMonth;
}

QString DateCellPickerMonth::cellText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace zavovoz
