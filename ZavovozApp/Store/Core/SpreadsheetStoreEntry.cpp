// The entry points the shell and the workspace call: start-screen items, the latest project,
// files handed to the application, workspace navigation, quitting and recent files.
#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

QList<StartScreenItem> SpreadsheetStore::libraryStartScreenItems() const { return {}; }
QList<StartScreenItem> SpreadsheetStore::cloudStartScreenItems() const { return {}; }
void SpreadsheetStore::openLatestProject() { }
void SpreadsheetStore::openExternalFile(const QUrl&) { }
void SpreadsheetStore::navigateWorkspace(
    const std::optional<SpreadsheetWorkspaceSection>&, const std::optional<QUuid>&, bool)
{
}
void SpreadsheetStore::prepareForTermination(std::function<void(bool)> done)
{
    if (done)
        done(true);
}
QList<QPair<CellAddress, std::optional<Cell>>> SpreadsheetStore::cellSnapshots(
    const QSet<CellAddress>&, const SpreadsheetSheet&)
{
    return {};
}
void SpreadsheetStore::refreshRecentFiles() { }

} // namespace zavovoz
