// The calendar state of the active view: the records placed by their start date, the count of
// those without a readable one, and the initial values of a record created on a day.
#include "Store/Views/StoreViews.h"

#include "Model/CellValueParser.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/RecordCardValues.h"

#include <algorithm>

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

std::optional<std::pair<QDateTime, qint64>> timedDate(const std::optional<QDateTime>& date)
{
    if (!date)
        return std::nullopt;
    return std::pair { *date, date->toMSecsSinceEpoch() };
}

} // namespace

const CalendarViewState& StoreViews::calendarViewState()
{
    const std::optional<SpreadsheetSheet> table = normalizedActiveTable();
    if (!table) {
        m_cachedCalendarViewState = CalendarViewState {};
        return *m_cachedCalendarViewState;
    }
    const SheetView& view = table->activeView();
    const RecordViewSnapshotRevision revision = recordViewSnapshotRevision(*table, view);
    if (m_cachedCalendarViewState && m_cachedCalendarViewStateRevision == revision)
        return *m_cachedCalendarViewState;

    CalendarViewState state;
    const QList<qint64> rows = recordViewRows(*table, view);
    const std::optional<qint64> date = dateColumn(*table, view.calendar.startDateFieldID);
    if (!date) {
        state.unscheduledCount = rows.size();
    } else {
        const QUuid dateFieldID = *view.calendar.startDateFieldID;
        const qint64 titleColumn = calendarTitleColumn(*table, *date);
        QList<qint64> shown = fieldColumns(calendarVisibleFieldIDs(*table, view, dateFieldID), *table);
        shown.removeIf([&](qint64 column) { return column == titleColumn || column == *date; });
        const QList<RecordCardColumn> columns = RecordCardValues::columns(shown, *table);
        state.startDateFieldID = dateFieldID;
        state.startDateFieldName = columnTitle(*date, *table);
        state.needsDateField = false;
        // Records share their days, and reading a date and its instant (which asks the time
        // zone) are the costly parts of an event.
        QHash<QString, std::optional<std::pair<QDateTime, qint64>>> readDates;
        QList<std::pair<qint64, qsizetype>> order;
        QList<CalendarEvent> events;
        events.reserve(rows.size());
        order.reserve(rows.size());
        for (const qint64 row : rows) {
            const std::optional<QUuid> recordID = table->recordID(row);
            if (!recordID)
                continue;
            // The typed text, not a formula's result: a calendar places what was entered.
            const QString text = table->rawValue(row, *date);
            auto read = readDates.constFind(text);
            if (read == readDates.cend())
                read = readDates.insert(text, timedDate(calendarDate(text)));
            if (!*read) {
                ++state.unscheduledCount;
                continue;
            }
            order.append({ (*read)->second, events.size() });
            events.append(CalendarEvent { *recordID, row, (*read)->first, recordTitle(row, titleColumn, *table),
                cardFields(row, columns, *table, eventFieldCount) });
        }
        // Earliest first; equal times keep the view's order (the index breaks the tie).
        std::sort(order.begin(), order.end());
        state.events.reserve(events.size());
        for (const auto& [time, index] : std::as_const(order))
            state.events.append(std::move(events[index]));
    }
    m_cachedCalendarViewState = std::move(state);
    m_cachedCalendarViewStateRevision = revision;
    return *m_cachedCalendarViewState;
}

QList<QUuid> StoreViews::calendarVisibleFieldIDs(
    const SpreadsheetSheet& table, const SheetView& view, const QUuid& dateFieldID)
{
    QList<QUuid> ids;
    for (const QUuid& id : view.calendar.visibleFieldIDs) {
        const qsizetype index = table.fieldIDs().indexOf(id);
        if (id != dateFieldID && index >= 0 && !view.hiddenColumns.contains(index + 1)
            && columnHasNameOrData(index + 1, table))
            ids.append(id);
    }
    return ids.isEmpty() ? defaultRecordViewFieldIDs(table, dateFieldID, view.hiddenColumns) : ids;
}

qint64 StoreViews::calendarTitleColumn(const SpreadsheetSheet& table, qint64 dateColumn)
{
    return primaryTitleColumn(table, dateColumn);
}

std::optional<QDateTime> StoreViews::calendarDate(QStringView text) { return CellValueParser::parseDate(text); }

QString StoreViews::calendarDayText(const QDateTime& date)
{
    return date.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QHash<QUuid, QString> StoreViews::calendarRecordInitialValues(const QDateTime& date) const
{
    const std::optional<SpreadsheetSheet> table = activeTable();
    if (!table)
        return {};
    const std::optional<QUuid>& field = table->activeView().calendar.startDateFieldID;
    if (!field)
        return {};
    return { { *field, calendarDayText(date) } };
}

} // namespace zavovoz
