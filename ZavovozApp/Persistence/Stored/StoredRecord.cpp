#include "Persistence/Stored/StoredRecord.h"

#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"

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
