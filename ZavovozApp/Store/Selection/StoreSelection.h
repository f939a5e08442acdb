#pragma once
// The selection of the grid and the switch of the active table: the selected cell and range
// (kept by address and by record and field, so paging, sorting and filtering rows do not move
// them), the AI and URL-check run states seen by address, the conversions between the two
// forms, the reference text of the selection, range selection while dragging, and selecting
// another table. Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Models/CellRunStates.h"

#include <QHash>
#include <QString>
#include <optional>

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

    // The record and field of a record cell of the table: the record from the loaded page when
    // it belongs to the table, else from the table's own order; none for the header row and
    // for positions past the last field or record.
    std::optional<TableCellKey> cellKey(const CellAddress& address, const SpreadsheetSheet& table) const;
    // Where a cell of the table is shown now: the row of its record in the loaded page when it
    // is there, else its place in the table's order; none when the table lacks the record or
    // field (or there is no key).
    std::optional<CellAddress> cellAddress(const std::optional<TableCellKey>& key, const SpreadsheetSheet& table) const;

    // The key's current address when it still names a cell of the active table, else the
    // address stored with it.
    CellAddress selectedCell() const;
    void setSelectedCell(const CellAddress& address);
    CellRange selectedRange() const;
    void setSelectedRange(const CellRange& range);

    // The run states of the active table's cells by address; states whose cell has no address
    // are left out. A write replaces every state, of every table, with the given ones.
    QHash<CellAddress, AICellRunState> aiCellRunStates() const;
    void setAICellRunStates(const QHash<CellAddress, AICellRunState>& states);
    QHash<CellAddress, CheckURLCellRunState> checkURLCellRunStates() const;
    void setCheckURLCellRunStates(const QHash<CellAddress, CheckURLCellRunState>& states);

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
