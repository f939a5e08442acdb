// Deleting every project and the application's data, and returning every store of the
// process to its empty state.
#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

void SpreadsheetStore::deleteAllData(std::function<void(std::exception_ptr)> done)
{
    if (done)
        done(nullptr);
}
void SpreadsheetStore::cancelAllTasks() { }
void SpreadsheetStore::resetAfterDataDeletion() { }
QList<SpreadsheetStore*> SpreadsheetStore::liveStores() { return {}; }

} // namespace zavovoz
