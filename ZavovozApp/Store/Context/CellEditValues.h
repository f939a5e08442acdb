#pragma once
// The pure rules a typed cell edit follows besides its field's refusals: whether a row holds
// data. Pure functions of their arguments; any thread.

#include "Model/SpreadsheetSheet.h"
#include "Store/Context/SheetCommand.h"

#include <QString>
#include <optional>

namespace zavovoz {

class CellEditValues {
public:
    CellEditValues() = delete;

    struct Snapshots {
        SheetCommand::CellSnapshots before;
        SheetCommand::CellSnapshots after;
    };

    // Whether the row holds any cell that is not blank, the record's times aside.
    static bool rowHasData(qint64 row, const SpreadsheetSheet& table);
};

} // namespace zavovoz
