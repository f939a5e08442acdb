#pragma once
// The grid's selected cell, as the cell a view shows (StoreSelection::tableCell gives the
// table's cell), and its selected range. Implemented by SpreadsheetStore; main thread only.

#include "Model/CellRange.h"
#include "Store/Context/ViewCell.h"

namespace zavovoz {

class SelectionState {
public:
    virtual ~SelectionState() = default;

    virtual ViewCell selectedCell() const = 0;
    virtual void setSelectedCell(const ViewCell& cell) = 0;
    virtual CellRange selectedRange() const = 0;
    virtual void setSelectedRange(const CellRange& range) = 0;
};

} // namespace zavovoz
