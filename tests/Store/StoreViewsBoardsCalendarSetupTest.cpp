// Giving a calendar its date field on a project opened from its file: a calendar view on a
// date field, a new Date field with or without a new view, the switch of the date field, and
// where a new Date field goes.
#include "BoardsFixture.h"

#include "Store/Editing/CellEditing.h"

namespace zavovoz::testing {
namespace {

using CalendarSetup = BoardsFixture;

// Covers how a table gets a calendar: from a date field it already has, by switching to another
// one, or by adding a new Date field. Each operation goes through calendar() on the store and
// leaves a status text, which also tells a refusal from a success. The tests then check the active
// view and, except for addDateField, which works on a bare table, the project as saved to its
// file.
TEST_F(CalendarSetup, ACalendarViewIsMadeFromTheActiveViewOnADateField)
{
    editActiveView([&](SheetView& view) {
        view.filters = { ViewFilterRule(QUuid::createUuid(), group, ViewFilterOperation::equals, "Open") };
        view.sorts = { ViewSortRule { QUuid::createUuid(), name, ViewSortDirection::descending } };
        // Turned off so the later check can tell what is carried over: filters and sorts go to the
        // new view, this gallery setting starts again as true.
        view.gallery.showsFieldNames = false;
    });
    // The view is kept before the calendar is made, because the new view becomes the active one.
    const SheetView grid = activeView();

    // Note is no date field, so the call only sets a status text and the table keeps its single
    // view.
    calendar().createCalendarView(fieldOf(note));
    EXPECT_EQ(store->statusText(), "Choose a Date field");
    EXPECT_EQ(table().views().size(), 1);

    calendar().createCalendarView(fieldOf(due));
    EXPECT_EQ(store->statusText(), "Created Calendar view");
    const SheetView& calendar = activeView();
    EXPECT_EQ(calendar.type, SheetViewType::calendar);
    EXPECT_FALSE(calendar.isDefault);
    expectSameLayout(calendar, grid);
    EXPECT_TRUE(calendar.gallery.showsFieldNames);
    EXPECT_EQ(calendar.calendar.startDateFieldID, fieldOf(due));
    // The event fields leave out Due, since it became the date field of the calendar.
    EXPECT_EQ(calendar.calendar.visibleFieldIDs,
        (QList<QUuid> { fieldOf(name), fieldOf(group), fieldOf(tags), fieldOf(note), fieldOf(count) }));
    // Only the records the filter lets through, none of them dated.
    EXPECT_EQ(store->calendar().calendarViewState().unscheduledCount, 2);

    // Reached through the store because the local variable named calendar hides the fixture's
    // calendar() from here on. The taken name gets a number: Calendar view 2.
    store->calendar().createCalendarView(fieldOf(due));
    EXPECT_EQ(store->statusText(), "Created Calendar view 2");

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(saved.views().size(), 3);
    EXPECT_EQ(saved.activeView().name, "Calendar view 2");
    EXPECT_EQ(viewNamed(saved, "Calendar view").calendar.startDateFieldID, fieldOf(due));
}

TEST_F(CalendarSetup, SwitchingTheDateFieldTakesItOutOfTheEventFields)
{
    // The sixth value belongs to Extra and the seventh to Due, so the two dates tell which field
    // places the event.
    SpreadsheetSheet sheet = boardTable({ { "Alpha", "", "", "", "", "2024-02-02", "2024-01-01" } });
    // Extra needs the date type before the project is opened, or it could not be chosen as date
    // field below.
    sheet.mutableColumnTypes().insert(extra, SheetColumnType::date);
    open(sheet);
    calendar().createCalendarView(fieldOf(day));
    editActiveView([&](SheetView& view) { view.calendar.visibleFieldIDs = { fieldOf(extra) }; });

    const SheetView before = activeView();
    calendar().setCalendarDateField(fieldOf(remark));
    EXPECT_EQ(store->statusText(), "Choose a Date field");
    // A refused field leaves the whole view equal, not just its date field.
    EXPECT_EQ(activeView(), before);

    // Its only event field becomes the date field: the events show the default list without it.
    calendar().setCalendarDateField(fieldOf(extra));
    EXPECT_EQ(store->statusText(), "Updated Calendar date field");
    EXPECT_EQ(activeView().calendar.startDateFieldID, fieldOf(extra));
    // Due is back in the list as an ordinary field, now that Extra holds the dates.
    EXPECT_EQ(activeView().calendar.visibleFieldIDs,
        (QList<QUuid> {
            fieldOf(title), fieldOf(status), fieldOf(remark), fieldOf(owner), fieldOf(priority), fieldOf(day) }));
    // The event moved from 1 January to 2 February, the value in Extra.
    EXPECT_EQ(calendar().calendarViewState().events.at(0).date, QDate(2024, 2, 2).startOfDay());
    EXPECT_EQ(savedTable().activeView().calendar.startDateFieldID, fieldOf(extra));
}

TEST_F(CalendarSetup, ANewDateFieldTakesTheFirstUnusedPlaceholderColumnElseANewOne)
{
    // setUp changes a fresh table; column is the 1-based place the Date field must land on, and
    // columns is the column count afterwards.
    struct Case {
        const char* what;
        std::function<void(SpreadsheetSheet&)> setUp;
        qint64 column;
        qint64 columns;
    };
    const QList<Case> cases = {
        { "a placeholder column", [](SpreadsheetSheet& t) { t.setFieldName(4, QStringLiteral("Field 4")); }, 4, 6 },
        { "an unnamed column", [](SpreadsheetSheet& t) { t.setFieldName(4, QString()); }, 4, 6 },
        { "every column in use", [](SpreadsheetSheet&) {}, 7, 7 },
        { "a Date field already there", [](SpreadsheetSheet& t) { t.setFieldName(1, QStringLiteral("Date")); }, 7, 7 },
        { "no columns",
            [](SpreadsheetSheet& t) {
                // A default table still has to lose its column hint and field IDs; then the new
                // field becomes column 1 of 1.
                t = SpreadsheetSheet();
                t.setColumnCountHint(0);
                t.setFieldIDs({});
            },
            1, 1 },
    };
    for (const Case& c : cases) {
        SpreadsheetSheet sheet = tasksTable();
        c.setUp(sheet);
        // Works on the table passed in, not on the store's workbook, so the checks read this local
        // table. With six columns in use the field is appended as column 7; a reused column 4
        // leaves the count at 6.
        const std::optional<QUuid> field = calendar().addDateField(sheet);
        ASSERT_TRUE(field) << c.what;
        EXPECT_EQ(sheet.fieldID(c.column), field) << c.what;
        EXPECT_EQ(sheet.fieldName(c.column), "Date") << c.what;
        EXPECT_EQ(sheet.columnType(c.column), SheetColumnType::date) << c.what;
        // A reused column must not keep options from an earlier type.
        EXPECT_FALSE(sheet.fieldOptions().contains(c.column)) << c.what;
        EXPECT_EQ(sheet.columnCountHint(), c.columns) << c.what;
    }
}

TEST_F(CalendarSetup, ADateFieldIsAddedWithANewViewOrToTheActiveView)
{
    calendar().addDateFieldAndCreateCalendarView();
    EXPECT_EQ(store->statusText(), "Created Calendar view");
    const QUuid first = fieldOf(7);
    EXPECT_EQ(activeView().calendar.startDateFieldID, first);
    EXPECT_FALSE(activeView().calendar.visibleFieldIDs.contains(first));

    // Goes back to the view All, so the next call has to change an existing view and not the
    // calendar just made.
    views().selectView(viewNamed(table(), "All").id);
    calendar().addDateFieldToActiveCalendarView();
    EXPECT_EQ(store->statusText(), "Added Date field");
    EXPECT_EQ(activeView().name, "All");
    // The view keeps its name and turns into a calendar in place.
    EXPECT_EQ(activeView().type, SheetViewType::calendar);
    // Column 7 is already a Date field, yet a second one is appended as column 8: an existing Date
    // field is not taken over.
    EXPECT_EQ(activeView().calendar.startDateFieldID, fieldOf(8));
    // No record has a value in the new column, so nothing can be placed on a day.
    EXPECT_TRUE(calendar().calendarViewState().events.isEmpty());

    const SpreadsheetSheet saved = savedTable();
    EXPECT_EQ(saved.columnCountHint(), 8);
    EXPECT_EQ(saved.fieldName(7), "Date");
    EXPECT_EQ(saved.fieldName(8), "Date");
    EXPECT_EQ(saved.columnType(8), SheetColumnType::date);
    EXPECT_EQ(viewNamed(saved, "All").calendar.startDateFieldID, fieldOf(8));
}

} // namespace
} // namespace zavovoz::testing
