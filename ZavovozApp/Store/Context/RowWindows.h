#pragma once
// The pages of rows the grid shows, read from the open project's database.
// Implemented by SpreadsheetStore; main thread only.

#include "Persistence/Window/HeldTableRecordOrder.h"
#include "Persistence/Window/TableDataWindow.h"

#include <QtGlobal>
#include <optional>

namespace zavovoz {

struct SheetCommand;

class RowWindows {
public:
    // The rows the grid asks for when a table is first shown.
    static constexpr qint64 firstWindowFrom = 0;
    static constexpr qint64 firstWindowTo = 240;

    virtual ~RowWindows() = default;

    // The page of rows of the active table last read, if any. A value: the next read replaces it.
    virtual std::optional<TableDataWindow> activeTableDataWindow() const = 0;

    // The whole record order of the active view that the loaded page was cut from, while its
    // table's data source still holds it for the view's current filters and sorts.
    virtual std::optional<HeldTableRecordOrder> activeTableRecordOrder() const = 0;

    // Reads rows [from, to) of the active table; a later call replaces a read still running.
    virtual void loadActiveTableWindow(qint64 from, qint64 to) = 0;
    // Drops a read of rows still running; its rows are never shown.
    virtual void cancelActiveTableWindowLoad() = 0;
    // Whether a read of the active table's rows is running: its window is on its way.
    virtual bool isLoadingActiveTableWindow() const = 0;
    // A new row window of the active table arrived: dataRevision steps and the grid caches go.
    virtual void refreshVisibleGridData() = 0;
    virtual void resetTableDataSources() = 0;
    // The visible-grid cache and the row window become absent.
    virtual void dropVisibleGridState() = 0;
    // The cells an undo or redo step rewrote are shown as the workbook now has them until the
    // database holds them, and the row window is read again.
    virtual void overlayCommandCells(const SheetCommand& command) = 0;

    void loadFirstTableWindow() { loadActiveTableWindow(firstWindowFrom, firstWindowTo); }
};

} // namespace zavovoz
