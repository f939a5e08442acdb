#pragma once
// A view's record order computed from a whole-in-memory table by the view row rules
// (Model/ViewRowRules): the same records in the same order as the file's page statement
// gives for the same cells.
// Pure; any thread, on a copy of the table that no other thread changes.

#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QList>
#include <memory>
#include <optional>
#include <vector>

namespace zavovoz {

class SheetRecordOrder {
public:
    SheetRecordOrder() = delete;

    // None when a filter or sort names a record time field: only the file holds the times.
    static std::optional<TableRecordOrder> order(
        const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts);
    // The same order as the records' places among the table's records (row - first record
    // row): what a window needs, without a record entry for each of a million records. A view
    // sorted by one column, filtered or not, walks that column's index when it is in.
    static std::optional<std::vector<qint32>> places(
        const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts);
    // The order of `places` of the table, as order() gives it; of the places from..<to alone
    // for slice().
    static TableRecordOrder fromPlaces(const SpreadsheetSheet& table, const std::vector<qint32>& places);
    static TableRecordOrder slice(
        const SpreadsheetSheet& table, const std::vector<qint32>& places, qint64 from, qint64 to);
    // `previous`, the order of `before` for the same rules, brought to `after` by placing again
    // only the records whose cells differ: what order(after, …) gives. None where more than
    // cells changed (records, fields, types, options, the header row) or so many records that
    // computing the order whole costs less.
    static std::optional<TableRecordOrder> updated(const TableRecordOrder& previous, const SpreadsheetSheet& before,
        const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts);
    // The same for an order as places (null for none): `previous` itself when no record's place
    // can differ, else a copy in which each record that moves leaves its place, found by a binary
    // search, and enters its new one.
    static std::shared_ptr<const std::vector<qint32>> updatedPlaces(
        const std::shared_ptr<const std::vector<qint32>>& previous, const SpreadsheetSheet& before,
        const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts);
};

} // namespace zavovoz
