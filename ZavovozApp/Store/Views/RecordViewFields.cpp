// The rules the record views share: the default fields, the columns of field ids, a card's
// title and the values collected for a card.
#include "Store/Views/RecordViewFields.h"

#include "Store/Views/RecordCardValues.h"
#include "Store/Views/StoreViews.h"

namespace zavovoz {

QList<qint64> RecordViewFields::fieldColumns(const QList<QUuid>& ids, const SpreadsheetSheet& table)
{
    QList<qint64> columns;
    columns.reserve(ids.size());
    for (const QUuid& id : ids) {
        const qsizetype index = table.fieldIDs().indexOf(id);
        if (index >= 0)
            columns.append(index + 1);
    }
    return columns;
}

QString RecordViewFields::recordTitle(qint64 row, qint64 titleColumn, const SpreadsheetSheet& table)
{
    return RecordCardValues::title(RecordCardValues::displayText(row, titleColumn, table), row, table);
}

qint64 RecordViewFields::primaryTitleColumn(const SpreadsheetSheet& table, qint64 boardColumn)
{
    // The record's name is its table's first field in use, whatever the board's field list
    // starts with; the field that places the record on the board would name every card alike.
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        if (column != boardColumn && StoreViews::columnHasNameOrData(column, table))
            return column;
    }
    return boardColumn;
}

QList<QUuid> RecordViewFields::defaultRecordViewFieldIDs(
    const SpreadsheetSheet& table, const std::optional<QUuid>& excluding, const QSet<qint64>& hiddenColumns)
{
    QList<QUuid> ids;
    for (qint64 column = 1; column <= table.fieldIDs().size() && ids.size() < recordViewFieldCount; ++column) {
        const QUuid& id = table.fieldIDs().at(column - 1);
        if (id != excluding && !hiddenColumns.contains(column) && StoreViews::columnHasNameOrData(column, table))
            ids.append(id);
    }
    return ids;
}

QList<GalleryCardField> RecordViewFields::cardFields(
    qint64 row, const QList<qint64>& columns, const SpreadsheetSheet& table, qsizetype limit)
{
    return cardFields(row, RecordCardValues::columns(columns, table), table, limit);
}

QList<GalleryCardField> RecordViewFields::cardFields(
    qint64 row, const QList<RecordCardColumn>& columns, const SpreadsheetSheet& table, qsizetype limit)
{
    return RecordCardValues::fields<GalleryCardField>(
        row, columns, table, limit, [](const RecordCardColumn& column, QString&& value) {
            return GalleryCardField { column.id, column.name, std::move(value), column.type };
        });
}

} // namespace zavovoz
