#pragma once
// How a view's filter rules pick a table's rows and its sort rules order them: one rule set
// for the rows in memory and for the rows the database reads, so both show the same records
// in the same order. Pure functions; any thread.

#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterOperation.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace zavovoz {

class ViewRowRules {
public:
    // True when the row satisfies every filter, in order; an empty list is satisfied.
    static bool rowMatchesFilters(qint64 row, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters);
    // Strict weak order over rows with a total tie-break (row order).
    static bool rowSortsBefore(qint64 a, qint64 b, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts,
        const QSet<qint64>& rowsWithData);
    // The rows in the order rowSortsBefore gives, computed once per row rather than per compare.
    static QList<qint64> sortedRows(QList<qint64> rows, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts,
        const QSet<qint64>& rowsWithData);
};

} // namespace zavovoz
