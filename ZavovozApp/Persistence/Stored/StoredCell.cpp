/*
 * Builds a cell from a result row by column position, so a statement feeding it must select the
 * columns in this order. The four identifiers are read first and throw when unreadable; the
 * remaining columns are read leniently.
 */
#include "Persistence/Stored/StoredCell.h"

#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"

namespace zavovoz {

StoredCell StoredCell::fromRow(const SqliteRow& row)
{
    StoredCell cell;
    cell.id = StoredColumnReaders::requiredUuid(row, 0);
    cell.tableID = StoredColumnReaders::requiredUuid(row, 1);
    cell.recordID = StoredColumnReaders::requiredUuid(row, 2);
    cell.fieldID = StoredColumnReaders::requiredUuid(row, 3);
    cell.rawValue = RowReaders::rowCellText(row, 4);
    cell.typedValueJSON = StoredColumnReaders::optionalText(row, 5);
    cell.computedValue = StoredColumnReaders::optionalText(row, 6);
    cell.aiResultJSON = StoredColumnReaders::optionalText(row, 7);
    cell.errorValue = StoredColumnReaders::optionalText(row, 8);
    // NULL reads as 0 here, not as the member's default of 1.
    cell.version = RowReaders::rowInt(row, 9);
    return cell;
}

} // namespace zavovoz
