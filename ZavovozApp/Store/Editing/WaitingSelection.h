#pragma once
// An operation that reads the grid's selection, bound to the selection made when it was asked
// for, so that it may wait for the whole workbook without a later selection redirecting it.
// Main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Store/Context/SelectionState.h"

#include <functional>
#include <utility>

namespace zavovoz {

inline std::function<void()> onSelectionMadeNow(SelectionState& store, std::function<void()> operation)
{
    // The loaded page keeps the same rows, so the addresses name the same records once the
    // workbook is in.
    const ViewCell cell = store.selectedCell();
    const CellRange range = store.selectedRange();
    return [&store, cell, range, operation = std::move(operation)] {
        store.setSelectedCell(cell);
        store.setSelectedRange(range);
        operation();
    };
}

} // namespace zavovoz
