// The gallery and calendar states of the active view on a project opened from its file: card
// titles, covers and fields, events placed by their date text, the unscheduled count, the
// days of a month, the board settings' edits and the caches kept until their key changes.
#include "BoardsFixture.h"

#include "Store/Editing/CellEditing.h"
#include "TestSupport/ScopedTimeZone.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using BoardStates = BoardsFixture;

QDateTime localDay(int year, int month, int day) { return QDate(year, month, day).startOfDay(); }

TEST_F(BoardStates, GalleryCardsShowTheTitleCoverAndFirstSixNonEmptyFields)
{
    open(boardTable({
        { " Alpha ", "To do", "n1", "Ann", "P1", "x1", "2024-01-02" },
        { "", "", "", "", "", "x2" },
    }));
    editActiveView([&](SheetView& view) { view.type = SheetViewType::gallery; });

    // The default list: the first six fields in use, the first of them the title.
    GalleryViewState state = gallery().galleryViewState();
    EXPECT_EQ(state.visibleFieldIDs,
        (QList<QUuid> {
            fieldOf(title), fieldOf(status), fieldOf(remark), fieldOf(owner), fieldOf(priority), fieldOf(extra) }));
    ASSERT_EQ(state.cards.size(), 2);
    EXPECT_EQ(state.cards.at(0).title, "Alpha");
    EXPECT_EQ(state.cards.at(0).fields.size(), 5);
    EXPECT_EQ(state.cards.at(1).title, "Record 2");
    EXPECT_EQ(state.cards.at(1).fields,
        (QList<GalleryCardField> { { fieldOf(extra), "Extra", "x2", SheetColumnType::text } }));

    // A cover that is also listed shows only as the cover; a deleted cover shows nothing but
    // stays stored; a hidden listed field falls out.
    editActiveView([&](SheetView& view) {
        view.gallery.visibleFieldIDs = { fieldOf(owner), fieldOf(remark), fieldOf(day), fieldOf(extra) };
        view.setGalleryCoverField(fieldOf(remark));
        view.hiddenColumns = { extra };
    });
    state = gallery().galleryViewState();
    EXPECT_EQ(state.visibleFieldIDs, (QList<QUuid> { fieldOf(owner), fieldOf(remark), fieldOf(day) }));
    EXPECT_EQ(state.cards.at(0).title, "Ann");
    EXPECT_EQ(state.cards.at(0).coverValue, "n1");
    EXPECT_EQ(state.cards.at(0).fields,
        (QList<GalleryCardField> { { fieldOf(day), "Due", "2024-01-02", SheetColumnType::date } }));
    EXPECT_EQ(state.cards.at(1).coverValue, std::nullopt);
    const QUuid gone = QUuid::createUuid();
    editActiveView([&](SheetView& view) { view.setGalleryCoverField(gone); });
    state = gallery().galleryViewState();
    EXPECT_EQ(state.coverFieldID, gone);
    EXPECT_EQ(state.cards.at(0).coverValue, std::nullopt);
    EXPECT_EQ(state.cards.at(0).fields.size(), 2);

    // A formula shows its result.
    store->editing().setCellValue(QStringLiteral("=2*21"), ViewCell(2, remark));
    editActiveView([&](SheetView& view) { view.gallery.visibleFieldIDs = { fieldOf(title), fieldOf(remark) }; });
    EXPECT_EQ(gallery().galleryViewState().cards.at(0).fields.at(0).value, "42");
}

TEST_F(BoardStates, CalendarEventsAreReadFromTheDateTextAndSortedByDate)
{
    struct Case {
        const char* text;
        std::optional<QDateTime> date;
    };
    const QList<Case> cases = {
        { "2024-05-01", localDay(2024, 5, 1) },
        { " 5/1/2024 ", localDay(2024, 5, 1) },
        { "03/04/2024", localDay(2024, 3, 4) },
        { "1.2.2024", localDay(2024, 2, 1) },
        { "2024-03-04T10:00:00Z", QDateTime(QDate(2024, 3, 4), QTime(10, 0), Qt::UTC) },
        { "=DATE(2024,1,1)", std::nullopt },
        { "", std::nullopt },
        { "soon", std::nullopt },
    };
    QList<QStringList> records;
    for (qsizetype i = 0; i < cases.size(); ++i)
        records.append({ QStringLiteral("E%1").arg(i), "", "", "", "", "", cases.at(i).text });
    open(boardTable(records));
    for (const Case& c : cases) {
        const std::optional<QDateTime> read = StoreCalendar::calendarDate(QString::fromUtf8(c.text));
        EXPECT_EQ(read.has_value(), c.date.has_value()) << c.text;
        if (read && c.date) {
            EXPECT_EQ(read->toMSecsSinceEpoch(), c.date->toMSecsSinceEpoch()) << c.text;
        }
    }

    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::calendar;
        view.calendar.startDateFieldID = fieldOf(day);
    });
    const CalendarViewState& state = calendar().calendarViewState();
    EXPECT_FALSE(state.needsDateField);
    EXPECT_EQ(state.startDateFieldName, "Due");
    EXPECT_EQ(state.unscheduledCount, 3); // the formula, the blank date and "soon"
    QStringList order;
    for (const CalendarEvent& event : state.events)
        order.append(event.title);
    // Equal dates keep the view's row order; the UTC instant follows local midnight (or not,
    // by the machine's zone), so it is left out of the order check.
    order.removeAll("E4");
    EXPECT_EQ(order, (QStringList { "E3", "E2", "E0", "E1" }));

    const QMap<QDate, CalendarDayEvents> may = state.eventsByDay(QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_EQ(may.keys(), QList<QDate> { QDate(2024, 5, 1) });
    EXPECT_EQ(may.value(QDate(2024, 5, 1)).size(), 2);
    EXPECT_TRUE(state.eventsByDay(QDate(2024, 4, 1), QDate(2024, 4, 30)).isEmpty());

    EXPECT_EQ(StoreCalendar::calendarDayText(localDay(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(calendar().calendarRecordInitialValues(localDay(2024, 3, 5)),
        (QHash<QUuid, QString> { { fieldOf(day), "2024-03-05" } }));
}

TEST_F(BoardStates, CalendarEventsAreTitledByThePrimaryFieldWithThreeListedValues)
{
    open(boardTable({ { "Launch", "Review", "n1", "Ann", "P1", "x1", "2024-06-03" },
        { "", "Done", "", "", "", "", "2024-06-04" } }));
    // The list starts with Status, as a publishing calendar's does: Status is shown under the
    // title, not as it.
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::calendar;
        view.calendar.startDateFieldID = fieldOf(day);
        view.calendar.visibleFieldIDs
            = { fieldOf(status), fieldOf(day), fieldOf(title), fieldOf(owner), fieldOf(priority), fieldOf(extra) };
    });
    const CalendarViewState& state = calendar().calendarViewState();
    ASSERT_EQ(state.events.size(), 2);
    EXPECT_EQ(state.events.at(0).title, "Launch");
    EXPECT_EQ(state.events.at(0).fields,
        (QList<GalleryCardField> { { fieldOf(status), "Status", "Review", SheetColumnType::singleSelect },
            { fieldOf(owner), "Owner", "Ann", SheetColumnType::text },
            { fieldOf(priority), "Priority", "P1", SheetColumnType::text } }));
    EXPECT_EQ(state.events.at(1).title, "Record 2");
    EXPECT_EQ(state.events.at(1).id, table().recordID(3));

    // A start field that is gone, or no longer a date field, asks for one.
    for (const auto& change : QList<std::function<void(SheetView&)>> {
             [&](SheetView& view) { view.calendar.startDateFieldID = QUuid::createUuid(); },
             [&](SheetView& view) { view.calendar.startDateFieldID = fieldOf(remark); },
         }) {
        editActiveView(change);
        const CalendarViewState& asking = calendar().calendarViewState();
        EXPECT_TRUE(asking.needsDateField);
        EXPECT_EQ(asking.startDateFieldName, "Date");
        EXPECT_TRUE(asking.events.isEmpty());
        EXPECT_EQ(asking.unscheduledCount, 2);
    }
}

TEST_F(BoardStates, StatesAreKeptUntilTheirKeyChanges)
{
    open(boardTable({ { "Alpha", "", "", "", "", "", "2024-01-01" } }));
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::calendar;
        view.calendar.startDateFieldID = fieldOf(day);
    });
    ASSERT_EQ(gallery().galleryViewState().cards.size(), 1);
    ASSERT_EQ(calendar().calendarViewState().events.size(), 1);

    // A write that keeps the store's revisions leaves both kept states as they were.
    Workbook quiet = store->workbook();
    SpreadsheetSheet sheet = quiet.activeSheet();
    sheet.mutableCells().insert(CellAddress(3, title), Cell::fromRawValue(QStringLiteral("Beta")));
    sheet.mutableCells().insert(CellAddress(3, day), Cell::fromRawValue(QStringLiteral("2024-01-02")));
    quiet.setActiveSheet(sheet);
    storeContext(*store).setSuppressWorkbookMutationSideEffects(true);
    storeContext(*store).setWorkbook(quiet);
    EXPECT_EQ(gallery().galleryViewState().cards.size(), 1);
    EXPECT_EQ(calendar().calendarViewState().events.size(), 1);

    // Publishing a board setting gives both a new key.
    editActiveView([&](SheetView& view) { view.gallery.showsFieldNames = false; });
    EXPECT_FALSE(gallery().galleryViewState().showsFieldNames);
    EXPECT_EQ(gallery().galleryViewState().cards.size(), 2);
    EXPECT_EQ(calendar().calendarViewState().events.size(), 2);
}

TEST_F(BoardStates, CalendarEventsOfASortedViewPairEachRecordWithItsValuesAndFollowEdits)
{
    open(boardTable({
        { "A", "", "", "Ann", "", "", "2024-05-02" },
        { "B", "", "", "Bob", "", "", "2024-05-01" },
        { "C", "", "", "Cid", "", "", "2024-05-01" },
        { "D", "", "", "Dee", "", "", "2024-05-02" },
    }));
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::calendar;
        view.calendar.startDateFieldID = fieldOf(day);
        view.calendar.visibleFieldIDs = { fieldOf(owner) };
        view.sorts = { ViewSortRule { QUuid::createUuid(), title, ViewSortDirection::descending } };
    });
    const auto events = [&] {
        QStringList seen;
        for (const CalendarEvent& event : calendar().calendarViewState().events) {
            EXPECT_EQ(event.id, table().recordID(event.row));
            seen.append(QStringLiteral("%1 %2 %3")
                            .arg(event.title, event.fields.value(0).value, StoreCalendar::calendarDayText(event.date)));
        }
        return seen;
    };
    // Equal dates in the view's order (descending by name).
    EXPECT_EQ(
        events(), (QStringList { "C Cid 2024-05-01", "B Bob 2024-05-01", "D Dee 2024-05-02", "A Ann 2024-05-02" }));

    // A date edited to a new text, to one other records hold, and to one that reads as none.
    store->editing().setCellValue(QStringLiteral("2024-04-30"), ViewCell(2, day));
    EXPECT_EQ(
        events(), (QStringList { "A Ann 2024-04-30", "C Cid 2024-05-01", "B Bob 2024-05-01", "D Dee 2024-05-02" }));
    store->editing().setCellValue(QStringLiteral("2024-05-02"), ViewCell(4, day));
    EXPECT_EQ(
        events(), (QStringList { "A Ann 2024-04-30", "B Bob 2024-05-01", "D Dee 2024-05-02", "C Cid 2024-05-02" }));
    store->editing().setCellValue(QStringLiteral("later"), ViewCell(3, day));
    EXPECT_EQ(events(), (QStringList { "A Ann 2024-04-30", "D Dee 2024-05-02", "C Cid 2024-05-02" }));
    EXPECT_EQ(calendar().calendarViewState().unscheduledCount, 1);
}

TEST_F(BoardStates, CalendarDatesAreReadAgainInANewTimeZone)
{
    // A day starts at its local midnight; the instant stays where it is.
    open(boardTable(
        { { "Day", "", "", "", "", "", "2024-05-01" }, { "Instant", "", "", "", "", "", "2024-04-30T18:00:00Z" } }));
    editActiveView([&](SheetView& view) {
        view.type = SheetViewType::calendar;
        view.calendar.startDateFieldID = fieldOf(day);
    });
    const auto titles = [&] {
        QStringList seen;
        for (const CalendarEvent& event : calendar().calendarViewState().events)
            seen.append(event.title);
        return seen;
    };
    {
        const ScopedTimeZone utc("UTC");
        storeContext(*store).invalidateVisibleGrid();
        EXPECT_EQ(titles(), (QStringList { "Instant", "Day" }));
    }
    {
        const ScopedTimeZone tokyo("Asia/Tokyo");
        storeContext(*store).invalidateVisibleGrid();
        EXPECT_EQ(titles(), (QStringList { "Day", "Instant" }));
    }
}

TEST_F(BoardStates, FieldTogglesRemoveEveryOccurrenceOrAppend)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    struct Case {
        QList<QUuid> before;
        QUuid toggled;
        QList<QUuid> after;
    };
    const QList<Case> cases = {
        { {}, a, { a } },
        { { a, b, a }, a, { b } },
        { { a }, b, { a, b } },
    };
    for (const Case& c : cases) {
        SheetView view;
        view.gallery.visibleFieldIDs = c.before;
        view.calendar.visibleFieldIDs = c.before;
        view.toggleGalleryField(c.toggled);
        view.toggleCalendarField(c.toggled);
        EXPECT_EQ(view.gallery.visibleFieldIDs, c.after);
        EXPECT_EQ(view.calendar.visibleFieldIDs, c.after);
    }
    SheetView view;
    view.setGalleryCoverField(a);
    view.setGalleryCoverField(std::nullopt);
    EXPECT_EQ(view.gallery.coverFieldID, std::nullopt);
}

} // namespace
} // namespace zavovoz::testing
