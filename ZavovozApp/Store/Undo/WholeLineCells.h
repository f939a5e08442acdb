#pragma once
// The cell positions a run of whole rows or columns covers within a table's extent, and the
// snapshot of one cell, which row and column operations use to build their undo steps.
// Pure functions of the table given; any thread.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/CellSnapshot.h"

#include <QList>
#include <QSet>
#include <utility>

namespace zavovoz {

class WholeLineCells {
public:
    enum class Lines { rows, columns };

    // In row order; a line number below 1 is listed as 1. Empty when last < first.
    static QList<CellAddress> wholeLineCellAddresses(
        const SpreadsheetSheet& table, qint64 first, qint64 last, Lines lines);
    // One address in row 1 of every column: what a change of the table's shape passes on to
    // the formulas of other tables, so that every field counts as changed and no record alone.
    static QSet<CellAddress> everyFieldAddress(const SpreadsheetSheet& table);
    // The address with a copy of the table's cell there, or no cell.
    static std::pair<CellAddress, CellSnapshot> cellSnapshotEntry(
        const SpreadsheetSheet& table, const CellAddress& address);
};

} // namespace zavovoz
