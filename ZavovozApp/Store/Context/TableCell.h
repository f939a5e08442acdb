#pragma once
// A cell of the active table in the table's own order: its TableRow and its 1-based column.
// What the store's operations on one record's cell take. A small value; any thread.

#include "Model/CellAddress.h"
#include "Store/Context/TableRow.h"

#include <QtGlobal>

namespace zavovoz {

struct TableCell {
    TableRow row;
    qint64 column = 1;

    TableCell(TableRow row, qint64 column)
        : row(row)
        , column(column)
    {
    }

    // The address in the table, as its cells are keyed (rows and columns below 1 become 1).
    CellAddress address() const { return CellAddress(row.number(), column); }

    friend bool operator==(const TableCell&, const TableCell&) = default;
};

} // namespace zavovoz
