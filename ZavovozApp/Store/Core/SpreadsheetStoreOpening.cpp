// Opening library projects from their shell, installing their whole workbook, activating
// complete documents and the deferred start-screen refresh.
#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

void SpreadsheetStore::openProject(const QUuid&, const QString&) { }
void SpreadsheetStore::beginProjectOpen(const ProjectOpenShell&) { }
void SpreadsheetStore::finishProjectOpen() { }
Workbook SpreadsheetStore::shellWorkbook(const ProjectOpenShell&) { return emptyWorkbook(); }
SpreadsheetSheet SpreadsheetStore::shellSheet(const ProjectTableSummary&) { return defaultSheetList().first(); }
void SpreadsheetStore::openStartScreenItem(const StartScreenItem&) { }
void SpreadsheetStore::activateDocument(const Workbook&, const std::optional<QUrl>&, bool) { }
void SpreadsheetStore::scheduleDeferredStartScreenRefresh() { }
bool SpreadsheetStore::isFullWorkbookLoading() const { return false; }
void SpreadsheetStore::performWhenWorkbookLoaded(std::function<void()> edit)
{
    if (edit)
        edit();
}

} // namespace zavovoz
