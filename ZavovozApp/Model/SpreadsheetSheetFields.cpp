// A table's fields as the setup menus offer them, and whether a column is free for a new field.
#include "Model/SpreadsheetSheet.h"

#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

QString numberedFieldName(qint64 column) { return QStringLiteral("Field ") + QString::number(column); }

} // namespace

LinkedRecordFieldOption SpreadsheetSheet::fieldOption(qint64 column) const
{
    const QString name = TextServices::trimmed(fieldName(column));
    LinkedRecordFieldOption option;
    option.id = fieldID(column).value_or(QUuid());
    if (!name.isEmpty())
        option.name = name;
    else
        option.name = column == 1 ? QStringLiteral("Name") : numberedFieldName(column);
    option.type = columnType(column);
    return option;
}

QList<LinkedRecordFieldOption> SpreadsheetSheet::linkedFieldOptions() const
{
    QList<LinkedRecordFieldOption> options;
    const QList<QUuid>& ids = fieldIDs();
    // The loop runs over the identifiers, not the column count, so a column past the end of that
    // list is not offered and ids.at() stays in range.
    for (qsizetype position = 0; position < ids.size(); ++position) {
        const qint64 column = position + 1;
        if (columnType(column) != SheetColumnType::linkedRecord)
            continue;
        const QString name = TextServices::trimmed(fieldName(column));
        options.append(
            { ids.at(position), name.isEmpty() ? numberedFieldName(column) : name, SheetColumnType::linkedRecord });
    }
    return options;
}

bool SpreadsheetSheet::isColumnUnused(qint64 column) const
{
    const QString name = TextServices::trimmed(fieldName(std::max<qint64>(1, column)));
    // Only the column's own number counts as a placeholder: in column 3 "Field 3" passes, while
    // "Field 4" or "field 3" is taken for a real name and the column counts as used.
    if (!name.isEmpty() && name != numberedFieldName(column))
        return false;
    // An options entry takes the column whatever it holds, since only its key is tested.
    if (columnType(column) != SheetColumnType::text || fieldOptions().contains(column))
        return false;
    const qint64 first = firstRecordRow();
    // A header cell is left out because its text is the name, already judged above. With a header
    // row and a row count of 1, first is 2 and last is raised to 2, so row 2 is still checked.
    const qint64 last = std::max(first, rowCountHint());
    for (qint64 row = first; row <= last; ++row) {
        const Cell* cell = cells().cell(CellAddress::unclamped(row, column));
        if (cell && !cell->rawValue.isBlank())
            return false;
    }
    return true;
}

std::optional<std::pair<qint64, LinkedRecordFieldOptions>> SpreadsheetSheet::linkedRecordOptions(
    const QUuid& fieldID) const
{
    const qsizetype position = fieldIDs().indexOf(fieldID);
    if (position < 0)
        return std::nullopt;
    const qint64 column = position + 1;
    // The field type is not consulted here, while linkedFieldOptions() goes by type alone, so a
    // field listed there can still give none.
    const auto options = fieldOptions().constFind(column);
    if (options == fieldOptions().cend() || !options->linkedRecord)
        return std::nullopt;
    return std::pair(column, *options->linkedRecord);
}

} // namespace zavovoz
