#pragma once
// The field names of a table's header row as folded name -> 1-based column; the leftmost
// column wins for a repeated name; empty for a table without a header row.
// Pure functions, any thread.

#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QString>
#include <QStringView>

namespace zavovoz {

class SheetFieldNameIndex {
public:
    using Index = QHash<QString, qint64>;

    static Index build(const SpreadsheetSheet& sheet);
    // Trimmed of white space and line breaks, then folded without a locale.
    static QString foldedName(QStringView name);
};

} // namespace zavovoz
