// The calendar board's month rules: slotCount of months of every shape, cell geometry, how many
// events a cell shows, month moves and the month shown first.
#include "Workspace/Calendar/CalendarMonthModel.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

namespace zavovoz::testing {
namespace {

TEST(CalendarMonthModelTest, MonthsOfEveryShapeFillWholeWeeksBetweenPlaceholders)
{
    const struct Case {
        QDate month;
        int leading;
        int days;
        int slotCount;
    } cases[] = {
        { QDate(2026, 2, 1), 0, 28, 35 }, // starts on a Sunday, exactly four weeks
        { QDate(2026, 8, 17), 6, 31, 42 }, // starts on a Saturday, any day of it given
        { QDate(2026, 3, 1), 0, 31, 35 }, // Sunday, 31 days
        { QDate(2024, 2, 29), 4, 29, 35 }, // leap February from its last day
        { QDate(2025, 11, 30), 6, 30, 42 }, // Saturday, 30 days
        { QDate(2027, 2, 1), 1, 28, 35 }, // Monday, 28 days
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const QList<CalendarMonthDay> days = CalendarMonthModel::monthDays(c.month);
        ASSERT_EQ(days.size(), c.slotCount);
        QSet<QString> ids;
        for (qsizetype slot = 0; slot < days.size(); ++slot) {
            const CalendarMonthDay& day = days.at(slot);
            ids.insert(day.id);
            const bool real = slot >= c.leading && slot < c.leading + c.days;
            EXPECT_EQ(day.isCurrentMonth, real);
            if (real) {
                const int number = int(slot - c.leading + 1);
                EXPECT_EQ(day.dayNumber, number);
                EXPECT_EQ(day.date, QDate(c.month.year(), c.month.month(), number));
                EXPECT_TRUE(day.id.startsWith(QStringLiteral("day-")));
                // Sunday is the first column.
                EXPECT_EQ(day.date->dayOfWeek() % 7, slot % 7);
            } else {
                EXPECT_EQ(day.dayNumber, std::nullopt);
                EXPECT_EQ(day.date, std::nullopt);
                // Trailing placeholders go on from the days' numbers, so none repeats.
                EXPECT_EQ(day.id, QStringLiteral("placeholder-") + QString::number(slot));
            }
        }
        EXPECT_EQ(ids.size(), days.size());
    }
    EXPECT_TRUE(CalendarMonthModel::monthDays(QDate()).isEmpty());
}

TEST(CalendarMonthModelTest, DayIdentifiersCountSecondsFromTheStartOf2001)
{
    const QDate first(2001, 1, 1);
    const qint64 offset = first.startOfDay(QTimeZone::systemTimeZone()).toSecsSinceEpoch() - 978307200;
    EXPECT_EQ(CalendarMonthModel::dayID(first), QStringLiteral("day-") + QString::number(offset));
    // Local midnights of days apart are whole days apart, give or take a clock change.
    const qint64 a = CalendarMonthModel::dayID(QDate(2026, 1, 10)).mid(4).toLongLong();
    const qint64 b = CalendarMonthModel::dayID(QDate(2026, 1, 11)).mid(4).toLongLong();
    EXPECT_EQ(b - a, 86400);
}

TEST(CalendarMonthModelTest, CellsShareTheAreaBelowTheHeaderButNeverDropUnder56Points)
{
    const struct Case {
        int areaHeight;
        int weeks;
        int cellHeight;
    } cases[] = { { 600, 5, 113 }, { 600, 6, 94 }, { 300, 6, 56 }, { 0, 5, 56 }, { 700, 5, 133 } };
    for (const Case& c : cases)
        EXPECT_EQ(CalendarMonthModel::cellHeight(c.areaHeight, c.weeks), c.cellHeight)
            << c.areaHeight << " " << c.weeks;
    EXPECT_EQ(CalendarMonthModel::weeks(35), 5);
    EXPECT_EQ(CalendarMonthModel::weeks(42), 6);
    EXPECT_EQ(CalendarMonthModel::weeks(0), 1);
}

TEST(CalendarMonthModelTest, TallerCellsShowMorePillsAndCountTheRest)
{
    const struct Case {
        int cellHeight;
        qsizetype events;
        int shown;
        qsizetype overflow;
    } cases[] = {
        { 56, 5, 1, 0 },
        { 81, 5, 1, 0 }, // too low for a "more" line at all
        { 82, 5, 2, 3 },
        { 111, 2, 2, 0 },
        { 111, 3, 2, 1 }, //
        { 112, 5, 3, 2 },
        { 112, 3, 3, 0 },
        { 112, 4, 3, 1 },
        { 400, 0, 3, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellHeight);
        EXPECT_EQ(CalendarMonthModel::visibleEventLimit(c.cellHeight), c.shown);
        EXPECT_EQ(CalendarMonthModel::overflowCount(c.events, c.cellHeight), c.overflow);
    }
}

TEST(CalendarMonthModelTest, MonthsMoveAcrossYearsAndTitleInEnglish)
{
    EXPECT_EQ(CalendarMonthModel::movedMonth(QDate(2026, 1, 1), -1), QDate(2025, 12, 1));
    EXPECT_EQ(CalendarMonthModel::movedMonth(QDate(2026, 12, 1), 1), QDate(2027, 1, 1));
    EXPECT_EQ(CalendarMonthModel::movedMonth(QDate(), 1), QDate());
    EXPECT_EQ(CalendarMonthModel::monthTitle(QDate(2026, 2, 1)), QStringLiteral("February 2026"));
    EXPECT_EQ(CalendarMonthModel::monthStart(QDate(2026, 8, 31)), QDate(2026, 8, 1));
}

CalendarEvent calendarTestEvent(const QDate& day, int hour = 9)
{
    CalendarEvent event;
    event.id = QUuid::createUuid();
    event.date = QDateTime(day, QTime(hour, 0));
    event.title = day.toString(Qt::ISODate);
    return event;
}

TEST(CalendarMonthModelTest, TheBoardMovesToTheFirstEventOnlyWhenNoneIsInTheShownMonth)
{
    const QDate shown(2026, 5, 1);
    const struct Case {
        const char* what;
        QList<QDate> days;
        std::optional<QDate> month;
    } cases[] = {
        { "no events", {}, std::nullopt },
        { "one in the shown month", { QDate(2026, 3, 2), QDate(2026, 5, 31), QDate(2026, 7, 1) }, std::nullopt },
        { "only before it", { QDate(2025, 12, 24), QDate(2026, 4, 30) }, QDate(2025, 12, 1) },
        { "only after it", { QDate(2026, 6, 1), QDate(2027, 1, 3) }, QDate(2026, 6, 1) },
        // The first in the state's order, not the one nearest the shown month.
        { "before and after it", { QDate(2024, 2, 29), QDate(2026, 6, 1) }, QDate(2024, 2, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<CalendarEvent> events;
        for (const QDate& day : c.days)
            events.append(calendarTestEvent(day));
        EXPECT_EQ(CalendarMonthModel::monthBringingEventsIntoView(events, shown), c.month);
    }
}

} // namespace
} // namespace zavovoz::testing
