/*
 * Finds the record rows an edit touched by comparing two contents of one table. Rows are matched
 * by number alone, so the answer means something only where both contents keep the same records in
 * the same rows, which is what onlyCellsDiffer tests.
 */
#include "Persistence/Window/TableCellChanges.h"

#include "Model/SheetCellBlock.h"

#include <QSet>
#include <algorithm>

namespace zavovoz {

bool TableCellChanges::onlyCellsDiffer(const SpreadsheetSheet& before, const SpreadsheetSheet& after)
{
    return before.id() == after.id() && before.recordIDs() == after.recordIDs() && before.fieldIDs() == after.fieldIDs()
        && before.columnTypes() == after.columnTypes() && before.usesHeaderRow() == after.usesHeaderRow()
        && before.firstRecordRow() == after.firstRecordRow() && before.columnCountHint() == after.columnCountHint()
        && before.fieldOptions() == after.fieldOptions();
}

std::optional<QList<qint64>> TableCellChanges::changedRecordRows(
    const SpreadsheetSheet& before, const SpreadsheetSheet& after)
{
    return changedRecordRows(before, after, Moves::oneAtATime);
}

std::optional<QList<qint64>> TableCellChanges::changedRecordRows(
    const SpreadsheetSheet& before, const SpreadsheetSheet& after, Moves moves)
{
    const qint64 firstRow = after.firstRecordRow();
    const qint64 endRow = firstRow + after.recordIDs().size();
    // With 100,000 records the limit is 6,250 rows for oneAtATime and 25,000 for inOnePass. The
    // floor of 64 keeps small tables from giving up after a handful of rows.
    const qsizetype limit = std::max<qsizetype>(64, after.recordIDs().size() / (moves == Moves::inOnePass ? 4 : 16));
    // A copy of a table shares its blocks of rows until one is changed, and a shared block hands
    // out the same cell objects: only the blocks that are not shared are compared, cell by cell.
    QSet<qint64> rows;
    for (const auto& [blockRow, column] : after.cells().unsharedBlocks(before.cells())) {
        // The block is cut to the record rows, so a change in a header row or below the last
        // record is not reported.
        const qint64 from = std::max(blockRow, firstRow);
        const qint64 to = std::min(blockRow + SheetCellBlock::rowCount, endRow);
        for (qint64 row = from; row < to; ++row) {
            const Cell* was = before.cells().cell(CellAddress(row, column));
            const Cell* is = after.cells().cell(CellAddress(row, column));
            // A cell that appeared or went is a change too. A row that differs in several columns
            // enters the set once.
            if ((was == nullptr) != (is == nullptr) || (was && *was != *is))
                rows.insert(row);
        }
        // Tested once a block, so the set may pass the limit before the walk stops; exactly
        // `limit` rows are still answered.
        if (rows.size() > limit)
            return std::nullopt;
    }
    QList<qint64> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace zavovoz
