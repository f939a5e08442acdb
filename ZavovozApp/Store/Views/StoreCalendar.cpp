// The calendar state of the active view: the records placed by their start date, the count of
// those without a readable one, and the initial values of a record created on a day.
#include "Store/Views/StoreCalendar.h"

#include "Model/CellValueParser.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Views/RecordCardValues.h"
#include "Store/Views/RecordViewFields.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zavovoz {

namespace {

constexpr qsizetype eventFieldCount = 3;

// The column of a field of the table whose stored type is date.
std::optional<qint64> dateColumn(const SpreadsheetSheet& table, const std::optional<QUuid>& fieldID)
{
    if (!fieldID)
        return std::nullopt;
    const qsizetype index = table.fieldIDs().indexOf(*fieldID);
    if (index < 0)
        return std::nullopt;
    const auto type = table.columnTypes().constFind(index + 1);
    if (type == table.columnTypes().cend() || *type != SheetColumnType::date)
        return std::nullopt;
    return index + 1;
}

// The events of the rows' records whose date text reads, earliest first (equal times in the
// rows' order), and one more in `unscheduled` for each record whose text does not. The dates
// come first and then each event is made in its place; both passes read the rows in the
// table's order, as a sorted view's order jumps about the cells.
template <typename MakeEvent>
QList<CalendarEvent> datedEvents(const QList<qint64>& rows, const SpreadsheetSheet& table, qint64 dateColumn,
    CalendarDateReader& reader, qint64& unscheduled, MakeEvent makeEvent)
{
    std::vector<std::pair<qint64, qsizetype>> order; // time, place among the rows
    order.reserve(size_t(rows.size()));
    std::vector<std::optional<QDateTime>> dates(size_t(rows.size()));
    reader.begin();
    const RecordCardValues::RowOrder inRowOrder(rows);
    inRowOrder.forEach([&](qsizetype index, qint64 row) {
        if (!table.recordID(row))
            return;
        // The typed text, not a formula's result: a calendar places what was entered.
        const std::optional<CalendarDateReader::Reading> read = reader.read(table.rawValue(row, dateColumn));
        if (!read) {
            ++unscheduled;
            return;
        }
        order.emplace_back(read->time, index);
        dates[size_t(index)] = read->date;
    });
    reader.end();
    std::sort(order.begin(), order.end());
    std::vector<qsizetype> eventAt(dates.size(), -1);
    for (size_t i = 0; i < order.size(); ++i)
        eventAt[size_t(order[i].second)] = qsizetype(i);
    QList<CalendarEvent> events(qsizetype(order.size()));
    inRowOrder.forEach([&](qsizetype index, qint64 row) {
        if (const qsizetype at = eventAt[size_t(index)]; at >= 0)
            events[at] = makeEvent(*table.recordID(row), row, *dates[size_t(index)]);
    });
    return events;
}

} // namespace

const CalendarViewState& StoreCalendar::calendarViewState()
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().normalizedActiveTable();
    if (!table)
        return m_builds.replaceKept(m_cachedState, CalendarViewState {});
    const SheetView& view = table->activeView();
    const RecordViewSnapshotRevision revision = m_areas.visibleGrid().recordViewSnapshotRevision(*table, view);
    if (m_cachedState && m_cachedRevision == revision && !m_cachedState->isLoading)
        return *m_cachedState;
    if (BoardStateBuilds::buildsInBackground(*table))
        return loadingState(*table, view, revision);
    m_cachedRevision = revision;
    return m_builds.replaceKept(
        m_cachedState, stateOf(*table, view, m_areas.visibleGrid().recordViewRows(*table, view), m_calendarDates));
}

const CalendarViewState& StoreCalendar::loadingState(
    const SpreadsheetSheet& table, const SheetView& view, const RecordViewSnapshotRevision& revision)
{
    return m_builds.keptWhileBuilding<CalendarViewState>(
        m_cachedState, m_cachedRevision, revision,
        [table, view](const std::atomic<bool>& cancelled) {
            const QList<qint64> rows = StoreVisibleGrid::memoryRecordViewRows(table, view);
            // The main thread's reader and its readings stay with it.
            CalendarDateReader dates;
            return stateOf(table, view, cancelled.load() ? QList<qint64> {} : rows, dates);
        },
        [this](const RecordViewSnapshotRevision& built) {
            // Built for content or settings that changed meanwhile: the next ask builds again.
            const std::optional<SpreadsheetSheet> current = m_areas.views().normalizedActiveTable();
            return current
                && m_areas.visibleGrid().recordViewSnapshotRevision(*current, current->activeView()) == built;
        },
        [&] { return stateOf(table, view, {}, m_calendarDates); });
}

CalendarViewState StoreCalendar::stateOf(
    const SpreadsheetSheet& table, const SheetView& view, const QList<qint64>& rows, CalendarDateReader& dates)
{
    CalendarViewState state;
    const std::optional<qint64> date = dateColumn(table, view.calendar.startDateFieldID);
    if (!date) {
        state.unscheduledCount = rows.size();
        return state;
    }
    const QUuid dateFieldID = *view.calendar.startDateFieldID;
    const qint64 titleColumn = calendarTitleColumn(table, *date);
    QList<qint64> shown = RecordViewFields::fieldColumns(calendarVisibleFieldIDs(table, view, dateFieldID), table);
    shown.removeIf([&](qint64 column) { return column == titleColumn || column == *date; });
    const QList<RecordCardColumn> columns = RecordCardValues::columns(shown, table);
    state.startDateFieldID = dateFieldID;
    state.startDateFieldName = StoreViews::columnTitle(*date, table);
    state.needsDateField = false;
    state.events = datedEvents(rows, table, *date, dates, state.unscheduledCount,
        [&](const QUuid& recordID, qint64 row, const QDateTime& when) {
            return CalendarEvent { recordID, row, when, RecordViewFields::recordTitle(row, titleColumn, table),
                RecordViewFields::cardFields(row, columns, table, eventFieldCount) };
        });
    // Indexed here, on the build's thread for a large table: the month shown is then a lookup.
    state.indexDays();
    return state;
}

QList<QUuid> StoreCalendar::calendarVisibleFieldIDs(
    const SpreadsheetSheet& table, const SheetView& view, const QUuid& dateFieldID)
{
    QList<QUuid> ids;
    for (const QUuid& id : view.calendar.visibleFieldIDs) {
        const qsizetype index = table.fieldIDs().indexOf(id);
        if (id != dateFieldID && index >= 0 && !view.hiddenColumns.contains(index + 1)
            && StoreViews::columnHasNameOrData(index + 1, table))
            ids.append(id);
    }
    return ids.isEmpty() ? RecordViewFields::defaultRecordViewFieldIDs(table, dateFieldID, view.hiddenColumns) : ids;
}

qint64 StoreCalendar::calendarTitleColumn(const SpreadsheetSheet& table, qint64 dateColumn)
{
    return RecordViewFields::primaryTitleColumn(table, dateColumn);
}

std::optional<QDateTime> StoreCalendar::calendarDate(QStringView text) { return CellValueParser::parseDate(text); }

QString StoreCalendar::calendarDayText(const QDateTime& date)
{
    return date.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QHash<QUuid, QString> StoreCalendar::calendarRecordInitialValues(const QDateTime& date) const
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().activeTable();
    if (!table)
        return {};
    const std::optional<QUuid>& field = table->activeView().calendar.startDateFieldID;
    if (!field)
        return {};
    return { { *field, calendarDayText(date) } };
}

QList<ViewFieldChoice> StoreCalendar::calendarFieldChoices() const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    return m_areas.views().fieldChoices(m_store.workbook().activeSheet().activeView().calendar.visibleFieldIDs);
}

QList<ViewFieldChoice> StoreCalendar::calendarDateFieldChoices() const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<QUuid>& startDateFieldID = table.activeView().calendar.startDateFieldID;
    QList<ViewFieldChoice> choices;
    for (qint64 column = 1; column <= table.fieldIDs().size(); ++column) {
        // Only a stored date type counts: a column without one is never offered.
        const auto type = table.columnTypes().constFind(column);
        if (type == table.columnTypes().cend() || *type != SheetColumnType::date)
            continue;
        const QUuid& id = table.fieldIDs().at(column - 1);
        choices.append(
            ViewFieldChoice { id, m_areas.views().columnTitle(column), SheetColumnType::date, startDateFieldID == id });
    }
    return choices;
}

void StoreCalendar::invalidateState()
{
    // The events stay up, marked stale, until the next ask builds them again; a build under
    // way read what changed before the change.
    m_builds.cancel();
    if (m_cachedState)
        m_cachedState->isLoading = true;
}

} // namespace zavovoz
