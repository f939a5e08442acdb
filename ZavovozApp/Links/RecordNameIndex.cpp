/*
 * Turns the display text of a table's records into keys that ignore case and surrounding blanks,
 * and maps each key to a record id. The index is a snapshot: it has to be built again after the
 * table's texts or records change.
 */
#include "Links/RecordNameIndex.h"

#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

QString RecordNameIndex::foldedName(QStringView name)
{
    const QStringView trimmed = TextServices::trimmedView(name);
    return trimmed.isEmpty() ? QString() : TextServices::folded(trimmed);
}

QHash<QString, QUuid> RecordNameIndex::recordIDsByFoldedName(const SpreadsheetSheet* sheet, qint64 displayColumn)
{
    QHash<QString, QUuid> index;
    if (!sheet)
        return index;
    const qint64 column = std::max<qint64>(displayColumn, 1);
    const qint64 first = sheet->firstRecordRow();
    const QList<QUuid>& records = sheet->recordIDs();
    index.reserve(records.size());
    for (qsizetype offset = 0; offset < records.size(); ++offset) {
        // The offset in the id list is also the distance from the first record row: with records
        // starting at row 2, offset 3 reads row 5.
        const QString key = foldedName(sheet->displayValue(first + offset, column));
        if (!key.isEmpty() && !index.contains(key)) // the first record of a name wins
            index.insert(key, records.at(offset));
    }
    return index;
}

QString RecordNameIndex::recordName(const SpreadsheetSheet& sheet, qint64 row, qint64 displayColumn)
{
    return TextServices::trimmed(sheet.displayValue(row, std::max<qint64>(displayColumn, 1)));
}

} // namespace zavovoz
