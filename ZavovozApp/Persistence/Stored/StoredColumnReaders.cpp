/*
 * Gives stored rows their identifier and text columns by passing the reading on to RowReaders. The
 * one rule added here is that a required identifier which does not read becomes an exception, so
 * no row is built without it.
 */
#include "Persistence/Stored/StoredColumnReaders.h"

#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"

namespace zavovoz {

QUuid StoredColumnReaders::requiredUuid(const SqliteRow& row, int column)
{
    const std::optional<QUuid> id = RowReaders::rowUUID(row, column);
    if (!id)
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
    return *id;
}

std::optional<QUuid> StoredColumnReaders::optionalUuid(const SqliteRow& row, int column)
{
    return RowReaders::rowUUID(row, column);
}

std::optional<QString> StoredColumnReaders::optionalText(const SqliteRow& row, int column)
{
    return RowReaders::rowString(row, column);
}

} // namespace zavovoz
