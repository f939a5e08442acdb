/*
 * Builds a field from a result row by column position, which the selecting statement must match.
 */
#include "Persistence/Stored/StoredField.h"

#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"

namespace zavovoz {

StoredField StoredField::fromRow(const SqliteRow& row)
{
    StoredField field;
    field.id = StoredColumnReaders::requiredUuid(row, 0);
    field.tableID = StoredColumnReaders::requiredUuid(row, 1);
    field.name = row.text(2);
    field.type = sheetColumnTypeFromLenientRawValue(row.text(3));
    // A NULL order index becomes 0, whereas a NULL width stays absent, so a missing width can be
    // told from a stored 0.
    field.orderIndex = RowReaders::rowDouble(row, 4);
    field.width = RowReaders::rowOptionalDouble(row, 5);
    field.optionsJSON = RowReaders::rowString(row, 6);
    return field;
}

} // namespace zavovoz
