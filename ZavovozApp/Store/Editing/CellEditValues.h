#pragma once
// The pure rules a typed cell edit follows besides its field's refusals: whether a row holds
// data, and the option labels a select cell stores. Pure functions of their arguments; any thread.

#include "Model/SpreadsheetSheet.h"
#include "Store/Undo/SheetCommand.h"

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
    // For a select column: the typed labels (one for a single select, the comma-separated ones
    // for a multiple select, trimmed, blanks dropped, each once), matched to the field's
    // options by folded label, unmatched ones added as new options to the table's field
    // options; the labels of the chosen options joined with ", ". None for other columns.
    static std::optional<QString> selectOptionText(const QString& text, qint64 column, SpreadsheetSheet& table);
};

} // namespace zavovoz
