#include "Store/Views/ViewDataRecords.h"

#include "Model/ViewRowRules.h"

#include <algorithm>

namespace zavovoz {

ViewDataRecordsKey ViewDataRecordsKey::of(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, bool sorted)
{
    return { table.id(), table.cellsRevision(), table.recordIDs(), table.columnTypes(), table.usesHeaderRow(),
        table.columnCountHint(), filters, sorted };
}

std::optional<ViewDataRecords> ViewDataRecords::of(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, bool sorted)
{
    for (const ViewFilterRule& rule : filters) {
        const SheetColumnType type = ViewRowRules::viewColumnType(rule.column, table);
        if (isTimestamp(type))
            return std::nullopt;
    }
    ViewDataRecords records;
    const QSet<qint64> withData = ViewRowRules::rowsWithData(table);
    if (!filters.isEmpty()) {
        const QList<qint64> rows(withData.cbegin(), withData.cend());
        records.count = ViewRowRules::rowsMatchingFilters(rows, table, filters).size();
        return records;
    }
    records.count = withData.size();
    if (sorted)
        return records;
    // In table order the n-th record stands at display row n.
    records.inTableOrder = true;
    const qint64 header = table.firstRecordRow() - 1;
    records.displayRows.reserve(withData.size());
    for (const qint64 row : withData)
        records.displayRows.append(row - header);
    std::sort(records.displayRows.begin(), records.displayRows.end());
    return records;
}

qint64 ViewDataRecords::countBetween(qint64 top, qint64 bottom) const
{
    const qint64 first = std::max<qint64>(std::min(top, bottom), 1);
    const qint64 last = std::max(top, bottom);
    if (last < first)
        return 0;
    if (!inTableOrder)
        return std::max<qint64>(std::min(last, count) - first + 1, 0);
    const auto from = std::lower_bound(displayRows.cbegin(), displayRows.cend(), first);
    const auto to = std::upper_bound(from, displayRows.cend(), last);
    return to - from;
}

} // namespace zavovoz
