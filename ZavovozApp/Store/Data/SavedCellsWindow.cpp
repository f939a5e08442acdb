/*
 * Patches a copy of the shown row window after a save instead of reading the file again. The
 * checks come first: how far the save reached, which fields the window shows, and which columns
 * the view's rules name. Saved columns are then turned into field ids, because a window keys its
 * cells by field, and each row's display index is turned into a table row through the places. A
 * failed check gives no window, even midway through the rows, and the partly patched copy is
 * dropped.
 */
#include "Store/Data/SavedCellsWindow.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Persistence/Window/SheetWindowCells.h"

#include <QSet>
#include <vector>

namespace zavovoz {

namespace {

bool writesOnlyCellsOf(const ProjectDirtySet& written, const SpreadsheetSheet& table)
{
    // A save that lists no cells at all passes too; the window then comes back unchanged.
    return written.tableID == table.id() && !written.requiresFullSave && !written.containsCrossTableChanges
        && written.changedViews.isEmpty() && written.changedFields.isEmpty() && written.changedRecords.isEmpty();
}

// Cells a window reads from the file beside the table's own: a link's names, a lookup's
// values and the record times, which the save itself may change.
bool showsCellsOfTheFile(const TableDataWindow& window)
{
    // One such field rules out the whole window, even when no saved cell lies in its column.
    for (const TableDataField& field : window.fields) {
        if (capabilities(field.type).derived || isTimestamp(field.type))
            return true;
    }
    return false;
}

bool viewNamesAny(const SheetView& view, const QSet<qint64>& columns)
{
    // Filters count only as activeFilters() gives them, while every entry of sorts counts.
    for (const ViewFilterRule& rule : view.activeFilters()) {
        if (columns.contains(rule.column))
            return true;
    }
    for (const ViewSortRule& rule : view.sorts) {
        if (columns.contains(rule.column))
            return true;
    }
    return false;
}

} // namespace

std::optional<TableDataWindow> SavedCellsWindow::shownAfterSave(const TableDataWindow& shown,
    const SpreadsheetSheet& table, const std::vector<qint32>& places, const ProjectDirtySet& written)
{
    if (!writesOnlyCellsOf(written, table) || !table.recordsLoaded() || shown.tableID != table.id()
        || showsCellsOfTheFile(shown))
        return std::nullopt;
    // Deleted cells count like changed ones, since emptying a cell can also move its record in a
    // filter or sort. Changes at (5, 2) and (9, 2) with a deletion at (7, 4) give columns 2 and 4.
    QSet<qint64> savedColumns;
    for (const CellAddress& address : written.changedCells)
        savedColumns.insert(address.column);
    for (const CellAddress& address : written.deletedCells)
        savedColumns.insert(address.column);
    if (viewNamesAny(table.activeView(), savedColumns))
        return std::nullopt;
    struct Column {
        qint64 column = 0;
        QUuid fieldID;
        SheetColumnType type = SheetColumnType::text;
    };
    // The saved columns the window shows a stored cell of, as its read takes them.
    std::vector<Column> columns;
    for (const qint64 column : std::as_const(savedColumns)) {
        const std::optional<QUuid> fieldID = table.fieldID(column);
        for (const TableDataField& field : shown.fields) {
            if (fieldID && field.id == *fieldID && !TypedCellColumns::storesNoCellRows(field.type))
                columns.push_back(Column { column, field.id, field.type });
        }
    }
    TableDataWindow after = shown;
    // No saved column has a stored cell on show, so the window stands and the places are not
    // checked.
    if (columns.empty())
        return after;
    const SheetCells& cells = table.cells();
    const QList<QUuid>& recordIDs = table.recordIDs();
    for (TableDataRow& row : after.rows) {
        // By the order's places: a search of every record's identifier would first index them all.
        if (row.displayIndex < 0 || row.displayIndex >= qint64(places.size()))
            return std::nullopt;
        // With places 4, 0, 3, display index 2 gives place 3, and the record id at 3 must be the
        // row's own. Otherwise the order does not match the table, and one record's cells would
        // land in another's row.
        const qint32 place = places[size_t(row.displayIndex)];
        if (place < 0 || place >= recordIDs.size() || recordIDs.at(place) != row.id)
            return std::nullopt;
        const qint64 number = table.firstRecordRow() + place;
        for (const Column& column : columns) {
            const CellAddress address(number, column.column);
            // The loop visits each shown row with each saved column, so pairs the save did not
            // touch come by and keep their cell.
            if (!written.changedCells.contains(address) && !written.deletedCells.contains(address))
                continue;
            // The table decides what is shown, not which of the two sets named the address: a cell
            // that is absent or has no display form loses its entry in the row.
            const Cell* cell = cells.cell(address);
            if (std::optional<Cell> display = cell ? SheetWindowCells::displayCell(*cell, column.type) : std::nullopt)
                row.cellsByFieldID.insert(column.fieldID, std::move(*display));
            else
                row.cellsByFieldID.remove(column.fieldID);
        }
    }
    return after;
}

} // namespace zavovoz
