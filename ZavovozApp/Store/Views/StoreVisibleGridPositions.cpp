// Display and actual positions of the active view's grid, the cells a selection covers, and
// whether a row holds data.
#include "Store/Views/StoreVisibleGrid.h"

#include "Model/ViewRowRules.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Selection/StoreSelection.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The number of rows above the first record: 1 with a header row, else 0. A display row that the
// grid does not list is turned into an actual row by adding it, and back by subtracting it.
qint64 activeHeaderOffset(const DocumentState& store) { return store.workbook().activeSheet().usesHeaderRow() ? 1 : 0; }

} // namespace

std::optional<CellAddress> StoreVisibleGrid::displayPosition(qint64 row, qint64 column)
{
    // The reference points into the store's single cache slot, so it holds only until the grid is
    // rebuilt or dropped.
    const VisibleGridCache& cache = visibleGridCache();
    const auto displayColumn = cache.columnDisplayIndexByActual.constFind(column);
    if (displayColumn == cache.columnDisplayIndexByActual.cend())
        return std::nullopt;
    const auto displayRow = cache.rowDisplayIndexByActual.constFind(row);
    if (displayRow != cache.rowDisplayIndexByActual.cend())
        return CellAddress(*displayRow, *displayColumn);
    // A row the filter leaves out still gets an address, so a result proves only that the column
    // is shown. With a header row, unlisted row 7 gives display row 6.
    return CellAddress(row - activeHeaderOffset(m_store), *displayColumn);
}

std::optional<CellAddress> StoreVisibleGrid::extendedDisplayPosition(qint64 row, qint64 column)
{
    const VisibleGridCache& cache = visibleGridCache();
    const auto displayColumn = cache.columnDisplayIndexByActual.constFind(column);
    if (displayColumn == cache.columnDisplayIndexByActual.cend())
        return std::nullopt;
    if (const auto displayRow = cache.rowDisplayIndexByActual.constFind(row);
        displayRow != cache.rowDisplayIndexByActual.cend())
        return CellAddress(*displayRow, *displayColumn);
    const QList<qint64>& rows = cache.grid.rows;
    const qint64 header = activeHeaderOffset(m_store);
    // A paged grid counts the view's records past the rows it has loaded: such a row stands for
    // the record at its place of the view's order, as actualPosition reads it back.
    const qint64 place = row - header;
    // With a header row, 200 loaded rows and a display count of 1000, row 501 has place 500 and
    // lands on display row 500. A grid filled from memory leaves displayRowCount unset and skips
    // this branch.
    if (place > rows.size() && cache.grid.displayRowCount && place <= *cache.grid.displayRowCount)
        return CellAddress(place, *displayColumn);
    // The last row in display order, which under a sort need not be the highest number.
    const qint64 lastShown = rows.isEmpty() ? header : rows.last();
    // A row inside the table that the grid does not list has no place on screen.
    if (row <= m_store.workbook().activeSheet().rowCountHint() || row <= lastShown)
        return std::nullopt;
    // Rows past the end continue below the grid at the same distance. With rows 2, 5, 11 shown and
    // a row count of 10, row 13 goes to display row 3 + (13 - 11) = 5.
    return CellAddress(rows.size() + (row - lastShown), *displayColumn);
}

CellAddress StoreVisibleGrid::actualPosition(qint64 displayRow, qint64 displayColumn)
{
    const VisibleGrid& grid = visibleGridCache().grid;
    const qint64 row = displayRow >= 1 && displayRow <= grid.rows.size() ? grid.rows.at(displayRow - 1)
                                                                         : displayRow + activeHeaderOffset(m_store);
    const qint64 column = displayColumn >= 1 && displayColumn <= grid.columns.size()
        ? grid.columns.at(displayColumn - 1)
        : displayColumn;
    return CellAddress(row, column);
}

CellAddress StoreVisibleGrid::actualCellAddress(qint64 displayRow, qint64 displayColumn)
{
    return actualPosition(displayRow, displayColumn);
}

CellRange StoreVisibleGrid::selectionCorners(const CellAddress& from, const CellAddress& to)
{
    const std::optional<CellAddress> first = displayPosition(from.row, from.column);
    const std::optional<CellAddress> second = displayPosition(to.row, to.column);
    // Either position is missing only when its column is not shown; a row alone never causes the
    // fallback.
    if (first && second) {
        // The corners are ordered on screen first and then mapped back. With rows shown as 9, 2,
        // 5, a selection of rows 2 and 9 starts at 9 and ends at 2, so the result must keep that
        // order.
        const CellRange shown(*first, *second);
        return CellRange::asWritten(
            actualPosition(shown.start.row, shown.start.column), actualPosition(shown.end.row, shown.end.column));
    }
    return CellRange(from, to);
}

QList<QList<CellAddress>> StoreVisibleGrid::cellAddresses(const CellAddress& from, const CellAddress& to)
{
    const std::optional<CellAddress> first = displayPosition(from.row, from.column);
    const std::optional<CellAddress> second = displayPosition(to.row, to.column);
    if (first && second) {
        // The rectangle is walked in display rows. With rows shown as 9, 2, 5, going from 9 to 5
        // gives three lines, 9, 2 and 5, not the actual rows 5 to 9.
        const CellRange shown(*first, *second);
        return cellAddresses(shown.start.row, shown.start.column, shown.end.row - shown.start.row + 1,
            shown.end.column - shown.start.column + 1);
    }
    const CellRange actual(from, to);
    return CellAddress::rectangle(actual.start.row, actual.start.column, actual.end.row - actual.start.row + 1,
        actual.end.column - actual.start.column + 1);
}

QList<QList<CellAddress>> StoreVisibleGrid::cellAddresses(
    qint64 displayTop, qint64 displayLeft, qint64 height, qint64 width)
{
    QList<QList<CellAddress>> result;
    // No height gives an empty list, while a width below 1 gives one empty line per row.
    if (height < 1)
        return result;
    result.reserve(height);
    for (qint64 displayRow = displayTop; displayRow < displayTop + height; ++displayRow) {
        QList<CellAddress> line;
        line.reserve(std::max<qint64>(width, 0));
        for (qint64 displayColumn = displayLeft; displayColumn < displayLeft + width; ++displayColumn)
            line.append(actualPosition(displayRow, displayColumn));
        result.append(line);
    }
    return result;
}

bool StoreVisibleGrid::rowHasData(qint64 row, const SpreadsheetSheet& table) const
{
    // The header row is never a record.
    if (row < table.firstRecordRow())
        return false;
    // A row of the loaded page names a record of the view's order: its own row answers. A
    // place of the order outside the page counts as holding data, as the visible grid counts
    // the rows of a large paged table, without reading the whole order while painting.
    const std::optional<TableRow> tableRow
        = m_areas.selection().tableRow(ViewRow(row), table, StoreSelection::RecordLookup::loadedPage);
    if (tableRow)
        return ViewRowRules::rowHasData(tableRow->number(), table);
    // Reached when the row did not resolve to a table row. The difference is a zero-based place:
    // with first record row 2 and 1000 records, row 1001 is place 999 and counts, row 1002 does
    // not.
    const std::optional<TableDataWindow>& page = m_store.activeTableDataWindow();
    return page && page->tableID == table.id() && table.recordsLoaded()
        && row - table.firstRecordRow() < page->totalRowCount;
}

QList<qint64> StoreVisibleGrid::visibleRowsWithData()
{
    const VisibleGridCache& cache = visibleGridCache();
    QList<qint64> rows;
    // For a large paged table the count covers the whole view, so the listed rows bound the
    // reservation.
    rows.reserve(std::min(cache.visibleDataRowCount, cache.grid.rows.size()));
    for (const qint64 row : cache.grid.rows) {
        // This drops the spare row and the rows that stand in for records above the loaded window.
        if (cache.rowsWithData.contains(row))
            rows.append(row);
    }
    return rows;
}

qint64 StoreVisibleGrid::dataRecordCount(qint64 topDisplayRow, qint64 bottomDisplayRow)
{
    const VisibleGridCache& cache = visibleGridCache();
    const qint64 top = std::max<qint64>(std::min(topDisplayRow, bottomDisplayRow), 1);
    const qint64 bottom = std::max(topDisplayRow, bottomDisplayRow);
    // Normalized as in visibleGridCache, so the view read here is the one the grid was built for.
    SpreadsheetSheet sheet = m_store.workbook().activeSheet();
    sheet.normalizeViews();
    // Null also while a background count is still running; until it arrives, the answer comes from
    // the loaded rows below.
    if (const ViewDataRecords* records = pagedViewDataRecords(sheet, sheet.activeView(), cache.revision.filters))
        return records->countBetween(top, bottom);
    const QList<qint64>& rows = cache.grid.rows;
    qint64 count = 0;
    // Display rows past the listed ones add nothing: with 200 listed, a range of 150 to 500 is
    // checked only up to 200.
    for (qint64 displayRow = top; displayRow <= std::min<qint64>(bottom, rows.size()); ++displayRow) {
        if (cache.rowsWithData.contains(rows.at(displayRow - 1)))
            ++count;
    }
    return count;
}

} // namespace zavovoz
