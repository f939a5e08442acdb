// The boards of a local project's table large enough to be built off the main thread: they
// arrive whole, and a card moved while the board is worked out again lands on its record and
// shows once the board is in. The project lives in a real library file.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/SelectFieldOptions.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreGallery.h"
#include "Store/Views/StoreKanban.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "TestSupport/StoreContextAccess.h"

#include <QDate>

namespace zavovoz::testing {
namespace {

// Builds a table five records longer than backgroundOrderRecords, opens it from a stored project,
// and shows it as a kanban board, a gallery and a calendar. Asking for a view right after
// switching to it yields a state marked isLoading; the tests check that state, wait for the flag
// to clear and only then count cards or events. All expected numbers follow from the record number
// i: its status is i modulo 3, its due date i modulo 60 days after 1 January 2025.
constexpr qint64 records = StoreVisibleGrid::backgroundOrderRecords + 5;
const QStringList statuses = { "To do", "Doing", "Done" };

// Name "Item i", Status by i modulo three and a due date in the first weeks of 2025.
SpreadsheetSheet tasksTable()
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Status")));
    cells.insert(CellAddress(1, 3), Cell::fromRawValue(QStringLiteral("Due")));
    const QDate first(2025, 1, 1);
    for (qint64 record = 1; record <= records; ++record) {
        cells.insert(CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(record)));
        // The remainder indexes statuses directly, so Item 7 is "Doing" (1), Item 8 "Done" (2) and
        // Item 9 "To do" (0). The cell holds the label's text, which has to equal the label of one
        // of the options made below.
        cells.insert(CellAddress(record + 1, 2), Cell::fromRawValue(statuses.at(record % statuses.size())));
        // Remainders run from 0 to 59: Item 60 is due on 1 January, Item 1 on 2 January and Item
        // 59 on 1 March.
        cells.insert(CellAddress(record + 1, 3),
            Cell::fromRawValue(first.addDays(record % 60).toString(QStringLiteral("yyyy-MM-dd"))));
    }
    QList<SelectOption> options;
    for (const QString& label : statuses)
        options.append(SelectOption(QUuid::createUuid(), label));
    FieldOptions select;
    select.select = SelectFieldOptions(options);
    // The row count is records + 1 because row 1 holds the column names; record i therefore sits
    // in row i + 1.
    return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("Tasks"), cells, records + 1, 3, {},
        { { 2, SheetColumnType::singleSelect }, { 3, SheetColumnType::date } }, {}, {}, { { 2, select } }, true, {},
        std::nullopt);
}

// A card listed in two columns counts twice, so a total equal to records speaks against both lost
// and doubled cards.
qsizetype cardCount(const KanbanBoard& board)
{
    qsizetype cards = 0;
    for (const KanbanBoardColumn& column : board.columns)
        cards += column.cards.size();
    return cards;
}

// The card of the record named `name`, and the title of its column.
std::optional<std::pair<KanbanCard, QString>> cardNamed(const KanbanBoard& board, const QString& name)
{
    for (const KanbanBoardColumn& column : board.columns) {
        for (const KanbanCard& card : column.cards) {
            if (card.title == name)
                return std::pair { card, column.title };
        }
    }
    return std::nullopt;
}

class LargeTableBoardsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        const QUuid projectID
            = repository->createProject(Workbook(1, QStringLiteral("Large"), { tasksTable() }, 0, {}, {}));
        openLoaded(projectID);
    }

    // Columns count from 1 while the list of field IDs counts from 0.
    QUuid fieldID(qint64 column) const { return store->workbook().activeSheet().fieldIDs().at(column - 1); }

    // Sets the grouping and date fields whatever the type, so that one helper serves all three
    // views. Column 2 is Status and column 3 is Due.
    void showAs(SheetViewType type)
    {
        const QUuid status = fieldID(2);
        const QUuid due = fieldID(3);
        StoreContextAccess::changeActiveView(*store, [&](SheetView& view) {
            view.type = type;
            view.kanban.groupFieldID = status;
            view.calendar.startDateFieldID = due;
        });
    }

    // The option of the Status field labelled `label`.
    QUuid option(const QString& label) const
    {
        const FieldOptions status = store->workbook().activeSheet().fieldOptions().value(2);
        for (const SelectOption& option : status.select->options) {
            if (option.label == label)
                return option.id;
        }
        return {};
    }

    // Waits up to 30 seconds for isLoading to clear, then asks for the board anew. A timeout only
    // records a failure and still returns the board, unfinished as it is.
    const KanbanBoard& builtBoard()
    {
        EXPECT_TRUE(waitUntil([&] { return !store->kanban().kanbanBoard().isLoading; }, 30000));
        return store->kanban().kanbanBoard();
    }

    // Reads the table itself rather than the board, which shows that a move reached the record's
    // cell. An ID without a row falls back to row 0, above the header in row 1.
    QString statusOf(const QUuid& recordID) const
    {
        const SpreadsheetSheet& table = store->workbook().activeSheet();
        return table.rawValue(table.rowForRecordID(recordID).value_or(0), 2);
    }
};

TEST_F(LargeTableBoardsTest, TheBoardArrivesWholeAndACardMovedWhileItIsBuiltAgainLandsOnItsRecord)
{
    showAs(SheetViewType::kanban);
    // Its columns come at once, its cards once they are worked out.
    const KanbanBoard& first = store->kanban().kanbanBoard();
    EXPECT_TRUE(first.isLoading);
    ASSERT_EQ(first.columns.size(), statuses.size());
    EXPECT_EQ(cardCount(first), 0);
    ASSERT_EQ(cardCount(builtBoard()), records);
    EXPECT_EQ(cardNamed(store->kanban().kanbanBoard(), "Item 9")->second, QStringLiteral("To do"));

    // The first move makes the board stale; the second is made from the cards still shown
    // while it is built again.
    const KanbanCard seven = cardNamed(store->kanban().kanbanBoard(), "Item 7")->first;
    // seven is a copy of the card, so its ID stays usable when the board it came from is replaced.
    store->kanban().moveKanbanCard(seven.id, option("Done"));
    const KanbanBoard& stale = store->kanban().kanbanBoard();
    // There is no wait between the two moves: the board is marked as loading yet still shows the
    // old cards, with Item 7 under "Doing".
    EXPECT_TRUE(stale.isLoading);
    EXPECT_EQ(cardNamed(stale, "Item 7")->second, QStringLiteral("Doing"));
    const KanbanCard nine = cardNamed(stale, "Item 9")->first;
    store->kanban().moveKanbanCard(nine.id, option("Done"));

    const KanbanBoard& built = builtBoard();
    EXPECT_EQ(cardCount(built), records);
    EXPECT_EQ(cardNamed(built, "Item 7")->second, QStringLiteral("Done"));
    EXPECT_EQ(cardNamed(built, "Item 9")->second, QStringLiteral("Done"));
    EXPECT_EQ(statusOf(seven.id), QStringLiteral("Done"));
    EXPECT_EQ(statusOf(nine.id), QStringLiteral("Done"));
    // No other record moved.
    EXPECT_EQ(cardNamed(built, "Item 8")->second, QStringLiteral("Done"));
    EXPECT_EQ(cardNamed(built, "Item 10")->second, QStringLiteral("Doing"));
    // "To do" held the multiples of 3 and lost only Item 9, as Item 7 came from "Doing". With 20
    // records that would be 6 - 1 = 5.
    EXPECT_EQ(built.columns.at(0).cards.size(), records / 3 - 1);
}

TEST_F(LargeTableBoardsTest, TheGalleryAndTheCalendarArriveWholeAfterTheirFirstAsk)
{
    showAs(SheetViewType::gallery);
    EXPECT_TRUE(store->gallery().galleryViewState().isLoading);
    ASSERT_TRUE(waitUntil([&] { return !store->gallery().galleryViewState().isLoading; }, 30000));
    EXPECT_EQ(store->gallery().galleryViewState().cards.size(), records);
    // Cards follow row order and the list counts from 0, so index 6 is Item 7.
    EXPECT_EQ(store->gallery().galleryViewState().cards.at(6).title, QStringLiteral("Item 7"));

    showAs(SheetViewType::calendar);
    EXPECT_TRUE(store->calendar().calendarViewState().isLoading);
    ASSERT_TRUE(waitUntil([&] { return !store->calendar().calendarViewState().isLoading; }, 30000));
    const CalendarViewState& calendar = store->calendar().calendarViewState();
    EXPECT_EQ(calendar.events.size(), records);
    EXPECT_EQ(calendar.unscheduledCount, 0);
    // Events are ordered by date, not by row: Item 60 is the first record with remainder 0, so it
    // precedes Item 1, due a day later.
    EXPECT_EQ(calendar.events.first().date.date(), QDate(2025, 1, 1));
    EXPECT_EQ(calendar.events.first().title, QStringLiteral("Item 60"));
}

TEST_F(LargeTableBoardsTest, TheCalendarsBuildIndexesItsDaysAndAMonthCutFromThemIsThatOfAPassOverTheEvents)
{
    showAs(SheetViewType::calendar);
    ASSERT_TRUE(waitUntil([&] { return !store->calendar().calendarViewState().isLoading; }, 30000));
    const CalendarViewState& built = store->calendar().calendarViewState();
    // Without the day index, built and its copy below would be cut the same way and the comparison
    // would prove nothing.
    ASSERT_TRUE(built.days.has_value());
    CalendarViewState passed = built;
    passed.days.reset();
    qsizetype placed = 0;
    // December has no events and March only those of its first day. The four months together cover
    // every due date, so the sizes must add up to records.
    for (const QDate& month : { QDate(2024, 12, 1), QDate(2025, 1, 1), QDate(2025, 2, 1), QDate(2025, 3, 1) }) {
        const QDate last = month.addDays(month.daysInMonth() - 1);
        const QMap<QDate, CalendarDayEvents> days = built.eventsByDay(month, last);
        EXPECT_TRUE(days == passed.eventsByDay(month, last)) << month.toString().toStdString();
        for (const CalendarDayEvents& day : days)
            placed += day.size();
    }
    EXPECT_EQ(placed, records);
    // Item i falls i modulo 60 days after 1 January, the items of a day in row order.
    const QMap<QDate, CalendarDayEvents> stretch = built.eventsByDay(QDate(2025, 1, 1), QDate(2025, 1, 2));
    ASSERT_EQ(stretch.keys(), (QList<QDate> { QDate(2025, 1, 1), QDate(2025, 1, 2) }));
    const CalendarDayEvents first = stretch.value(QDate(2025, 1, 1));
    ASSERT_EQ(first.size(), records / 60);
    EXPECT_EQ(first.at(0).title, QStringLiteral("Item 60"));
    EXPECT_EQ(first.at(1).title, QStringLiteral("Item 120"));
    EXPECT_EQ(stretch.value(QDate(2025, 1, 2)).at(0).title, QStringLiteral("Item 1"));
    // Remainder 1 occurs once more than remainder 0 when the last group of 60 is incomplete: with
    // 125 records, Items 1, 61 and 121 against Items 60 and 120.
    EXPECT_EQ(stretch.value(QDate(2025, 1, 2)).size(), records / 60 + 1);
}

} // namespace
} // namespace zavovoz::testing
