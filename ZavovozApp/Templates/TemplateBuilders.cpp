#include "Templates/TemplateBuilders.h"

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Support/UuidText.h"

#include <algorithm>

namespace zavovoz {

namespace {

QList<QUuid> freshIDs(qsizetype count)
{
    QList<QUuid> ids;
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        ids.append(UuidText::createOrdered());
    return ids;
}

template <class Value> qint64 largestKey(const QMap<qint64, Value>& map) { return map.isEmpty() ? 0 : map.lastKey(); }

} // namespace

QList<QUuid> makeTemplateFieldIDs(qsizetype count) { return freshIDs(std::max<qsizetype>(count, 4)); }

QList<QUuid> makeTemplateRecordIDs(qsizetype count) { return freshIDs(std::max<qsizetype>(count, 0)); }

FieldOptions templateSelectOptions(const QStringList& labels)
{
    QList<SelectOption> options;
    options.reserve(labels.size());
    for (const QString& label : labels)
        options.append(SelectOption(UuidText::createOrdered(), label));
    FieldOptions result;
    result.select = SelectFieldOptions(std::move(options));
    return result;
}

SpreadsheetSheet makeTemplateSheet(const QUuid& id, const QString& name, const QList<QUuid>& fieldIDs,
    const QList<QUuid>& recordIDs, const QStringList& columns, const QMap<qint64, SheetColumnType>& columnTypes,
    const QMap<qint64, FieldOptions>& fieldOptions, const QList<QStringList>& rows, const QList<SheetView>& views,
    const std::optional<QUuid>& activeViewID)
{
    qint64 columnCount = std::max<qint64>({ 4, columns.size(), largestKey(columnTypes), largestKey(fieldOptions) });
    for (const QStringList& row : rows)
        columnCount = std::max<qint64>(columnCount, row.size());

    SheetCells cells;
    for (qint64 column = 1; column <= columnCount; ++column) {
        const QString header
            = column <= columns.size() ? columns[column - 1] : QStringLiteral("Field ") + QString::number(column);
        cells.insert(CellAddress(1, column), Cell::fromRawValue(header));
    }
    for (qsizetype record = 0; record < rows.size(); ++record) {
        const QStringList& texts = rows[record];
        for (qsizetype position = 0; position < texts.size(); ++position) {
            if (!texts[position].isEmpty())
                cells.insert(CellAddress(record + 2, position + 1), Cell::fromRawValue(texts[position]));
        }
    }

    // The constructor supplies the default view and the active view when none is given, and
    // sizes the identifier lists to the grid: 31 record slots, the given records first.
    SpreadsheetSheet sheet(id, name, std::move(cells), SpreadsheetSheet::minimumRowCount, columnCount, {}, columnTypes,
        fieldIDs, recordIDs, fieldOptions, true, views, activeViewID);
    sheet.normalizeViews();
    return sheet;
}

} // namespace zavovoz
