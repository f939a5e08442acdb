#include "Grid/GridStoreReads.h"

namespace zavovoz {

bool GridStoreReads::isFilterEditorPresented(const SpreadsheetStore&)
{
    return false;
}

QHash<AutomationButtonRunKey, AutomationButtonRunState> GridStoreReads::automationButtonRunStates(
    const SpreadsheetStore&)
{
    return {};
}

} // namespace zavovoz
