/*
 * The body is empty, so calling it leaves the connection untouched.
 */
#include "Persistence/TypedValueBackfill.h"

namespace zavovoz {

void TypedValueBackfill::backfillTypedCellValues(SqliteConnection&) {}

} // namespace zavovoz
