/*
 * Works in two passes: the first indexes the target table's records by folded name and finds the
 * last row with data, the second looks up each typed name and adds a row where none matches. A new
 * row enters the index at once, so a repeat of its name in the same text finds it.
 */
#include "Store/Editing/LinkedRecordTargets.h"

#include "Store/Editing/CellEditValues.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Support/TextServices.h"

namespace zavovoz {

QList<QUuid> LinkedRecordTargets::findOrCreate(Workbook& workbook, qsizetype targetIndex,
    const LinkedRecordFieldOptions& options, const QString& text, StoreDirtyMarks& marks)
{
    SpreadsheetSheet& target = workbook.mutableSheets()[targetIndex];
    const qint64 displayColumn = StoreLinks::displayColumn(options, target);
    const qint64 first = target.firstRecordRow();
    // Starting one above the first record row puts the first new record of a table without data on
    // that row: 2 gives 1, then 2 again.
    qint64 lastDataRow = first - 1;
    QHash<QString, QUuid> byName; // the first record of each folded name wins
    for (qint64 row = first; row < first + target.recordIDs().size(); ++row) {
        if (CellEditValues::rowHasData(row, target))
            lastDataRow = row;
        const QString name = TextServices::folded(TextServices::trimmed(target.displayValue(row, displayColumn)));
        if (!name.isEmpty() && !byName.contains(name))
            byName.insert(name, *target.recordID(row));
    }

    QList<QUuid> targets;
    for (const QString& name : StoreLinks::linkedRecordNames(text, options.allowsMultiple)) {
        const QString folded = TextServices::folded(name);
        auto found = byName.constFind(folded);
        if (found == byName.cend()) {
            // Blank rows between filled ones are not reused: with data in rows 2 and 5, the new
            // record takes row 6.
            const qint64 row = ++lastDataRow;
            target.setRowCountHint(std::max(target.rowCountHint(), row + 20));
            target.setColumnCountHint(std::max(target.columnCountHint(), displayColumn));
            // Must follow the raised row count and precede recordID(row) below, which is
            // dereferenced and so needs the row to have an identifier.
            target.ensureStableIdentifiers();
            const Cell cell = Cell::fromRawValue(name);
            target.mutableCells().insert(CellAddress(row, displayColumn), cell);
            marks.markCellDirty(row, displayColumn, cell, target);
            found = byName.insert(folded, *target.recordID(row));
        }
        if (!targets.contains(*found))
            targets.append(*found);
    }
    return targets;
}

} // namespace zavovoz
