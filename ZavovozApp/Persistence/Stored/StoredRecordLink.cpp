#include "Persistence/Stored/StoredRecordLink.h"

#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"

namespace zavovoz {

StoredRecordLink StoredRecordLink::fromRow(const SqliteRow& row)
{
    StoredRecordLink link;
    link.id = StoredColumnReaders::requiredUuid(row, 0);
    link.sourceFieldID = StoredColumnReaders::requiredUuid(row, 1);
    link.sourceRecordID = StoredColumnReaders::requiredUuid(row, 2);
    link.targetRecordID = StoredColumnReaders::requiredUuid(row, 3);
    link.inverseFieldID = StoredColumnReaders::optionalUuid(row, 4);
    link.orderIndex = RowReaders::rowDouble(row, 5);
    link.createdAt = RowReaders::rowDate(row, 6);
    link.updatedAt = RowReaders::rowDate(row, 7);
    return link;
}

} // namespace zavovoz
