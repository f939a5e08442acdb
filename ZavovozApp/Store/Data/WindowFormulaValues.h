#pragma once
// Lays the formula values of the workbook in memory over a row window read from the
// database, where the two hold the same formula but a recalculation (on load, or of a
// project stored without its values) computed a value the file does not hold yet.
// Pure; main thread by use, any thread by nature.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Window/TableDataWindow.h"

namespace zavovoz {

class WindowFormulaValues {
public:
    // The window with each formula cell's computed value taken from the table's cell for the
    // same record and field, when both hold the same formula text. A table whose records are
    // not loaded leaves the window as it is.
    static TableDataWindow laidOver(const TableDataWindow& window, const SpreadsheetSheet& table);
};

} // namespace zavovoz
