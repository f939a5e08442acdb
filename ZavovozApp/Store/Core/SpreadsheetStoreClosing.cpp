// Closing the open document, the reset to no document and its clean-up, deleting library
// projects and ending table edit work.
#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

void SpreadsheetStore::closeActiveDocument(std::function<void(bool)> done)
{
    if (done)
        done(true);
}
bool SpreadsheetStore::saveLocalRecoveryCopy() { return true; }
bool SpreadsheetStore::confirmCloudSessionBeforeClose() { return true; }
void SpreadsheetStore::finishClosingLocalDocument(std::function<void(bool)> done)
{
    if (done)
        done(true);
}
void SpreadsheetStore::resetDocumentState() { }
void SpreadsheetStore::scheduleClosedDocumentCleanup() { }
void SpreadsheetStore::discardActiveCloudProject(const QUuid&) { }
void SpreadsheetStore::deleteProject(const StartScreenItem&) { }
void SpreadsheetStore::cancelPendingSaves(const QUuid&) { }
void SpreadsheetStore::finishBulkTableEdit(const std::optional<QString>&) { }

} // namespace zavovoz
