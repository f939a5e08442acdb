#include "Shell/Commands/StoreWindowCommands.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Lifecycle/DocumentCreation.h"
#include "Store/Lifecycle/FileExport.h"
#include "Store/Models/GridSessionModel.h"

#include <QPointer>

namespace zavovoz {

namespace {

// A closure that does nothing once the store is gone: a menu may outlive its window's store
// by an event.
std::function<void()> onStore(SpreadsheetStore& store, std::function<void(SpreadsheetStore&)> act)
{
    return [store = QPointer<SpreadsheetStore>(&store), act = std::move(act)] {
        if (store)
            act(*store);
    };
}

std::function<void()> showSection(SpreadsheetStore& store, SpreadsheetWorkspaceSection section)
{
    return onStore(store, [section](SpreadsheetStore& s) {
        if (s.hasActiveDocument())
            s.gridSession().setWorkspaceSection(section);
    });
}

} // namespace

ZavovozFocusedCommands StoreWindowCommands::make(SpreadsheetStore& store, std::function<void()> showSettings)
{
    ZavovozFocusedCommands commands;
    commands.newProject = onStore(store, [](SpreadsheetStore& s) { s.creation().createBlankProject(); });
    commands.openDocument = onStore(store, [](SpreadsheetStore& s) { s.creation().chooseFileForNewProject(); });
    commands.exportCSV = onStore(store, [](SpreadsheetStore& s) { s.fileExport().exportActiveTable(); });
    commands.exportXLSX = onStore(store, [](SpreadsheetStore& s) { s.fileExport().exportActiveTableAsXLSX(); });
    commands.showSettings = std::move(showSettings);
    // Local AI and Find stay empty until the views that offer them exist.
    commands.showTablesWorkspace = showSection(store, SpreadsheetWorkspaceSection::data);
    commands.showAutomationsWorkspace = showSection(store, SpreadsheetWorkspaceSection::automations);
    return commands;
}

} // namespace zavovoz
