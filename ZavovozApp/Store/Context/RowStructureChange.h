#pragma once
// A row move or a row removal of one table, kept as the shift it is rather than as snapshots
// of every cell below it: undo and redo shift the table's rows, so a step holds only the
// removed rows' cells, record identifiers and link lists (a move holds nothing of the table).
// A value; copy freely, any thread.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/WorkbookRecordLink.h"

#include <QList>
#include <QUuid>
#include <optional>
#include <utility>

namespace zavovoz {

enum class UndoDirection;

struct RowStructureChange {
    enum class Kind { move, removal };

    QUuid tableID;
    Kind kind = Kind::move;

    // A move: the row moved and the row it landed on; the rows between close up or make room.
    qint64 source = 0;
    qint64 target = 0;
    // A move: where the moved record identifier stood and where it ended; none when the move
    // left the record order as it was.
    std::optional<std::pair<qsizetype, qsizetype>> recordMove;

    // A removal: the removed rows as numbered before it, ascending, and their cells there.
    QList<qint64> removedRows;
    QList<std::pair<CellAddress, Cell>> removedCells;
    // A removal: the removed record identifiers with their index before it, ascending, and
    // what sizing the record list to the new row count then appended or dropped at its end.
    QList<std::pair<qsizetype, QUuid>> removedRecords;
    QList<QUuid> appendedRecordIDs;
    QList<QUuid> droppedRecordIDs;
    // A removal: every link list of the workbook that a removed record held or that named one,
    // whole and in link order, as it stood before the removal (a cloud project's mirror lists
    // among them). Undo puts them back once the records are back; redo removes them again.
    QList<WorkbookRecordLink> removedLinks;

    // Rewrites the table's cells and record identifiers to the side of `direction` (redo: as
    // after the change); one pass over its cells. The row count is the step's own business.
    void apply(SpreadsheetSheet& table, UndoDirection direction) const;

    // Removes the ascending `rows` (all inside the table, none of them a header row) from the
    // table's cells and record identifiers in one pass; the change holds what went. The row
    // count and the sizing of the record list are the caller's.
    static RowStructureChange removingRows(SpreadsheetSheet& table, const QList<qint64>& rows);

    // The new row of a cell at row `row` when `source` moves to `target`.
    static qint64 rowAfterMove(qint64 row, qint64 source, qint64 target);
    // The new row of a surviving cell at `row` once the ascending `removed` rows are gone.
    static qint64 rowAfterRemoval(qint64 row, const QList<qint64>& removed);
    // The row before the removal of the cell now at `row` (inverse of rowAfterRemoval).
    static qint64 rowBeforeRemoval(qint64 row, const QList<qint64>& removed);

    friend bool operator==(const RowStructureChange&, const RowStructureChange&) = default;
};

} // namespace zavovoz
