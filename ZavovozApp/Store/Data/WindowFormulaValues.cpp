#include "Store/Data/WindowFormulaValues.h"

#include <QHash>

namespace zavovoz {

TableDataWindow WindowFormulaValues::laidOver(const TableDataWindow& window, const SpreadsheetSheet& table)
{
    if (!table.recordsLoaded() || window.tableID != table.id() || window.rows.isEmpty())
        return window;
    QHash<QUuid, qint64> columnByField;
    const QList<QUuid>& fieldIDs = table.fieldIDs();
    for (qsizetype index = 0; index < fieldIDs.size(); ++index)
        columnByField.insert(fieldIDs.at(index), index + 1);

    TableDataWindow merged = window;
    const SpreadsheetSheet::CellMap& cells = table.cells();
    for (TableDataRow& row : merged.rows) {
        const std::optional<qint64> rowNumber = table.rowForRecordID(row.id);
        if (!rowNumber)
            continue;
        for (auto shown = row.cellsByFieldID.begin(); shown != row.cellsByFieldID.end(); ++shown) {
            if (!shown->rawValue.startsWith(u'='))
                continue;
            const auto column = columnByField.constFind(shown.key());
            if (column == columnByField.cend())
                continue;
            const auto cell = cells.constFind(CellAddress(*rowNumber, *column));
            // A different formula in memory is an edit on its way; the overlay of edits shows it.
            if (cell == cells.cend() || cell->rawValue != shown->rawValue || !cell->computedValue())
                continue;
            shown->setComputedValue(cell->computedValue());
        }
    }
    return merged;
}

} // namespace zavovoz
