#include "Model/ViewRowRules.h"

#include <algorithm>

namespace zavovoz {

bool ViewRowRules::rowMatchesFilters(qint64, const SpreadsheetSheet&, const QList<ViewFilterRule>& filters)
{
    return filters.isEmpty();
}

bool ViewRowRules::rowSortsBefore(
    qint64 a, qint64 b, const SpreadsheetSheet&, const QList<ViewSortRule>&, const QSet<qint64>&)
{
    return a < b;
}

QList<qint64> ViewRowRules::sortedRows(QList<qint64> rows, const SpreadsheetSheet& sheet,
    const QList<ViewSortRule>& sorts, const QSet<qint64>& rowsWithData)
{
    std::sort(
        rows.begin(), rows.end(), [&](qint64 a, qint64 b) { return rowSortsBefore(a, b, sheet, sorts, rowsWithData); });
    return rows;
}

} // namespace zavovoz
