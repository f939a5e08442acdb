#pragma once
// The grid's selected cell and range as addresses of the active table.
// Implemented by SpreadsheetStore; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"

namespace zavovoz {

class SelectionState {
public:
    virtual ~SelectionState() = default;

    virtual CellAddress selectedCell() const = 0;
    virtual void setSelectedCell(const CellAddress& address) = 0;
    virtual CellRange selectedRange() const = 0;
    virtual void setSelectedRange(const CellRange& range) = 0;
};

} // namespace zavovoz
