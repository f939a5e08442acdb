/*
 * Forwards the question whether a row holds data to the shared view-row rules.
 */
#include "Store/Context/CellEditValues.h"

#include "Model/ViewRowRules.h"
#include "Support/TextServices.h"

namespace zavovoz {

bool CellEditValues::rowHasData(qint64 row, const SpreadsheetSheet& table)
{
    return ViewRowRules::rowHasData(row, table);
}

} // namespace zavovoz
