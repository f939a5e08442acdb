#pragma once
// The workspace's pickers and field set-ups as the grid opens them: the pickers of a cell, and
// the set-up of a field by its type (the one place that picks a set-up for a
// type, used by the header menu, a type change and a new column). Main thread only.

#include "Grid/GridFieldPopovers.h"

namespace zavovoz {

class GridFieldPopoverViews : public GridFieldPopovers {
public:
    QWidget* cellPicker(
        CellPicker kind, SpreadsheetStore& store, const TableCell& cell, std::function<void()> onClose) override;
    bool offersFieldSetup(SheetColumnType type) const override;
    QWidget* fieldSetup(
        SpreadsheetStore& store, qint64 column, SheetColumnType type, std::function<void()> onClose) override;
};

} // namespace zavovoz
