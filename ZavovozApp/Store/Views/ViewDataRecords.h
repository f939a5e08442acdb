#pragma once
// The records of a view that hold data, counted over the whole table in memory, by the one
// rule that says whether a row holds data (ViewRowRules::rowsWithData): how many there are,
// and how many of them lie between two display rows. A paged grid holds only a window of the
// view's rows, so its counts come from here rather than from the rows it has loaded.
// A value; any thread.

#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterRule.h"

#include <QList>
#include <QMap>
#include <QUuid>
#include <optional>

namespace zavovoz {

// What a count depends on: the table's cells, records and column types, and the view's
// filters and whether it sorts.
struct ViewDataRecordsKey {
    QUuid tableID;
    quint64 cellsRevision = 0;
    QList<QUuid> recordIDs;
    QMap<qint64, SheetColumnType> columnTypes;
    bool usesHeaderRow = true;
    qint64 columnCountHint = 0;
    QList<ViewFilterRule> filters;
    bool sorted = false;

    static ViewDataRecordsKey of(const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, bool sorted);
    friend bool operator==(const ViewDataRecordsKey&, const ViewDataRecordsKey&) = default;
};

struct ViewDataRecords {
    qint64 count = 0;
    // With the table's own order (no filters and no sorts) the display rows of those records,
    // ascending; otherwise they are display rows 1...count (a filtered view shows only
    // records with data, a sorted one puts them first) and this stays empty.
    bool inTableOrder = false;
    QList<qint64> displayRows;

    // None when a filter names a record's creation or change time, which the table in memory
    // does not hold.
    static std::optional<ViewDataRecords> of(
        const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, bool sorted);
    // Of those records, the ones at display rows top...bottom (in either order).
    qint64 countBetween(qint64 top, qint64 bottom) const;
};

} // namespace zavovoz
