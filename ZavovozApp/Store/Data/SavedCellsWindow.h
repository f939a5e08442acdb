#pragma once
// The row window a read of the file would give right after a save that wrote only cells of
// the shown table, worked out from the window shown and the table in memory: such a save
// moves no record in or out of the view or within it unless the view's filters or sorts name
// a saved field, and changes no field, so only the saved cells can differ, and the file now
// holds those as the table does. Pure; main thread by use.

#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/ProjectDirtySet.h"
#include "Persistence/Window/TableDataWindow.h"

#include <optional>
#include <vector>

namespace zavovoz {

class SavedCellsWindow {
public:
    // `shown`, cut from `places` (the records' places in `table` in the view's order), with
    // every saved cell of its records as the table holds it, in the form a window's cell
    // takes. None when only a read tells: the save wrote more than cells of `table`, the
    // table is not whole in memory, the view's filters or sorts name a saved field, the
    // window shows cells the file gives (links, lookups, record times), or a shown record is
    // not at its place.
    static std::optional<TableDataWindow> shownAfterSave(const TableDataWindow& shown, const SpreadsheetSheet& table,
        const std::vector<qint32>& places, const ProjectDirtySet& written);
};

} // namespace zavovoz
