#include "Grid/GridStoreReads.h"
#include "Store/Context/GridData.h"

#include "Store/Context/GridData.h"

namespace zavovoz {

bool GridStoreReads::isFilterEditorPresented(const GridData& data) { return data.isFilterEditorPresented(); }

QHash<AutomationButtonRunKey, AutomationButtonRunState> GridStoreReads::automationButtonRunStates(const GridData&)
{
    return {};
}

} // namespace zavovoz
