#pragma once
// A cell as a view hands it to the store: its ViewRow and its 1-based column of the table
// (columns are the table's own in every view). StoreSelection::tableCell turns it into the
// table's cell. A small value; any thread.

#include "Model/CellAddress.h"
#include "Store/Context/ViewRow.h"

#include <QtGlobal>

namespace zavovoz {

struct ViewCell {
    ViewRow row;
    qint64 column = 1;

    ViewCell(ViewRow row, qint64 column)
        : row(row)
        , column(column)
    {
    }
    // The grid's position of a cell, as the grid keeps it.
    explicit ViewCell(qint64 row, qint64 column)
        : row(row)
        , column(column)
    {
    }
    explicit ViewCell(const CellAddress& shown)
        : row(shown.row)
        , column(shown.column)
    {
    }

    // The position as the grid keeps it (rows and columns below 1 become 1).
    CellAddress address() const { return CellAddress(row.number(), column); }

    friend bool operator==(const ViewCell&, const ViewCell&) = default;
};

inline size_t qHash(const ViewCell& cell, size_t seed = 0) noexcept { return qHash(cell.address(), seed); }

} // namespace zavovoz
