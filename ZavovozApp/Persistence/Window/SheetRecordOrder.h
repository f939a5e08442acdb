#pragma once
// A view's record order computed from a whole-in-memory table: the same records in the same
// order as the file's page statement gives for the same cells, each cell judged by the typed
// values its stored row carries (blanks last in either direction, ties in record order).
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

    // Texts in the order of their code points, as SQLite compares UTF-8 text: below zero, zero
    // or above zero.
    static int compareCodePoints(QStringView a, QStringView b);
};

} // namespace zavovoz
