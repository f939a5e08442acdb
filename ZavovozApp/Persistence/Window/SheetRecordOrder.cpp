#include "Persistence/Window/SheetRecordOrder.h"

#include "Model/ViewRowRules.h"

#include <algorithm>

namespace zavovoz {

namespace {

bool isRecordTime(SheetColumnType type)
{
    return type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt;
}

} // namespace

std::optional<TableRecordOrder> SheetRecordOrder::order(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    const bool namesRecordTime = std::any_of(filters.begin(), filters.end(), [&](const ViewFilterRule& rule) {
        return isRecordTime(ViewRowRules::viewColumnType(rule.column, table));
    }) || std::any_of(sorts.begin(), sorts.end(), [&](const ViewSortRule& rule) {
        return isRecordTime(ViewRowRules::viewColumnType(rule.column, table));
    });
    if (namesRecordTime)
        return std::nullopt;

    const QList<QUuid>& recordIDs = table.recordIDs();
    const qint64 firstRow = table.firstRecordRow();
    QList<qint64> rows;
    rows.reserve(recordIDs.size());
    for (qsizetype record = 0; record < recordIDs.size(); ++record)
        rows.append(firstRow + record);
    if (filters.isEmpty() && !sorts.isEmpty()) {
        // Rows without data go last in row order, whatever the sorts say.
        QList<qint64> withData;
        QList<qint64> withoutData;
        withData.reserve(rows.size());
        for (const qint64 row : std::as_const(rows))
            (ViewRowRules::rowHasData(row, table) ? withData : withoutData).append(row);
        rows = ViewRowRules::sortedRowsHoldingData(withData, table, sorts);
        rows.append(withoutData);
    } else if (!filters.isEmpty()) {
        // A filtered view shows only the rows that hold data.
        rows.removeIf([&](qint64 row) { return !ViewRowRules::rowHasData(row, table); });
        rows = ViewRowRules::rowsMatchingFilters(rows, table, filters);
        if (!sorts.isEmpty())
            rows = ViewRowRules::sortedRowsHoldingData(rows, table, sorts);
    }

    TableRecordOrder result;
    result.tableID = table.id();
    result.source = TableRecordOrderSource::memory;
    result.records.reserve(rows.size());
    for (const qint64 row : std::as_const(rows)) {
        const qsizetype record = qsizetype(row - firstRow);
        result.records.append(TableOrderedRecord { recordIDs.at(record), double(record), {}, {} });
    }
    return result;
}

} // namespace zavovoz
