#pragma once
// The texts a table exports: a rectangular grid up to its last stored row and column,
// formulas as their text, button columns as their label. Pure, any thread.

#include "ImportExport/DelimitedTextParser.h"
#include "Model/SpreadsheetSheet.h"

#include <QString>

namespace zavovoz {

class SheetExportText {
public:
    static constexpr QStringView defaultButtonLabel = u"Run";

    static DelimitedRows rows(const SpreadsheetSheet& table);
    // 1-based row and column.
    static QString cellText(const SpreadsheetSheet& table, qint64 row, qint64 column);
    // Highest stored row and column, each at least 1.
    static QPair<qint64, qint64> extent(const SpreadsheetSheet& table);
    // The trimmed button label of a column, or "Run".
    static QString buttonLabel(const SpreadsheetSheet& table, qint64 column);
};

} // namespace zavovoz
