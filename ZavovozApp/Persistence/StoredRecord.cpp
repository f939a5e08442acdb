/*
 * Builds a record from a row by column position, so a query feeding it must select id, table id,
 * order index, created and updated times in that order.
 */
#include "Persistence/StoredRecord.h"

#include "Persistence/RowReaders.h"
#include "Persistence/StoredColumnReaders.h"

namespace zavovoz {

StoredRecord StoredRecord::fromRow(const SqliteRow& row)
{
    StoredRecord record;
    record.id = StoredColumnReaders::requiredUuid(row, 0);
    record.tableID = StoredColumnReaders::requiredUuid(row, 1);
    record.orderIndex = RowReaders::rowDouble(row, 2);
    record.createdAt = RowReaders::rowDate(row, 3);
    record.updatedAt = RowReaders::rowDate(row, 4);
    return record;
}

} // namespace zavovoz
