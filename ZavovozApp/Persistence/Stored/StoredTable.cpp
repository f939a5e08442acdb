#include "Persistence/Stored/StoredTable.h"

#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"

namespace zavovoz {

StoredTable StoredTable::fromRow(const SqliteRow& row)
{
    StoredTable table;
    table.id = StoredColumnReaders::requiredUuid(row, 0);
    table.name = row.text(1);
    table.orderIndex = RowReaders::rowDouble(row, 2);
    table.activeViewID = StoredColumnReaders::optionalUuid(row, 3);
    return table;
}

} // namespace zavovoz
