/*
 * Lists the cell addresses covered by a run of whole rows or columns, and pairs one address with
 * its cell's content. The table's row and column count hints bound the lists, so a table without
 * extent gives none.
 */
#include "Store/Undo/WholeLineCells.h"

#include <algorithm>

namespace zavovoz {

QList<CellAddress> WholeLineCells::wholeLineCellAddresses(
    const SpreadsheetSheet& table, qint64 first, qint64 last, Lines lines)
{
    QList<CellAddress> addresses;
    if (last < first)
        return addresses;
    // Both ends count: columns 2 to 4 span 3, which over 10 rows makes 30 addresses.
    const qint64 span = last - first + 1;
    if (lines == Lines::columns) {
        const qint64 rows = table.rowCountHint();
        if (rows < 1)
            return addresses;
        addresses.reserve(rows * span);
        // Rows stay the outer loop in both branches, which keeps the list in row order. Clamping
        // can repeat an address: first 0 and last 1 give column 1 twice.
        for (qint64 row = 1; row <= rows; ++row)
            for (qint64 column = first; column <= last; ++column)
                addresses.append(CellAddress::unclamped(row, std::max<qint64>(1, column)));
    } else {
        const qint64 columns = table.columnCountHint();
        if (columns < 1)
            return addresses;
        addresses.reserve(columns * span);
        for (qint64 row = first; row <= last; ++row)
            for (qint64 column = 1; column <= columns; ++column)
                addresses.append(CellAddress::unclamped(std::max<qint64>(1, row), column));
    }
    return addresses;
}

QSet<CellAddress> WholeLineCells::everyFieldAddress(const SpreadsheetSheet& table)
{
    QSet<CellAddress> addresses;
    for (qint64 column = 1; column <= table.columnCountHint(); ++column)
        addresses.insert(CellAddress(1, column));
    return addresses;
}

std::pair<CellAddress, CellSnapshot> WholeLineCells::cellSnapshotEntry(
    const SpreadsheetSheet& table, const CellAddress& address)
{
    const auto found = table.cells().constFind(address);
    if (found == table.cells().cend())
        return { address, CellSnapshot {} };
    return { address, CellSnapshot { *found } };
}

} // namespace zavovoz
