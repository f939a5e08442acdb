#pragma once
// The store's visible grid of the active view of the active table: its rows and columns for
// the current revisions, the layout table it is drawn from, the display and actual positions
// of its cells, the rows that hold data, and the rows and keys the boards are built from.
// Reached through SpreadsheetStore::visibleGrid().
// Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Views/RecordViewSnapshotRevision.h"
#include "Store/Views/ViewDataRecords.h"
#include "Store/Views/VisibleGridCache.h"

#include <QList>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

class QObject;
class QThreadPool;

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreVisibleGrid {
public:
    StoreVisibleGrid(StoreContext& store, StoreAreas& areas);
    // Waits for a count of a view's records still running on its thread.
    ~StoreVisibleGrid();
    StoreVisibleGrid(const StoreVisibleGrid&) = delete;
    StoreVisibleGrid& operator=(const StoreVisibleGrid&) = delete;

    // A table of a local project of at least this many records, whole in memory, has its
    // view's order and counts worked out off the main thread.
    static constexpr qint64 backgroundOrderRecords = SheetSortIndexes::largeTableRecords;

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
    // The cache slot becomes empty; the next read rebuilds.
    void dropVisibleGridCache();
    // 1 to max(column count, 1): the view's order first, then the rest ascending, hidden ones
    // left out; column 1 alone when nothing remains.
    static QList<qint64> visibleColumns(const SpreadsheetSheet& sheet, const SheetView& view);
    // A table made only for the grid's layout: the shown columns' widths by display column and
    // the number of display rows.
    static SpreadsheetSheet layoutSheet(const SpreadsheetSheet& sheet, const QList<qint64>& rows,
        const QList<qint64>& columns, const SheetView& view, std::optional<qint64> displayRowCount);

    // The display cell of an actual cell; none when its column is not shown. A row not shown
    // takes the row less the header offset.
    std::optional<CellAddress> displayPosition(qint64 row, qint64 column);
    // As displayPosition, but a row not shown is placed only past the rows the grid has loaded
    // (the record at that place of a paged view's order), or beyond the table and the last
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

    // Whether a record row of the table holds data, read from the table's cells; a row of the
    // active table's loaded window is first turned into its record's row.
    bool rowHasData(qint64 row, const SpreadsheetSheet& table) const;
    // The grid's rows in display order that hold data.
    QList<qint64> visibleRowsWithData();
    // Of the records the grid shows at display rows top...bottom (in either order), how many
    // hold data, counted over the whole table: a paged grid has loaded only some of them.
    qint64 dataRecordCount(qint64 topDisplayRow, qint64 bottomDisplayRow);

    // --- what the boards are built from ---
    // The rows the view lets through that hold data, in its order, as the table's own rows:
    // the whole table in memory, also while the grid shows a page of it.
    QList<qint64> recordViewRows(const SpreadsheetSheet& table, const SheetView& view);
    // The same rows read from the table's cells alone, as for a table whole in memory; any thread.
    static QList<qint64> memoryRecordViewRows(const SpreadsheetSheet& table, const SheetView& view);
    // The key of the kanban board, gallery and calendar states of the table's view.
    RecordViewSnapshotRevision recordViewSnapshotRevision(const SpreadsheetSheet& sheet, const SheetView& view) const;

private:
    StoreContext& m_store;
    StoreAreas& m_areas;

    // The paged and in-memory halves of makeVisibleGridCache: rows, visibleDataRowCount,
    // rowsWithData and displayRowCount of the grid.
    static void fillPagedRows(VisibleGridCache& cache, const SpreadsheetSheet& sheet, const TableDataWindow& window);
    static void fillMemoryRows(VisibleGridCache& cache, const SpreadsheetSheet& sheet, const SheetView& view,
        const QList<ViewFilterRule>& filters);
    // A table whose rows are ordered in the background while its window is on its way: no row
    // of it yet, only a spare row past its records.
    static void fillAwaitedRows(VisibleGridCache& cache, const SpreadsheetSheet& sheet);
    bool ordersInBackground(const SpreadsheetSheet& sheet) const;
    // Starts counting the view's records off the main thread; the grid is refreshed when the
    // count is in.
    void countInBackground(
        const ViewDataRecordsKey& key, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters);
    // The view's records with data while the grid pages a large table whose records are all
    // in memory, kept while the table's content and the view's rules stay; null otherwise.
    const ViewDataRecords* pagedViewDataRecords(
        const SpreadsheetSheet& sheet, const SheetView& view, const QList<ViewFilterRule>& filters);

    std::optional<VisibleGridCache> m_visibleGridCache;
    std::optional<std::pair<ViewDataRecordsKey, std::optional<ViewDataRecords>>> m_viewDataRecords;
    // The count running off the main thread, its key, and what tells it it is no longer wanted.
    std::optional<ViewDataRecordsKey> m_countingKey;
    std::shared_ptr<std::atomic<bool>> m_countingStale;
    std::unique_ptr<QObject> m_countContext;
    std::unique_ptr<QThreadPool> m_countPool;
    qint64 m_visibleGridComputationCount = 0;
};

} // namespace zavovoz
