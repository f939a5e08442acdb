#pragma once
// A table as one view shows it: the row and column numbers shown, in display order, the table
// the layout is computed from, and the number of rows the grid displays when set.
// A value record; copy freely, any thread.

#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <optional>

namespace zavovoz {

struct VisibleGrid {
    QList<qint64> rows; // table row numbers, in display order
    QList<qint64> columns; // column numbers, in display order
    SpreadsheetSheet layoutSheet;
    std::optional<qint64> displayRowCount;

    bool operator==(const VisibleGrid&) const = default;
};

} // namespace zavovoz
