// Recalculation of formula cells in other tables after an edit.
#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

void SpreadsheetStore::applyRecalculatedValues(
    const SpreadsheetSheet&, const QSet<CellAddress>&, const std::optional<LinkedRecordTargetGraph>&)
{
}

} // namespace zavovoz
