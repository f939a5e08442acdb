#include "Grid/GridStoreReads.h"

namespace zavovoz {

bool GridStoreReads::isFilterEditorPresented(const GridData& data) { return data.isFilterEditorPresented(); }

QHash<AutomationButtonRunKey, AutomationButtonRunState> GridStoreReads::automationButtonRunStates(const GridData&)
{
    return {};
}

} // namespace zavovoz
