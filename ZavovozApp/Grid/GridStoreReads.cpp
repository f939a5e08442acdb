#include "Grid/GridStoreReads.h"

namespace zavovoz {

bool GridStoreReads::isFilterEditorPresented(const GridData&) { return false; }

QHash<AutomationButtonRunKey, AutomationButtonRunState> GridStoreReads::automationButtonRunStates(const GridData&)
{
    return {};
}

} // namespace zavovoz
