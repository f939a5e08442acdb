#pragma once
// The selection of the grid and the switch of the active table: the selected cell and range
// (kept by address and by record and field, so paging rows does not move them), the reference
// text of the selection, range selection while dragging, and selecting another table.
// Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"

#include <QString>

namespace zavovoz {

class DirtyState;
class DocumentState;
class RowWindows;
class StatusLine;
class StoreModels;
class UndoStacks;

class StoreSelection {
public:
    StoreSelection(DocumentState& document, DirtyState& dirty, UndoStacks& undo, RowWindows& rows, StatusLine& status,
        StoreModels& models)
        : m_document(document)
        , m_dirty(dirty)
        , m_undo(undo)
        , m_rows(rows)
        , m_status(status)
        , m_models(models)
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

    DocumentState& m_document;
    DirtyState& m_dirty;
    UndoStacks& m_undo;
    RowWindows& m_rows;
    StatusLine& m_status;
    StoreModels& m_models;
};

} // namespace zavovoz
