#pragma once
// The store's calendar board of the active view: its events, the fields its menus offer, the
// initial values of a record made on a day, and giving a calendar view its date field.
// Reached through SpreadsheetStore::calendar().
// Owned by its store; main thread only.

#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Views/BoardStateBuilds.h"
#include "Store/Views/CalendarDateReader.h"
#include "Store/Views/CalendarViewState.h"
#include "Store/Views/RecordViewSnapshotRevision.h"
#include "Store/Views/ViewFieldChoice.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreCalendar {
public:
    StoreCalendar(StoreContext& store, StoreAreas& areas)
        : m_store(store)
        , m_areas(areas)
    {
    }

    // The state of the active view of the active table, rebuilt only when its
    // recordViewSnapshotRevision changed; the workbook must have an active table. Events are
    // titled by the table's first field in use (not the date field), else "Record <n>", with
    // up to three values of the view's calendar fields under the title. A large table's state
    // is built off the main thread, as StoreKanban::kanbanBoard says.
    const CalendarViewState& calendarViewState();
    // The view's calendar fields that are shown, in use and not the date field, else the
    // default six without it.
    static QList<QUuid> calendarVisibleFieldIDs(
        const SpreadsheetSheet& table, const SheetView& view, const QUuid& dateFieldID);
    // The first column in use other than the date column; the date column when there is none.
    static qint64 calendarTitleColumn(const SpreadsheetSheet& table, qint64 dateColumn);
    // The trimmed text read by the date patterns ("yyyy-MM-dd", "M/d/yyyy", "M/d/yy",
    // "d.M.yyyy", "d/M/yyyy") at local midnight, else as an ISO 8601 instant with its zone.
    static std::optional<QDateTime> calendarDate(QStringView text);
    // "yyyy-MM-dd" of the local day.
    static QString calendarDayText(const QDateTime& date);
    // The active view's start date field mapped to the day's text; empty without one.
    QHash<QUuid, QString> calendarRecordInitialValues(const QDateTime& date) const;
    // The fields with a name or data, selected when the calendar's events show them.
    QList<ViewFieldChoice> calendarFieldChoices() const;
    // The date fields, in column order, the calendar's start date field selected.
    QList<ViewFieldChoice> calendarDateFieldChoices() const;

    // --- calendar setup (StoreCalendarSetup.cpp); no undo step ---
    // A calendar view copied from the active view on the date field, made active; "Choose a
    // Date field" when it is not one.
    void createCalendarView(const QUuid& dateFieldID);
    // A new "Date" field (edit gate), then a calendar view on it; a full save.
    void addDateFieldAndCreateCalendarView();
    // A new "Date" field (edit gate); the active view becomes a calendar on it, keeping its name.
    void addDateFieldToActiveCalendarView();
    // The active view's calendar starts on the date field, no longer shown among its events.
    void setCalendarDateField(const QUuid& dateFieldID);
    // Puts a "Date" date field into the first unused placeholder column of `table`, else a new
    // last column, and recomputes its formulas; none when the edit gate refuses.
    std::optional<QUuid> addDateField(SpreadsheetSheet& table);

    // The state and its key become absent.
    void invalidateState();
    // The builds off the main thread; their `arrived` asks the calendar's view to ask again.
    BoardStateBuilds& builds() { return m_builds; }

private:
    StoreContext& m_store;
    StoreAreas& m_areas;

    // Appends a calendar view on the date field to the normalised table and publishes it.
    void addCalendarView(SpreadsheetSheet& table, const QUuid& dateFieldID);

    std::optional<RecordViewSnapshotRevision> m_cachedRevision;
    std::optional<CalendarViewState> m_cachedState;
    CalendarDateReader m_calendarDates;
    BoardStateBuilds m_builds;

    // The state of the table's view from the rows, their dates read by `dates`; any thread.
    static CalendarViewState stateOf(
        const SpreadsheetSheet& table, const SheetView& view, const QList<qint64>& rows, CalendarDateReader& dates);
    // The state given while a large table's is built off the main thread; starts the build.
    const CalendarViewState& loadingState(
        const SpreadsheetSheet& table, const SheetView& view, const RecordViewSnapshotRevision& revision);
};

} // namespace zavovoz
