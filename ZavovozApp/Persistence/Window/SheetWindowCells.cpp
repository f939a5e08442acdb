/*
 * Turns cells of the table in memory into the cells a window shows. storedCells first settles
 * which fields to copy and from which columns, then walks the records, works out each one's row
 * from its order index and passes the cells found there through displayCell, which drops blank
 * ones.
 */
#include "Persistence/Window/SheetWindowCells.h"

#include "Persistence/Stored/TypedCellColumns.h"

#include <vector>

namespace zavovoz {

std::optional<Cell> SheetWindowCells::displayCell(const Cell& cell, SheetColumnType type)
{
    if (cell.isBlank())
        return std::nullopt;
    const bool isSelect = type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect;
    // A window's cell carries no style, and a select shows its labels without a computed text.
    Cell shown(cell.rawValue, isSelect ? std::nullopt : cell.computedValue());
    shown.setAiResult(cell.aiResult());
    // Attachments are carried over for file columns alone, and an empty list is left unset.
    if (type == SheetColumnType::file && cell.attachments() && !cell.attachments()->isEmpty())
        shown.setAttachments(cell.attachments());
    return shown;
}

QHash<QUuid, QHash<QUuid, Cell>> SheetWindowCells::storedCells(
    const SpreadsheetSheet& table, const QList<TableOrderedRecord>& records, const QList<StoredField>& fields)
{
    struct Column {
        QUuid fieldID;
        qint64 column = 0;
        SheetColumnType type = SheetColumnType::text;
    };
    std::vector<Column> columns;
    columns.reserve(size_t(fields.size()));
    for (const StoredField& field : fields) {
        // A field the table does not have gives -1 and is skipped. Columns count from 1, so the
        // field at position 0 is read from column 1.
        const qsizetype position = table.fieldIDs().indexOf(field.id);
        if (position >= 0 && !TypedCellColumns::storesNoCellRows(field.type))
            columns.push_back(Column { field.id, position + 1, field.type });
    }
    QHash<QUuid, QHash<QUuid, Cell>> cells;
    cells.reserve(records.size());
    const SheetCells& tableCells = table.cells();
    for (const TableOrderedRecord& record : records) {
        const qint64 row = table.firstRecordRow() + qint64(record.orderIndex);
        // Made before any cell is looked up, so a record with nothing to show still gets an empty
        // entry.
        QHash<QUuid, Cell>& shown = cells[record.id];
        for (const Column& column : columns)
            if (const Cell* cell = tableCells.cell(CellAddress(row, column.column)))
                if (std::optional<Cell> display = displayCell(*cell, column.type))
                    shown.insert(column.fieldID, std::move(*display));
    }
    return cells;
}

} // namespace zavovoz
