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
    QList<std::pair<qint64, QString>> headers;
    for (auto it = sheet.cells().constBegin(); it != sheet.cells().constEnd(); ++it) {
        if (it.key().row != 1)
            continue;
        QString name = TextServices::trimmed(it.value().rawValue.toString());
        if (!name.isEmpty())
            headers.append({ it.key().column, std::move(name) });
    }
    std::sort(
        headers.begin(), headers.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    for (const auto& [column, name] : headers) {
        const QString key = TextServices::folded(name);
        if (!index.contains(key))
            index.insert(key, column);
    }
    return index;
}

} // namespace zavovoz
