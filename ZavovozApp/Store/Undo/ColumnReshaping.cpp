#include "Store/Undo/ColumnReshaping.h"

#include <algorithm>
#include <utility>

namespace zavovoz {

TableColumnState ColumnReshaping::columnState(const SpreadsheetSheet& table)
{
    return TableColumnState { table.columnCountHint(), table.columnWidths(), table.columnTypes(), table.fieldOptions(),
        table.fieldNames(), table.fieldIDs(), table.views() };
}

void ColumnReshaping::setColumnState(SpreadsheetSheet& table, const TableColumnState& state)
{
    table.setColumnCountHint(state.columnCountHint);
    table.setColumnWidths(state.columnWidths);
    table.setColumnTypes(state.columnTypes);
    table.setFieldOptions(state.fieldOptions);
    table.setFieldNames(state.fieldNames);
    table.setFieldIDs(state.fieldIDs);
    table.setViews(state.views);
}

TableFieldSettings ColumnReshaping::fieldSettings(const SpreadsheetSheet& table)
{
    return TableFieldSettings { table.columnTypes(), table.fieldOptions() };
}

QSet<CellAddress> ColumnReshaping::renamedColumns(qint64 first, qint64 last)
{
    // Only the columns count for readers elsewhere, and a header address reaches all of them.
    QSet<CellAddress> addresses;
    for (qint64 column = std::max<qint64>(first, 1); column <= last; ++column)
        addresses.insert(CellAddress(1, column));
    return addresses;
}

std::optional<qsizetype> ColumnReshaping::replay(
    const ColumnStructureChange& change, Workbook& workbook, UndoDirection direction)
{
    const std::optional<qsizetype> index = workbook.indexOfSheet(change.tableID);
    if (!index)
        return std::nullopt;
    const bool redo = direction == UndoDirection::redo;
    SpreadsheetSheet table = workbook.sheets().at(*index);
    // Only the index of blocks is copied here; the column's blocks move as they are.
    SheetCells cells = table.cells();
    if ((change.edit == ColumnStructureChange::Edit::opened) == redo)
        cells.insertColumn(change.column, change.cells);
    else
        cells.takeColumn(change.column);
    table.setCells(std::move(cells));
    setColumnState(table, redo ? change.after : change.before);
    workbook.mutableSheets()[*index] = std::move(table);

    const QHash<QUuid, TableFieldSettings>& others = redo ? change.otherTablesAfter : change.otherTablesBefore;
    for (auto it = others.cbegin(); it != others.cend(); ++it) {
        const std::optional<qsizetype> other = workbook.indexOfSheet(it.key());
        if (!other)
            continue;
        SpreadsheetSheet& sheet = workbook.mutableSheets()[*other];
        sheet.setColumnTypes(it->columnTypes);
        sheet.setFieldOptions(it->fieldOptions);
    }
    return index;
}

} // namespace zavovoz
