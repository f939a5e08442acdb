#pragma once
// A view filter rule answered from a large table's column indexes (SheetSortIndexes) instead of
// asking it of every cell: a number or date comparison from the column's order by binary
// search, a text rule (contains and its negation, and on text-like columns equals and its
// negation) by one search of the column's lower-cased texts. The records it keeps are exactly
// those ViewRowRules::rowsMatchingFilters keeps.
// Pure; any thread, on a copy of the table that no other thread changes.

#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterRule.h"

#include <vector>

namespace zavovoz {

class IndexedRecordFilter {
public:
    IndexedRecordFilter() = delete;

    // Clears the flag of each record place (row - first record row) that fails the rule, and
    // says true, when the table's indexes for its content answer the rule; else false, with
    // `passing` as it was.
    static bool narrow(const SpreadsheetSheet& table, const ViewFilterRule& rule, std::vector<char>& passing);
};

} // namespace zavovoz
