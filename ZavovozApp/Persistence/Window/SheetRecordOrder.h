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
#include <optional>

namespace zavovoz {

class SheetRecordOrder {
public:
    SheetRecordOrder() = delete;

    // None when a filter or sort names a record time field: only the file holds the times.
    static std::optional<TableRecordOrder> order(
        const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts);
    // `previous`, the order of `before` for the same rules, brought to `after` by placing again
    // only the records whose cells differ: what order(after, …) gives. None where more than
    // cells changed (records, fields, types, options, the header row) or so many records that
    // computing the order whole costs less.
    static std::optional<TableRecordOrder> updated(const TableRecordOrder& previous, const SpreadsheetSheet& before,
        const SpreadsheetSheet& after, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts);
};

} // namespace zavovoz
