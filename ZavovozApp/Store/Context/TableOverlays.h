#pragma once
// Cells the store changed (an edit, an undo, an automation, a background result) shown over a
// table's row windows until the database holds them, and the active table's rows read again.
// Implemented by SpreadsheetStore; main thread only.

#include "Model/Cell.h"
#include "Persistence/Repository/TableCellKey.h"

#include <QHash>
#include <QUuid>
#include <optional>

namespace zavovoz {

class TableOverlays {
public:
    virtual ~TableOverlays() = default;

    // Also laid over the active table's loaded rows at once, when they are this table's.
    virtual void applyOptimisticCells(const QUuid& tableID, const QHash<TableCellKey, std::optional<Cell>>& cells) = 0;
    // Reads again the rows of the active table that the grid last asked for.
    virtual void reloadActiveTableWindow() = 0;
    // A view's configuration changed: its revision steps, the visible grid, the row window and
    // the record-view caches go, and the first row window is read again.
    virtual void invalidateVisibleGrid() = 0;
};

} // namespace zavovoz
