/*
 * Maps the trimmed and folded header texts of row 1 to their columns. A name looked up in the
 * result has to go through foldedName first, which folds the same way as build.
 */
#include "Formula/SheetFieldNameIndex.h"

#include "Support/TextServices.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace zavovoz {

QString SheetFieldNameIndex::foldedName(QStringView name) { return TextServices::folded(TextServices::trimmed(name)); }

SheetFieldNameIndex::Index SheetFieldNameIndex::build(const SpreadsheetSheet& sheet)
{
    Index index;
    if (!sheet.usesHeaderRow())
        return index;
    // Row 1 alone: a formula typed into a large table must not read all of its cells.
    QList<std::pair<qint64, QString>> headers;
    for (const auto& [column, cell] : sheet.cells().rowCells(1)) {
        QString name = TextServices::trimmed(cell->rawValue.toString());
        if (!name.isEmpty())
            headers.append({ column, std::move(name) });
    }
    for (const auto& [column, name] : headers) {
        const QString key = TextServices::folded(name);
        // QHash::insert replaces the value of an existing key, so without this test the last of
        // two equal headers would win.
        if (!index.contains(key))
            index.insert(key, column);
    }
    return index;
}

} // namespace zavovoz
