// Display and actual positions of the active view's grid, the cells a selection covers, a
// column's title and rename, and whether a row holds data.
#include "Store/Views/StoreViews.h"

#include "Model/ViewRowRules.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Selection/StoreSelection.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The number of rows above the first record: 1 when row 1 holds the field names, otherwise 0.
qint64 activeHeaderOffset(const SpreadsheetStore& store)
{
    return store.workbook().activeSheet().usesHeaderRow() ? 1 : 0;
}

} // namespace

// A column the view does not show has no position, so the result is empty. A row that is not in
// the grid still gets one by arithmetic: with a header row, row 8 gives display row 7.
std::optional<CellAddress> StoreViews::displayPosition(qint64 row, qint64 column)
{
    const VisibleGridCache& cache = visibleGridCache();
    const auto displayColumn = cache.columnDisplayIndexByActual.constFind(column);
    if (displayColumn == cache.columnDisplayIndexByActual.cend())
        return std::nullopt;
    const auto displayRow = cache.rowDisplayIndexByActual.constFind(row);
    if (displayRow != cache.rowDisplayIndexByActual.cend())
        return CellAddress(*displayRow, *displayColumn);
    return CellAddress(row - activeHeaderOffset(m_store), *displayColumn);
}

// Stricter than displayPosition about rows: one that lies inside the table but is not shown gives
// nullopt, and only rows past the end are placed after the last one shown.
std::optional<CellAddress> StoreViews::extendedDisplayPosition(qint64 row, qint64 column)
{
    const VisibleGridCache& cache = visibleGridCache();
    const auto displayColumn = cache.columnDisplayIndexByActual.constFind(column);
    if (displayColumn == cache.columnDisplayIndexByActual.cend())
        return std::nullopt;
    if (const auto displayRow = cache.rowDisplayIndexByActual.constFind(row);
        displayRow != cache.rowDisplayIndexByActual.cend())
        return CellAddress(*displayRow, *displayColumn);
    const QList<qint64>& rows = cache.grid.rows;
    // With no rows shown, counting starts after the header row if there is one.
    const qint64 lastShown = rows.isEmpty() ? activeHeaderOffset(m_store) : rows.last();
    if (row <= m_store.workbook().activeSheet().rowCountHint() || row <= lastShown)
        return std::nullopt;
    // With a header row, rows 2, 5 and 9 shown and a row count of 10, row 12 gives 3 + (12 - 9) =
    // 6, while row 10 is inside the table and was turned away above.
    return CellAddress(rows.size() + (row - lastShown), *displayColumn);
}

// Display positions count from 1 and the grid lists from 0. Outside the grid a row is shifted by
// the header and a column is kept: with three rows shown and a header row, display row 20 gives
// row 21. It therefore answers for positions below or beside the grid too, without checking that
// they exist.
CellAddress StoreViews::actualPosition(qint64 displayRow, qint64 displayColumn)
{
    const VisibleGrid& grid = visibleGridCache().grid;
    const qint64 row = displayRow >= 1 && displayRow <= grid.rows.size() ? grid.rows.at(displayRow - 1)
                                                                         : displayRow + activeHeaderOffset(m_store);
    const qint64 column = displayColumn >= 1 && displayColumn <= grid.columns.size()
        ? grid.columns.at(displayColumn - 1)
        : displayColumn;
    return CellAddress(row, column);
}

CellAddress StoreViews::actualCellAddress(qint64 displayRow, qint64 displayColumn)
{
    return actualPosition(displayRow, displayColumn);
}

// The corners are put in order as the user sees them, not by row number. When a sort shows row 9
// above row 2, the top corner is row 9 and the bottom corner row 2, which is why asWritten is used
// for the result.
CellRange StoreViews::selectionCorners(const CellAddress& from, const CellAddress& to)
{
    const std::optional<CellAddress> first = displayPosition(from.row, from.column);
    const std::optional<CellAddress> second = displayPosition(to.row, to.column);
    if (first && second) {
        const CellRange shown(*first, *second);
        return CellRange::asWritten(
            actualPosition(shown.start.row, shown.start.column), actualPosition(shown.end.row, shown.end.column));
    }
    // A corner in a hidden column has no display position, so the range is taken by table position
    // instead.
    return CellRange(from, to);
}

// Lists the cells a selection covers, line by line in display order, so filtered rows and hidden
// columns between the corners are left out. If either corner's column is hidden, the plain
// rectangle of the table is returned, with whatever lies in it.
QList<QList<CellAddress>> StoreViews::cellAddresses(const CellAddress& from, const CellAddress& to)
{
    const std::optional<CellAddress> first = displayPosition(from.row, from.column);
    const std::optional<CellAddress> second = displayPosition(to.row, to.column);
    if (first && second) {
        const CellRange shown(*first, *second);
        return cellAddresses(shown.start.row, shown.start.column, shown.end.row - shown.start.row + 1,
            shown.end.column - shown.start.column + 1);
    }
    const CellRange actual(from, to);
    return CellAddress::rectangle(actual.start.row, actual.start.column, actual.end.row - actual.start.row + 1,
        actual.end.column - actual.start.column + 1);
}

// Takes display coordinates, unlike the overload above. A height below 1 gives no lines; a width
// below 1 gives the full number of lines, each of them empty.
QList<QList<CellAddress>> StoreViews::cellAddresses(qint64 displayTop, qint64 displayLeft, qint64 height, qint64 width)
{
    QList<QList<CellAddress>> result;
    if (height < 1)
        return result;
    result.reserve(height);
    for (qint64 displayRow = displayTop; displayRow < displayTop + height; ++displayRow) {
        QList<CellAddress> line;
        // The width may be negative here, and a negative size must not reach reserve.
        line.reserve(std::max<qint64>(width, 0));
        for (qint64 displayColumn = displayLeft; displayColumn < displayLeft + width; ++displayColumn)
            line.append(actualPosition(displayRow, displayColumn));
        result.append(line);
    }
    return result;
}

QString StoreViews::columnTitle(qint64 column) const { return columnTitle(column, m_store.workbook().activeSheet()); }

// Gives a text to show even for a field without a name, using the column's letters; a column below
// 1 is treated as column 1.
QString StoreViews::columnTitle(qint64 column, const SpreadsheetSheet& table)
{
    const qint64 clamped = std::max<qint64>(column, 1);
    // The table's own name of the field when row 1 is a record, so that a record's value is
    // never taken for the field's name.
    const QString name = TextServices::trimmed(table.fieldName(clamped));
    return name.isEmpty() ? CellAddress::columnLetters(clamped) : name;
}

// The name is stored in one of two places. Which one depends on whether row 1 of the active sheet
// holds the names, and a blank name changes nothing in either case.
void StoreViews::renameColumn(qint64 column, const QString& name)
{
    const QString trimmed = TextServices::trimmed(name);
    if (trimmed.isEmpty())
        return;
    const qint64 clamped = std::max<qint64>(column, 1);
    // Here the name is a cell of row 1, so renaming is an ordinary cell edit and can be undone
    // like one.
    if (m_store.workbook().activeSheet().usesHeaderRow()) {
        m_store.editing().setCellValue(trimmed, 1, clamped, UndoRecording::record);
        return;
    }
    // Row 1 is a record here: the name goes to the field alone.
    if (!m_store.ensureCanEdit())
        return;
    Workbook workbook = m_store.workbook();
    SpreadsheetSheet table = workbook.activeSheet();
    table.setFieldName(clamped, trimmed);
    // Naming a column past the end widens the table, and the new column needs an ID before its
    // field is marked as changed.
    if (clamped > table.columnCountHint()) {
        table.setColumnCountHint(clamped);
        table.ensureStableIdentifiers();
    }
    workbook.setActiveSheet(table);
    m_store.setWorkbook(workbook);
    // Only this field is marked, after the workbook holds the new name; the records are not
    // changed by a rename.
    m_store.dirtyMarks().markFieldDirty(clamped, table);
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Renamed field"));
}

bool StoreViews::rowHasData(qint64 row, const SpreadsheetSheet& table) const
{
    // Row numbers above the first record belong to the header or lie outside the table, so they
    // never count as data.
    if (row < table.firstRecordRow())
        return false;
    // A row of the loaded window stands for a place in the view's order; the whole table is in
    // memory, so the record's own row answers (the window's rows may be any part of the order).
    qint64 tableRow = row;
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    if (window && window->tableID == table.id()) {
        // The cell key serves only to find the record ID, so column 1 does as well as another.
        const std::optional<TableCellKey> key = m_store.selection().cellKey(CellAddress(row, 1), table);
        const std::optional<qint64> recordRow = key ? table.rowForRecordID(key->recordID) : std::nullopt;
        // A place in the window without a key, or whose record is not in the table, counts as
        // empty.
        if (!recordRow)
            return false;
        tableRow = *recordRow;
    }
    return ViewRowRules::rowHasData(tableRow, table);
}

QList<qint64> StoreViews::visibleRowsWithData()
{
    const VisibleGridCache& cache = visibleGridCache();
    QList<qint64> rows;
    // The smaller of the two numbers is enough, as the result cannot hold more rows than the grid.
    rows.reserve(std::min(cache.visibleDataRowCount, cache.grid.rows.size()));
    for (const qint64 row : cache.grid.rows) {
        if (cache.rowsWithData.contains(row))
            rows.append(row);
    }
    return rows;
}

// Takes display rows in either order and raises the lower one to 1: the pair 8 and -1 counts
// display rows 1 to 8. Rows shown without data are not counted.
qint64 StoreViews::dataRecordCount(qint64 topDisplayRow, qint64 bottomDisplayRow)
{
    const VisibleGridCache& cache = visibleGridCache();
    const qint64 top = std::max<qint64>(std::min(topDisplayRow, bottomDisplayRow), 1);
    const qint64 bottom = std::max(topDisplayRow, bottomDisplayRow);
    SpreadsheetSheet sheet = m_store.workbook().activeSheet();
    sheet.normalizeViews();
    // When a page is loaded its grid covers only part of the view, so the records of the whole
    // view are counted if they are available; a null pointer leads to the count from the grid
    // below.
    if (const ViewDataRecords* records = pagedViewDataRecords(sheet, sheet.activeView(), cache.revision.filters))
        return records->countBetween(top, bottom);
    const QList<qint64>& rows = cache.grid.rows;
    qint64 count = 0;
    // Stops at the last row of the grid, so a selection that reaches into the empty area below
    // adds nothing.
    for (qint64 displayRow = top; displayRow <= std::min<qint64>(bottom, rows.size()); ++displayRow) {
        if (cache.rowsWithData.contains(rows.at(displayRow - 1)))
            ++count;
    }
    return count;
}

} // namespace zavovoz
