#pragma once
// The views the grid shows in its popover that are made above it: the pickers of a cell and
// the set-ups of field types. The window's workspace installs them in the grid; without them
// the grid offers neither (no menu entry, no picker). Each view gets the window's store, the
// cell of the table (the record the grid's row shows) or the column, and the closure that
// closes the popover; the popover owns what it returns. Main thread only.

#include "Model/SheetColumnType.h"
#include "Store/Context/TableCell.h"

#include <QtGlobal>
#include <functional>

class QWidget;

namespace zavovoz {

class SpreadsheetStore;

class GridFieldPopovers {
public:
    virtual ~GridFieldPopovers() = default;

    // The file picker stays open: its callback tells of each change, not of a close.
    enum class CellPicker { linkedRecord, selectOption, date, file };

    // The picker of `kind` for the cell; none when there is no picker for it.
    virtual QWidget* cellPicker(
        CellPicker kind, SpreadsheetStore& store, const TableCell& cell, std::function<void()> onClose)
        = 0;
    // Whether fields of `type` have a set-up that fieldSetup makes.
    virtual bool offersFieldSetup(SheetColumnType type) const = 0;
    // The set-up of the field in `column` of the active table as a field of `type`; none when
    // that type has no set-up.
    virtual QWidget* fieldSetup(
        SpreadsheetStore& store, qint64 column, SheetColumnType type, std::function<void()> onClose)
        = 0;
};

} // namespace zavovoz
