#include "Persistence/Window/SheetRecordOrder.h"

#include "Model/ViewRowRules.h"

#include <algorithm>
#include <numeric>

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
    QList<qint64> rows(recordIDs.size(), 0);
    std::iota(rows.begin(), rows.end(), firstRow);
    if (!filters.isEmpty() || !sorts.isEmpty()) {
        // A filtered view shows only the rows that hold data; a sorted one puts the rows
        // without data last in row order, whatever the sorts say.
        const QList<bool> holding = ViewRowRules::rowsHoldData(rows, table);
        QList<qint64> withData;
        QList<qint64> withoutData;
        withData.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            (holding[i] ? withData : withoutData).append(rows[i]);
        if (!filters.isEmpty())
            withData = ViewRowRules::rowsMatchingFilters(withData, table, filters);
        rows = sorts.isEmpty() ? withData : ViewRowRules::sortedRowsHoldingData(withData, table, sorts);
        if (filters.isEmpty())
            rows.append(withoutData);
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
