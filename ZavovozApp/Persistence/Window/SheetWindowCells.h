#pragma once
// The display cells of a window's records taken from the whole table in memory that their
// order was computed from: the cells the file's rows for the same records would give, for the
// fields whose cells are stored (link, lookup and record time texts are derived elsewhere).
// Pure; any thread, on a copy of the table that no other thread changes.

#include "Model/Cell.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace zavovoz {

class SheetWindowCells {
public:
    SheetWindowCells() = delete;

    // By record and field. Each of `records` comes from an order of `table` computed in memory,
    // so its order index is its place among the table's records; `fields` are the file's.
    static QHash<QUuid, QHash<QUuid, Cell>> storedCells(
        const SpreadsheetSheet& table, const QList<TableOrderedRecord>& records, const QList<StoredField>& fields);
    // The cell a stored row written from `cell` reads back as in a window; none for a cell the
    // writers store no row for.
    static std::optional<Cell> displayCell(const Cell& cell, SheetColumnType type);
};

} // namespace zavovoz
