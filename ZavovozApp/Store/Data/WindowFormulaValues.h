#pragma once
// Lays cells of the workbook in memory over a row window read from the database: the formula
// values a recalculation (on load, or of a project stored without its values) computed that
// the file does not hold yet, and the cells an edit or a recalculation wrote since the read.
// Pure; main thread by use, any thread by nature.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/TableDataWindow.h"

#include <QHash>
#include <optional>

namespace zavovoz {

class WindowFormulaValues {
public:
    // The window with each formula cell's computed value taken from the table's cell for the
    // same record and field, when both hold the same formula text. A table whose records are
    // not loaded leaves the window as it is.
    static TableDataWindow laidOver(const TableDataWindow& window, const SpreadsheetSheet& table);

    // Cells by record and field; none removes the cell.
    using CellUpdates = QHash<TableCellKey, std::optional<Cell>>;
    // The window with the updates of its rows' records applied; none when that changes nothing.
    static std::optional<TableDataWindow> withCells(const TableDataWindow& window, const CellUpdates& updates);
};

} // namespace zavovoz
