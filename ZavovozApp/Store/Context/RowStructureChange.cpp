/*
 * Removes rows from a table and replays row moves and removals for undo and redo. removingRows
 * changes the table at once and returns what it took out; apply uses that record to repeat or
 * reverse the step. Cells are keyed by row number while record identifiers sit in a list by
 * position, so both are renumbered together. Removed row numbers must be ascending, since the
 * searches and the positional list edits rely on it, and apply expects the table as the opposite
 * step left it.
 */
#include "Store/Context/RowStructureChange.h"

#include "Store/Context/SheetCommand.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Every cell once, at the row `newRow` gives it; a cell that gets no row goes to `dropped`.
// The cells are visited per column in ascending rows and each mapping keeps that order, so the
// new table's cells are appended block by block.
template <class RowMap, class Dropped> SheetCells remappedRows(const SheetCells& cells, RowMap newRow, Dropped dropped)
{
    SheetCells remapped;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const CellAddress address = it.key();
        const std::optional<qint64> row = newRow(address.row);
        if (!row)
            dropped(address, *it);
        else
            remapped.insert(*row == address.row ? address : CellAddress::unclamped(*row, address.column), *it);
    }
    return remapped;
}

void keepNothing(const CellAddress&, const Cell&) { }

// Takes up to count identifiers off the end; a count above the list's size empties it.
void dropTail(QList<QUuid>& ids, qsizetype count) { ids.resize(std::max<qsizetype>(0, ids.size() - count)); }

// The cells and record identifiers of `table` without the change's rows; removed cells are
// handed to `dropped`.
template <class Dropped> void removeRows(SpreadsheetSheet& table, const RowStructureChange& change, Dropped dropped)
{
    // Must not be empty, because the lowest row is read straight away; both callers return early
    // for an empty list.
    const QList<qint64>& rows = change.removedRows;
    const qint64 lowest = rows.first();
    table.setCells(remappedRows(
        table.cells(),
        [&](qint64 row) -> std::optional<qint64> {
            // Rows above the first removed one keep their number, so they skip both searches.
            if (row < lowest)
                return row;
            if (std::binary_search(rows.cbegin(), rows.cend(), row))
                return std::nullopt;
            return RowStructureChange::rowAfterRemoval(row, rows);
        },
        dropped));
}

} // namespace

RowStructureChange RowStructureChange::removingRows(SpreadsheetSheet& table, const QList<qint64>& rows)
{
    RowStructureChange change;
    change.tableID = table.id();
    change.kind = Kind::removal;
    change.removedRows = rows;
    if (rows.isEmpty())
        return change;
    // Removed cells keep their old addresses, which lets undo insert them without any mapping.
    removeRows(table, change, [&change](const CellAddress& address, const Cell& cell) {
        change.removedCells.append({ address, cell });
    });
    QList<QUuid> ids = table.recordIDs();
    const qint64 first = table.firstRecordRow();
    for (const qint64 row : rows) {
        // A row outside the record list has no identifier to save, though its cells are still
        // recorded.
        const qint64 index = row - first;
        if (index >= 0 && index < ids.size())
            change.removedRecords.append({ qsizetype(index), ids.at(index) });
    }
    // Going from the highest index down keeps the lower saved indexes valid while the list
    // shrinks.
    for (auto it = change.removedRecords.crbegin(); it != change.removedRecords.crend(); ++it)
        ids.removeAt(it->first);
    table.setRecordIDs(ids);
    return change;
}

// The rows between source and target close up by one. Moving 2 to 5 sends 2 to 5 and rows 3 to 5
// to 2 to 4; swapping the two arguments reverses it.
qint64 RowStructureChange::rowAfterMove(qint64 row, qint64 source, qint64 target)
{
    qint64 moved = row;
    if (row == source)
        moved = target;
    else if (source < target && row > source && row <= target)
        moved = row - 1;
    else if (target < source && row >= target && row < source)
        moved = row + 1;
    return std::max<qint64>(1, moved);
}

// Subtracts the number of removed rows that stood before this one. With 3 and 5 removed, row 6
// becomes 4.
qint64 RowStructureChange::rowAfterRemoval(qint64 row, const QList<qint64>& removed)
{
    const auto below = std::lower_bound(removed.cbegin(), removed.cend(), row) - removed.cbegin();
    return std::max<qint64>(1, row - below);
}

// Inverse of rowAfterRemoval for surviving rows. With 3 and 5 removed, the differences are 3 and
// 4; row 4 reaches both, so it was row 6, while row 3 reaches only the first and was row 4.
qint64 RowStructureChange::rowBeforeRemoval(qint64 row, const QList<qint64>& removed)
{
    // The k-th removed row minus k never decreases, and is at most `row` exactly for the
    // removed rows that stood before the surviving row now at `row`.
    qsizetype low = 0;
    qsizetype high = removed.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (removed.at(middle) - middle <= row)
            low = middle + 1;
        else
            high = middle;
    }
    return row + low;
}

void RowStructureChange::apply(SpreadsheetSheet& table, UndoDirection direction) const
{
    const bool redo = direction == UndoDirection::redo;
    if (kind == Kind::move) {
        // Undo is the same move with its ends swapped.
        const qint64 from = redo ? source : target;
        const qint64 to = redo ? target : source;
        const qint64 lower = std::min(from, to);
        const qint64 upper = std::max(from, to);
        table.setCells(remappedRows(
            table.cells(),
            [&](qint64 row) -> std::optional<qint64> {
                return row < lower || row > upper ? row : rowAfterMove(row, from, to);
            },
            keepNothing));
        if (recordMove) {
            QList<QUuid> ids = table.recordIDs();
            // These are positions in the identifier list, not row numbers.
            const auto [before, after] = *recordMove;
            if (redo)
                ids.move(before, after);
            else
                ids.move(after, before);
            table.setRecordIDs(ids);
        }
        return;
    }

    if (removedRows.isEmpty())
        return;
    QList<QUuid> ids = table.recordIDs();
    if (redo) {
        removeRows(table, *this, keepNothing);
        for (auto it = removedRecords.crbegin(); it != removedRecords.crend(); ++it)
            ids.removeAt(it->first);
        // The tail is exchanged only after the removals, the reverse of the order undo follows.
        dropTail(ids, droppedRecordIDs.size());
        ids.append(appendedRecordIDs);
    } else {
        const qint64 lowest = removedRows.first();
        SheetCells cells = remappedRows(
            table.cells(),
            [&](qint64 row) -> std::optional<qint64> {
                return row < lowest ? row : rowBeforeRemoval(row, removedRows);
            },
            keepNothing);
        // Goes in after the surviving cells are shifted, since these addresses use the numbering
        // from before the removal.
        for (const auto& [address, cell] : removedCells)
            cells.insert(address, cell);
        table.setCells(std::move(cells));
        dropTail(ids, appendedRecordIDs.size());
        ids.append(droppedRecordIDs);
        // Ascending order puts each identifier back at its original index, because those before it
        // are already in place.
        for (const auto& [index, id] : removedRecords)
            ids.insert(index, id);
    }
    table.setRecordIDs(ids);
}

} // namespace zavovoz
