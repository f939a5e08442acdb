#pragma once
// Reads and writes the per-column state of a table that a field column step keeps, and
// replays such a step on a workbook in either direction.
// Pure functions on values the caller owns; any thread.

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Store/Context/ColumnStructureChange.h"
#include "Store/Context/SheetCommand.h"

#include <QSet>
#include <optional>

namespace zavovoz {

class ColumnReshaping {
public:
    ColumnReshaping() = delete;

    static TableColumnState columnState(const SpreadsheetSheet& table);
    static void setColumnState(SpreadsheetSheet& table, const TableColumnState& state);
    static TableFieldSettings fieldSettings(const SpreadsheetSheet& table);
    // The changed cells that tell the tables reading this one by field name that columns
    // first..last may name other fields now: row 1 of each. Empty when last < first.
    static QSet<CellAddress> renamedColumns(qint64 first, qint64 last);

    // Opens or removes the step's column on its table and writes the side of `direction`
    // into it and into the other tables named. The index of the changed table; none when the
    // table is gone (nothing changes then).
    static std::optional<qsizetype> replay(
        const ColumnStructureChange& change, Workbook& workbook, UndoDirection direction);
};

} // namespace zavovoz
