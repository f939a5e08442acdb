#include "Persistence/Stored/StoredProjectMeta.h"

#include "Persistence/Stored/StoredColumnReaders.h"

namespace zavovoz {

StoredProjectMeta StoredProjectMeta::fromRow(const SqliteRow& row)
{
    return StoredProjectMeta { StoredColumnReaders::requiredUuid(row, 0), row.text(1),
        StoredColumnReaders::optionalUuid(row, 2) };
}

} // namespace zavovoz
