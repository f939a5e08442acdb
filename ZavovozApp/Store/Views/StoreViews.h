#pragma once
// The store's views of the active table: choosing, creating, renaming and deleting views,
// their configuration edits, the visible grid with its display positions and the table's row
// window, the field choices of the board views, the filter prefill of new records, the change
// of a column's type, and the gallery, calendar and kanban states with their operations.
// Reached through SpreadsheetStore::views().
// Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SelectOption.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Editing/CellEditValues.h"
#include "Store/Views/CalendarDateReader.h"
#include "Store/Views/CalendarViewState.h"
#include "Store/Views/GalleryViewState.h"
#include "Store/Views/KanbanBoard.h"
#include "Store/Views/KanbanRecordField.h"
#include "Store/Views/RecordFormValues.h"
#include "Store/Views/RecordViewSnapshotRevision.h"
#include "Store/Views/RecordWriteResult.h"
#include "Store/Views/ViewDataRecords.h"
#include "Store/Views/ViewFieldChoice.h"
#include "Store/Views/VisibleGridCache.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;
struct RecordCardColumn;

class StoreViews {
public:
    explicit StoreViews(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    // --- view management and configuration edits ---
    // None of these passes the edit gate (adding a Status field does) or records an undo step;
    // outcomes are reported in the status text. With no active table they do nothing.

    // The view of the active table becomes active; saved with the next save, none scheduled.
    void selectView(const QUuid& viewID);
    // A grid or gallery view copied from the active view; kanban and calendar are refused.
    void createView(SheetViewType type);
    // A kanban view grouped by the table's single-select field `groupFieldID`.
    void createKanbanView(const QUuid& groupFieldID);
    // A new "Status" single-select field, then a kanban view grouped by it; a full save.
    void addStatusFieldAndCreateKanbanView();
    // Every view but the default one may go; the default view then becomes active.
    void deleteView(const QUuid& viewID);
    // The trimmed name; a blank one changes nothing. Names need not be unique.
    void renameView(const QUuid& viewID, const QString& name);
    // `base`, or `base` followed by " 2", " 3", ...: the first that no view has (exact text).
    static QString uniqueViewName(const QString& base, const QList<SheetView>& views);
    // Puts a "Status" single-select field ("To do", "In progress", "Done") into the first unused
    // placeholder column of `table`, else a new last column, and recomputes its formulas; the
    // field's id, or none when the edit gate refuses (its text is then the status).
    std::optional<QUuid> addStatusField(SpreadsheetSheet& table);

    // The change mechanism: the change runs on the active view, whose updatedAt is renewed, the
    // table is published and the selection kept visible. No dirty mark, no status text.
    void updateActiveView(const std::function<void(SheetView&)>& change);
    void setActiveViewColumnWidth(double width, qint64 column);
    // The sorts become one ascending or descending rule on the column (at least 1).
    void sortActiveView(qint64 column, ViewSortDirection direction);
    void showAllFieldsInActiveView();
    void clearActiveViewSorts();

    // The edits: each is the change followed by finishViewEdit with its own status text.
    void setActiveViewSearchText(const QString& text);
    // A `contains` rule with no value (not yet in effect) on the column, else on the first
    // visible column.
    void addFilter(std::optional<qint64> column = std::nullopt);
    void updateFilter(const ViewFilterRule& rule);
    void removeFilter(const QUuid& id);
    // An ascending rule, sorting last, on the column, else on the first visible column not yet
    // sorted by.
    void addSort(std::optional<qint64> column = std::nullopt);
    void updateSort(const ViewSortRule& rule);
    void removeSort(const QUuid& id);
    void clearSorts();
    void sortByColumn(qint64 column, ViewSortDirection direction);
    void showAllFields();
    void resizeColumn(qint64 column, double width);
    void toggleColumnVisibility(qint64 column);
    void hideColumnsInActiveView(const QList<qint64>& columns);
    // `from` and `to` are 1-based display positions of the visible columns.
    void moveColumnInActiveView(qint64 from, qint64 to);
    // The follow-up of every edit: the visible grid invalidated, the active view marked for the
    // save, isDirty set, then the status text.
    void finishViewEdit(const QString& statusText);

    // columnWidth(column, sheet, view) of the active table and view.
    double columnWidth(qint64 column) const;
    // A selected cell outside the visible grid moves to its first row and column, with the
    // range and the formula text.
    void ensureSelectionVisible();

    // --- the visible grid, grid positions and field choices ---

    // Rows and columns here are 1-based. "Actual" ones are the table's own; "display" ones are
    // positions in the visible grid. A row of a paged table stands for the record at
    // displayIndex row - 1 - header offset of the view's order, as StoreSelection::cellKey reads it.

    // The grid of the active view of the active table for the current revisions; rebuilt only
    // when it is stale. The workbook must have an active table.
    const VisibleGridCache& visibleGridCache();
    // The key of a grid of the table's view at the store's current counters.
    VisibleGridRevision visibleGridRevision(const SpreadsheetSheet& sheet, const SheetView& view) const;
    // Builds the grid of the table's view (counted in visibleGridComputationCount); the loaded
    // row window is used when it belongs to the table.
    VisibleGridCache makeVisibleGridCache(
        const SpreadsheetSheet& sheet, const SheetView& view, const VisibleGridRevision& revision);
    qint64 visibleGridComputationCount() const;
    // 1 to max(column count, 1): the view's order first, then the rest ascending, hidden ones
    // left out; column 1 alone when nothing remains.
    static QList<qint64> visibleColumns(const SpreadsheetSheet& sheet, const SheetView& view);
    // A table made only for the grid's layout: the shown columns' widths by display column and
    // the number of display rows.
    static SpreadsheetSheet layoutSheet(const SpreadsheetSheet& sheet, const QList<qint64>& rows,
        const QList<qint64>& columns, const SheetView& view, std::optional<qint64> displayRowCount);
    // The view's width of the column, else the table's, else defaultColumnWidth.
    static double columnWidth(qint64 column, const SpreadsheetSheet& sheet, const SheetView& view);
    static constexpr double defaultColumnWidth = 172.0;
    // The key of the kanban board, gallery and calendar states of the table's view.
    RecordViewSnapshotRevision recordViewSnapshotRevision(const SpreadsheetSheet& sheet, const SheetView& view) const;
    // The cache slot becomes empty; the next read rebuilds.
    void dropVisibleGridCache();
    // The kanban board, gallery and calendar states and their keys become absent.
    void invalidateRecordViewCaches();
    // The keys the record-view states were last built for.
    const std::optional<RecordViewSnapshotRevision>& cachedKanbanBoardRevision() const;
    void setCachedKanbanBoardRevision(const std::optional<RecordViewSnapshotRevision>& revision);
    const std::optional<RecordViewSnapshotRevision>& cachedGalleryViewStateRevision() const;
    void setCachedGalleryViewStateRevision(const std::optional<RecordViewSnapshotRevision>& revision);
    const std::optional<RecordViewSnapshotRevision>& cachedCalendarViewStateRevision() const;
    void setCachedCalendarViewStateRevision(const std::optional<RecordViewSnapshotRevision>& revision);

    // The display cell of an actual cell; none when its column is not shown. A row not shown
    // takes the row less the header offset.
    std::optional<CellAddress> displayPosition(qint64 row, qint64 column);
    // As displayPosition, but a row not shown is placed only beyond the table and the last
    // shown row (for fills that run past the end).
    std::optional<CellAddress> extendedDisplayPosition(qint64 row, qint64 column);
    // The actual cell shown at a display cell; past the shown rows and columns the display
    // numbers (rows plus the header offset) stand for themselves.
    CellAddress actualPosition(qint64 displayRow, qint64 displayColumn);
    CellAddress actualCellAddress(qint64 displayRow, qint64 displayColumn);
    // The actual cells at the top-left (start) and bottom-right (end) of the rectangle two
    // actual cells span on screen; the actual rectangle when either is not shown.
    CellRange selectionCorners(const CellAddress& from, const CellAddress& to);
    // Every cell of the rectangle two actual cells span on screen, rows top to bottom and cells
    // left to right as shown.
    QList<QList<CellAddress>> cellAddresses(const CellAddress& from, const CellAddress& to);
    QList<QList<CellAddress>> cellAddresses(qint64 displayTop, qint64 displayLeft, qint64 height, qint64 width);

    // The active table's (or the table's) name of the column, trimmed; its letters when it has none.
    QString columnTitle(qint64 column) const;
    static QString columnTitle(qint64 column, const SpreadsheetSheet& table);
    // Names the active table's column; a blank name does nothing. With a header row it is the
    // typed edit of row 1 (edit gate, undo step); without one the field keeps the name and no
    // record's value changes.
    void renameColumn(qint64 column, const QString& name);
    // Whether a record row of the table holds data, read from the table's cells; a row of the
    // active table's loaded window is first turned into its record's row.
    bool rowHasData(qint64 row, const SpreadsheetSheet& table) const;
    // The grid's rows in display order that hold data.
    QList<qint64> visibleRowsWithData();
    // Of the records the grid shows at display rows top...bottom (in either order), how many
    // hold data, counted over the whole table: a paged grid has loaded only some of them.
    qint64 dataRecordCount(qint64 topDisplayRow, qint64 bottomDisplayRow);

    // Fields a gallery may show or take as cover: those with a name or data, in column order,
    // selected when the gallery shows them.
    QList<ViewFieldChoice> galleryFieldChoices() const;
    // The same fields, selected when the calendar's events show them.
    QList<ViewFieldChoice> calendarFieldChoices() const;
    // The date fields, in column order, the calendar's start date field selected.
    QList<ViewFieldChoice> calendarDateFieldChoices() const;
    // The field's name is neither blank nor the placeholder "Field <column>", or a record holds
    // a value in the column.
    static bool columnHasNameOrData(qint64 column, const SpreadsheetSheet& table);
    // A column a new field may take over: placeholder or no name, text or no type, no options
    // and no record value.
    static bool columnIsUnusedPlaceholder(qint64 column, const SpreadsheetSheet& table);

    // --- filter prefill and column type change ---

    // Typing the first value into a record row without data: each active equals filter of
    // the active view on another column puts its trimmed value into that column's cell of
    // the row when its raw text is empty (`sheet` changed in place). The maps hold what the
    // filled cells were and are; both are empty when the row is not a record row or already
    // holds data. Called before the edited cell is written.
    CellEditValues::Snapshots prefillFilterValues(qint64 row, qint64 column, SpreadsheetSheet& sheet) const;
    // Passes the edit gate, then gives the active table's column the type with its default
    // options (select options gathered from the values, whose cells are rewritten), publishes
    // the table for a full save and says "Changed column type". No undo step.
    void changeColumnType(SheetColumnType type, qint64 column);
    // The options a column starts with as a single or multiple select: its data rows' labels
    // in order, each once by folded label, with fresh ids and no colours; none for other types.
    static QList<SelectOption> initialSelectOptions(qint64 column, SheetColumnType type, const SpreadsheetSheet& sheet);
    // Each data cell of a select column holds its labels matched to the options (options
    // added for new labels), joined with ", "; a cell left without labels is removed.
    static void normalizeSelectCells(qint64 column, SpreadsheetSheet& sheet);

    // --- gallery and calendar states (StoreViewsGallery.cpp, StoreViewsCalendar.cpp) ---
    // Each state is of the active view of the active table, rebuilt only when its
    // recordViewSnapshotRevision changed. The workbook must have an active table. Cards and
    // events are titled "Record <n>" (the record's place in the table) when the title is blank.

    const GalleryViewState& galleryViewState();
    // The table's fields in column order that have a name or data, leaving out `excluding` and
    // the hidden columns: the first six.
    static QList<QUuid> defaultRecordViewFieldIDs(
        const SpreadsheetSheet& table, const std::optional<QUuid>& excluding, const QSet<qint64>& hiddenColumns);
    // The view's gallery fields that are shown and in use, else the default six.
    static QList<QUuid> galleryVisibleFieldIDs(const SpreadsheetSheet& table, const SheetView& view);
    // The first visible field's column, else the first column in use, else 1.
    static qint64 galleryTitleColumn(const SpreadsheetSheet& table, const QList<QUuid>& visibleFieldIDs);
    // The first `limit` non-empty display texts of the row's columns, trimmed.
    static QList<GalleryCardField> cardFields(
        qint64 row, const QList<qint64>& columns, const SpreadsheetSheet& table, qsizetype limit);

    // Events titled by the table's first field in use (not the date field), with up to three
    // values of the view's calendar fields under the title.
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

    // --- calendar setup (StoreViewsCalendarSetup.cpp); no undo step ---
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

    // --- kanban board and operations (StoreViewsKanban.cpp, StoreViewsKanbanOperations.cpp) ---

    // Cards titled by the table's first field in use (not the group field), with up to four
    // values of the view's kanban fields under the title.
    const KanbanBoard& kanbanBoard();
    // The board of the table's view; the table is the active table or a copy of it.
    KanbanBoard buildKanbanBoard(const SpreadsheetSheet& table, const SheetView& view);
    // The view's kanban fields in use, without the group field; else the default four.
    static QList<QUuid> kanbanVisibleFieldIDs(
        const SpreadsheetSheet& table, const SheetView& view, const std::optional<QUuid>& groupFieldID);
    // The first four fields in column order that have a name or data, leaving out `excluding`.
    static QList<QUuid> defaultKanbanVisibleFieldIDs(
        const SpreadsheetSheet& table, const std::optional<QUuid>& excluding);
    // The first column in use other than the group column; the group column when there is none.
    static qint64 kanbanTitleColumn(const SpreadsheetSheet& table, qint64 groupColumn);
    static KanbanCard kanbanCard(const QUuid& recordID, qint64 row, const SpreadsheetSheet& table, qint64 titleColumn,
        const QList<qint64>& fieldColumns);

    // The single-select fields of the active table, in column order, the group field selected.
    QList<KanbanFieldChoice> kanbanGroupFieldChoices() const;
    // Groups the active view by the single-select field (its kind unchanged): no hidden
    // options, the field left out of the card fields; "Choose a Single select field" otherwise.
    void setKanbanGroupField(const QUuid& fieldID);
    // A new Status field (edit gate); the active view becomes a kanban view grouped by it.
    void addKanbanStatusField();
    // The change on the active view of the active table, published; no dirty mark or status.
    void updateActiveKanbanView(const std::function<void(SheetView&)>& change);
    // The column of the active view's group field while it is a single-select field.
    std::optional<qint64> activeKanbanGroupColumn() const;
    // Writes the option's label (else the trimmed group value, else nothing) into the record's
    // group cell as a typed edit with its undo step; "Moved card to ...".
    void moveKanbanCard(const QUuid& recordID, const std::optional<QUuid>& optionID,
        const std::optional<QString>& groupValue = std::nullopt);
    // The record sheet's lines: every field in use, in column order, with the record's raw texts.
    QList<KanbanRecordField> kanbanRecordFields(const QUuid& recordID) const;
    // The same lines for a new record in the column: empty, the group field set to its value.
    QList<KanbanRecordField> newKanbanRecordFields(const KanbanBoardColumn& column) const;
    // The record sheet's save of a new record, the group value among its texts: the shared record
    // write (a free row of the whole table, changed fields only, links by id, refusals reported
    // with the status "Added record"); no record when nothing could be written.
    RecordWriteResult addKanbanRecord(const RecordFormValues& values);
    // The save of an edited card: only what changed, as one undo step; "Updated card".
    RecordWriteResult updateKanbanRecord(const QUuid& recordID, const RecordFormValues& values);

private:
    SpreadsheetStore& m_store;

    // --- helpers of view management and configuration edits ---
    std::optional<SpreadsheetSheet> activeTable() const;
    // The copy replaces the active table of the workbook.
    void publishActiveTable(const SpreadsheetSheet& table);
    // A copy of the active view with a fresh id, the name and type, not default, made now.
    static SheetView viewCopiedFrom(const SheetView& active, const QString& name, SheetViewType type);
    // Appends the view to the table, makes it active, publishes and finishes the edit.
    void addActiveView(SpreadsheetSheet& table, SheetView view);
    // The Kanban view on the field of the normalised table.
    void addKanbanView(SpreadsheetSheet& table, const QUuid& groupFieldID);
    // The raw text of the record cell the grid shows at the address.
    QString rawTextShownAt(const CellAddress& address) const;

    // --- the visible grid, grid positions and field choices ---
    // The paged and in-memory halves of makeVisibleGridCache: rows, visibleDataRowCount,
    // rowsWithData and displayRowCount of the grid.
    static void fillPagedRows(VisibleGridCache& cache, const SpreadsheetSheet& sheet, const TableDataWindow& window);
    static void fillMemoryRows(VisibleGridCache& cache, const SpreadsheetSheet& sheet, const SheetView& view,
        const QList<ViewFilterRule>& filters);
    QList<ViewFieldChoice> fieldChoices(const QList<QUuid>& selected) const;
    // The view's records with data while the grid pages a large table whose records are all
    // in memory, kept while the table's content and the view's rules stay; null otherwise.
    const ViewDataRecords* pagedViewDataRecords(
        const SpreadsheetSheet& sheet, const SheetView& view, const QList<ViewFilterRule>& filters);

    // --- record views: helpers ---
    // The rows the view lets through that hold data, in its order, as the table's own rows:
    // the whole table in memory, also while the grid shows a page of it.
    QList<qint64> recordViewRows(const SpreadsheetSheet& table, const SheetView& view);
    // cardFields of columns whose names and types were read once.
    static QList<GalleryCardField> cardFields(
        qint64 row, const QList<RecordCardColumn>& columns, const SpreadsheetSheet& table, qsizetype limit);
    static KanbanCard kanbanCard(const QUuid& recordID, qint64 row, const SpreadsheetSheet& table, qint64 titleColumn,
        const QList<RecordCardColumn>& fieldColumns);
    // The first column of each id that names a field, in list order.
    static QList<qint64> fieldColumns(const QList<QUuid>& ids, const SpreadsheetSheet& table);
    // The trimmed display text of the title column, else "Record <n>".
    static QString recordTitle(qint64 row, qint64 titleColumn, const SpreadsheetSheet& table);
    // The title column of board cards and calendar events: the first column in use other than
    // the one that places the record (group or date column), else that one.
    static qint64 primaryTitleColumn(const SpreadsheetSheet& table, qint64 boardColumn);
    // The active table with normalised views, or none.
    std::optional<SpreadsheetSheet> normalizedActiveTable() const;
    // Puts a field of the type named `name` into the first unused placeholder column, else a
    // new last column, then recomputes the table's formulas; none when the edit gate refuses.
    std::optional<QUuid> addNamedField(
        SpreadsheetSheet& table, const QString& name, SheetColumnType type, const std::optional<FieldOptions>& options);
    // Appends a calendar view on the date field to the normalised table and publishes it.
    void addCalendarView(SpreadsheetSheet& table, const QUuid& dateFieldID);
    // The record sheet's lines of the record's row (or of a new record when none).
    QList<KanbanRecordField> recordSheetFields(std::optional<qint64> row) const;

    // --- filter prefill and column type change: helpers ---
    std::optional<FieldOptions> columnTypeOptions(
        SheetColumnType type, qint64 column, const SpreadsheetSheet& table) const;

    // --- state of the visible grid ---
    std::optional<VisibleGridCache> m_visibleGridCache;
    std::optional<std::pair<ViewDataRecordsKey, std::optional<ViewDataRecords>>> m_viewDataRecords;
    qint64 m_visibleGridComputationCount = 0;
    std::optional<RecordViewSnapshotRevision> m_cachedKanbanBoardRevision;
    std::optional<RecordViewSnapshotRevision> m_cachedGalleryViewStateRevision;
    std::optional<RecordViewSnapshotRevision> m_cachedCalendarViewStateRevision;
    std::optional<KanbanBoard> m_cachedKanbanBoard;
    // The last board once it is stale, kept until the next build refills its card lists:
    // freeing a large board's cards and allocating them anew costs more than filling them.
    std::optional<KanbanBoard> m_staleKanbanBoard;
    std::optional<GalleryViewState> m_cachedGalleryViewState;
    std::optional<CalendarViewState> m_cachedCalendarViewState;
    CalendarDateReader m_calendarDates;
};

} // namespace zavovoz
