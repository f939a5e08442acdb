// Giving a calendar view its date field: a new calendar view on a date field, a new Date
// field with or without a new view, and the switch of the active calendar's date field.
#include "Store/Views/StoreCalendar.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Views/RecordViewFields.h"
#include "Store/Views/StoreViews.h"
#include "Support/TimeStamps.h"

namespace zavovoz {

namespace {

const QString chooseDateField = QStringLiteral("Choose a Date field");

// Goes by the stored type alone, so a column without a type entry does not count as a date field.
// Field ids are indexed from 0 and column types keyed from 1: the id at index 2 is looked up under
// column 3.
bool isDateField(const SpreadsheetSheet& table, const QUuid& fieldID)
{
    const qsizetype index = table.fieldIDs().indexOf(fieldID);
    if (index < 0)
        return false;
    const auto type = table.columnTypes().constFind(index + 1);
    return type != table.columnTypes().cend() && *type == SheetColumnType::date;
}

} // namespace

void StoreCalendar::createCalendarView(const QUuid& dateFieldID)
{
    // The closure repeats the whole call and holds its own copy of the id, so it does not depend
    // on the caller's reference.
    if (!m_store.admitChange([this, dateFieldID] { createCalendarView(dateFieldID); }))
        return;
    std::optional<SpreadsheetSheet> table = m_areas.views().normalizedActiveTable();
    if (!table)
        return;
    if (!isDateField(*table, dateFieldID)) {
        m_store.setStatusText(chooseDateField);
        return;
    }
    addCalendarView(*table, dateFieldID);
}

void StoreCalendar::addDateFieldAndCreateCalendarView()
{
    if (!m_store.admitChange([this] { addDateFieldAndCreateCalendarView(); }))
        return;
    std::optional<SpreadsheetSheet> table = m_areas.views().normalizedActiveTable();
    if (!table)
        return;
    const std::optional<QUuid> field = addDateField(*table);
    if (!field)
        return;
    // Reached only once the field exists; a refused field returns above with neither a save
    // request nor a new view.
    m_store.markFullSaveRequired();
    addCalendarView(*table, *field);
}

void StoreCalendar::addCalendarView(SpreadsheetSheet& table, const QUuid& dateFieldID)
{
    SheetView view = StoreViews::viewCopiedFrom(table.activeView(),
        StoreViews::uniqueViewName(QStringLiteral("Calendar view"), table.views()), SheetViewType::calendar);
    // The view starts as a copy of the active one, so board settings are cleared before the
    // calendar gets its own.
    view.kanban = {};
    view.gallery = {};
    view.calendar = {};
    view.calendar.startDateFieldID = dateFieldID;
    // No hidden columns are passed, so a hidden field can enter this list; calendarVisibleFieldIDs
    // drops it when the events are built. With columns 1 to 8 in use and the date in column 3, the
    // list holds columns 1, 2, 4, 5, 6 and 7.
    view.calendar.visibleFieldIDs = RecordViewFields::defaultRecordViewFieldIDs(table, dateFieldID, {});
    m_areas.views().addActiveView(table, std::move(view));
}

void StoreCalendar::addDateFieldToActiveCalendarView()
{
    if (!m_store.admitChange([this] { addDateFieldToActiveCalendarView(); }))
        return;
    std::optional<SpreadsheetSheet> table = m_areas.views().normalizedActiveTable();
    if (!table)
        return;
    const std::optional<QUuid> field = addDateField(*table);
    if (!field)
        return;
    // Points into the local table, so it is taken after addDateField has finished changing that
    // table.
    SheetView* const active = table->mutableActiveView();
    if (!active)
        return;
    active->type = SheetViewType::calendar;
    active->calendar.startDateFieldID = *field;
    active->calendar.visibleFieldIDs = RecordViewFields::defaultRecordViewFieldIDs(*table, *field, {});
    active->updatedAt = TimeStamps::now();
    // The new field and the view's changes sit in the local table until this publishes them
    // together.
    m_areas.views().publishActiveTable(*table);
    m_store.markFullSaveRequired();
    m_areas.views().finishViewEdit(QStringLiteral("Added Date field"));
}

void StoreCalendar::setCalendarDateField(const QUuid& dateFieldID)
{
    if (!m_store.admitChange([this, dateFieldID] { setCalendarDateField(dateFieldID); }))
        return;
    const std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return;
    // Checked before the edit starts, so a field of another type leaves the view's settings as
    // they were.
    if (!isDateField(*table, dateFieldID)) {
        m_store.setStatusText(chooseDateField);
        return;
    }
    m_areas.views().editActiveView(
        [&](SheetView& view) {
            view.calendar.startDateFieldID = dateFieldID;
            view.calendar.visibleFieldIDs.removeAll(dateFieldID);
            // A list that held just the new date field is empty by now and gets the default
            // fields, up to six.
            if (view.calendar.visibleFieldIDs.isEmpty())
                view.calendar.visibleFieldIDs = RecordViewFields::defaultRecordViewFieldIDs(*table, dateFieldID, {});
        },
        QStringLiteral("Updated Calendar date field"));
}

std::optional<QUuid> StoreCalendar::addDateField(SpreadsheetSheet& table)
{
    // An empty result means no field was added; both callers then return before publishing the
    // table.
    return m_areas.views().addNamedField(table, QStringLiteral("Date"), SheetColumnType::date, std::nullopt);
}

} // namespace zavovoz
