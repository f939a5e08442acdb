#pragma once
// The selection of the grid and the switch of the active table: the selected cell and range
// (kept by address and by record and field, so paging rows does not move them), the reference
// text of the selection, range selection while dragging, and selecting another table.
// Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"

#include <QString>

namespace zavovoz {

class StoreContext;

class StoreSelection {
public:
    explicit StoreSelection(StoreContext& store)
        : m_store(store)
    {
    }

    CellAddress selectedCell() const;
    void setSelectedCell(const CellAddress& address);
    CellRange selectedRange() const;
    void setSelectedRange(const CellRange& range);

    QString selectionReferenceText() const;
    void selectCell(const CellAddress& anchor, const CellAddress& extent);
    void selectSheet(qint64 index);

private:
    QString rawTextAt(const CellAddress& address) const;

    StoreContext& m_store;
};

} // namespace zavovoz
