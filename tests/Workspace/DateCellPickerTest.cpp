// The date picker: its reading of cell texts and its months, then on a shown grid: opened by
// a double-click on a date cell, moved by a month, a day picked, what the store holds, and its
// height, which follows the weeks of the month it shows.
#include "PickerFixture.h"

#include "Grid/SpreadsheetGridView.h"
#include "Store/Editing/CellEditing.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Pickers/DateCellPickerMonth.h"
#include "Workspace/Pickers/DateCellPickerView.h"

#include <QTimeZone>

namespace zavovoz::testing {
namespace {

TEST(DateCellPickerMonthTest, CellTextsReadAsDaysMonthFirstBeforeDayFirst)
{
    struct Case {
        QString text;
        std::optional<QDate> day;
    };
    const QDateTime instant = QDateTime(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::utc());
    for (const Case& c : {
             Case { QStringLiteral("  2025-03-04 \n"), QDate(2025, 3, 4) },
             Case { QStringLiteral("4/3/2025"), QDate(2025, 4, 3) },
             Case { QStringLiteral("4.3.2025"), QDate(2025, 3, 4) },
             Case { QStringLiteral("25/12/2025"), QDate(2025, 12, 25) },
             Case { QStringLiteral("2025-03-04T10:00:00Z"), instant.toLocalTime().date() },
             Case { QStringLiteral("next week"), std::nullopt },
             Case { QStringLiteral("2025-02-30"), std::nullopt },
             Case { QStringLiteral("   "), std::nullopt },
         }) {
        EXPECT_EQ(DateCellPickerMonth::parseCellDate(c.text), c.day) << c.text.toStdString();
    }
}

TEST(DateCellPickerMonthTest, MonthsBeginOnSundayWithPlaceholdersAndMoveAcrossYears)
{
    const auto placeholders = [](const QDate& month) {
        qsizetype count = 0;
        for (const CalendarDay& cell : DateCellPickerMonth::days(month))
            count += cell.day ? 0 : 1;
        return count;
    };
    EXPECT_EQ(placeholders(QDate(2025, 6, 1)), 0);
    EXPECT_EQ(placeholders(QDate(2025, 3, 1)), 6);
    const QList<CalendarDay> march = DateCellPickerMonth::days(QDate(2025, 3, 17));
    EXPECT_EQ(march.first().id, QStringLiteral("placeholder-0"));
    EXPECT_EQ(march.at(6).id, QStringLiteral("day-1"));
    EXPECT_EQ(march.last().date, QDate(2025, 3, 31));
    EXPECT_EQ(DateCellPickerMonth::days(QDate(2024, 2, 1)).last().day, 29);
    EXPECT_EQ(DateCellPickerMonth::days(QDate(2025, 2, 1)).last().day, 28);
    const QDate january = DateCellPickerMonth::shiftMonth(QDate(2025, 12, 1), 1);
    EXPECT_EQ(january, QDate(2026, 1, 1));
    EXPECT_EQ(DateCellPickerMonth::monthTitle(january), QStringLiteral("January 2026"));
    EXPECT_EQ(DateCellPickerMonth::monthStart(QDate(2025, 3, 17)), QDate(2025, 3, 1));
    EXPECT_EQ(DateCellPickerMonth::cellText(QDate(2025, 3, 4)), QStringLiteral("2025-03-04"));
}

class DateCellPickerTest : public PickerFixture { };

TEST_F(DateCellPickerTest, ADayPickedAMonthLaterIsWrittenAsIsoTextAndUndoGivesTheOldTextBack)
{
    showItems();
    ASSERT_EQ(storedText(2, due), QStringLiteral("2026-01-01"));
    doubleClick(cellCentre(1, due));
    DateCellPickerView* picker = waitForPopover<DateCellPickerView>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->monthTitle(), QStringLiteral("January 2026"));
    EXPECT_EQ(picker->selectedDate(), QDate(2026, 1, 1));

    clickButton(picker->nextMonthButton());
    EXPECT_EQ(picker->monthTitle(), QStringLiteral("February 2026"));
    EXPECT_EQ(picker->dayButton(29), nullptr);
    QAbstractButton* day = picker->dayButton(14);
    ASSERT_NE(day, nullptr);
    QTest::mouseMove(day, day->rect().center());
    clickButton(day);
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(2, due), QStringLiteral("2026-02-14"));
    // Keys go to the grid again.
    EXPECT_TRUE(grid().hasFocus());

    ASSERT_TRUE(grid().performEditCommand(SpreadsheetGridView::EditCommand::undo));
    settle();
    EXPECT_EQ(storedText(2, due), QStringLiteral("2026-01-01"));
}

TEST_F(DateCellPickerTest, TodayWritesTheCurrentDateAndOnlyDateRecordCellsOpenThePicker)
{
    showItems();
    pressReturnOn(2, due);
    DateCellPickerView* picker = waitForPopover<DateCellPickerView>();
    ASSERT_NE(picker, nullptr);
    clickButton(picker->todayButton());
    ASSERT_TRUE(popoverClosed());
    EXPECT_EQ(storedText(3, due), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // The header row edits the field's name as text.
    storeContext(*store).setSelectedCell(ViewCell(1, due));
    storeContext(*store).setSelectedRange(CellRange(CellAddress(1, due), CellAddress(1, due)));
    grid().beginEditingSelectedCell(std::nullopt);
    settle();
    EXPECT_EQ(shownPopover<DateCellPickerView>(), nullptr);
}

TEST_F(DateCellPickerTest, ThePickerIsAsTallAsTheWeeksOfItsMonthWhicheverMonthItShows)
{
    showItems();
    // Each week row is a day and the grid's row spacing; 14 points stay below the last one.
    constexpr int weekRow = DateCellPickerView::daySize + 6;
    const auto roomBelow = [](DateCellPickerView* picker, int lastDay) {
        QAbstractButton* day = picker->dayButton(lastDay);
        return day ? picker->height() - (day->geometry().bottom() + 1) : -1;
    };
    store->editing().setCellValue(QStringLiteral("2025-03-04"), ViewCell(2, due));
    store->editing().setCellValue(QStringLiteral("2026-02-10"), ViewCell(3, due));
    settle();

    pressReturnOn(1, due);
    DateCellPickerView* picker = waitForPopover<DateCellPickerView>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->monthTitle(), QStringLiteral("March 2025"));
    const int march = picker->height();
    EXPECT_EQ(roomBelow(picker, 31), 14);

    // April 2025 takes five weeks: the open popover shrinks to them.
    clickButton(picker->nextMonthButton());
    settle();
    ASSERT_EQ(picker->monthTitle(), QStringLiteral("April 2025"));
    EXPECT_EQ(picker->height(), march - weekRow);
    EXPECT_EQ(roomBelow(picker, 30), 14);
    grid().popovers().close();
    settle();

    // February 2026 begins on a Sunday and fills four weeks exactly.
    pressReturnOn(2, due);
    picker = waitForPopover<DateCellPickerView>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->monthTitle(), QStringLiteral("February 2026"));
    EXPECT_EQ(picker->height(), march - 2 * weekRow);
    EXPECT_EQ(roomBelow(picker, 28), 14);
}

} // namespace
} // namespace zavovoz::testing
