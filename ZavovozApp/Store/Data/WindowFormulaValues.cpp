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

std::optional<TableDataWindow> WindowFormulaValues::withCells(const TableDataWindow& window, const CellUpdates& updates)
{
    std::optional<TableDataWindow> updated;
    if (updates.isEmpty())
        return updated;
    for (qsizetype index = 0; index < window.rows.size(); ++index) {
        const TableDataRow& row = window.rows.at(index);
        for (const TableDataField& field : window.fields) {
            const auto update = updates.constFind(TableCellKey { row.id, field.id });
            if (update == updates.cend())
                continue;
            const auto shown = row.cellsByFieldID.constFind(field.id);
            const bool same = *update ? shown != row.cellsByFieldID.cend() && *shown == **update
                                      : shown == row.cellsByFieldID.cend();
            if (same)
                continue;
            if (!updated)
                updated = window;
            QHash<QUuid, Cell>& cells = updated->rows[index].cellsByFieldID;
            if (*update)
                cells.insert(field.id, **update);
            else
                cells.remove(field.id);
        }
    }
    return updated;
}

} // namespace zavovoz
