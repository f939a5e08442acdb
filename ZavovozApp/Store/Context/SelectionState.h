#pragma once
// The grid's selected cell, as the cell a view shows (StoreSelection::tableCell gives the
// table's cell), and its selected range. Implemented by SpreadsheetStore; main thread only.

#include "Model/CellRange.h"
#include "Store/Context/ViewCell.h"

#include <QString>

namespace zavovoz {

class SelectionState {
public:
    virtual ~SelectionState() = default;

    virtual ViewCell selectedCell() const = 0;
    virtual void setSelectedCell(const ViewCell& cell) = 0;
    // The raw text of the table's cell the selected cell shows, as the formula bar shows it.
    virtual QString selectedRawText() const = 0;
    virtual CellRange selectedRange() const = 0;
    virtual void setSelectedRange(const CellRange& range) = 0;
};

} // namespace zavovoz
