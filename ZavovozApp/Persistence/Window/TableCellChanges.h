#pragma once
// What an edit changed between two contents of one table whole in memory, for the orders that
// follow edits instead of being worked out again: the view orders of a table's data source and
// the column indexes of SheetSortIndexes.
// Pure; any thread, on copies of the table that no other thread changes.

#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <optional>

namespace zavovoz {

class TableCellChanges {
public:
    TableCellChanges() = delete;

    // Only cells differ: the same records, fields, types, options and header row.
    static bool onlyCellsDiffer(const SpreadsheetSheet& before, const SpreadsheetSheet& after);
    // The record rows whose cells differ, ascending; none past so many records that working an
    // order out whole costs less than moving them (a paste of many rows).
    static std::optional<QList<qint64>> changedRecordRows(
        const SpreadsheetSheet& before, const SpreadsheetSheet& after);
    // The same, for an order that moves all of an edit's records in one pass over it: worth
    // following up to a quarter of the records.
    enum class Moves { oneAtATime, inOnePass };
    static std::optional<QList<qint64>> changedRecordRows(
        const SpreadsheetSheet& before, const SpreadsheetSheet& after, Moves moves);
};

} // namespace zavovoz
