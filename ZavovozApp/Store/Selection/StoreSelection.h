#pragma once
// The selection of the grid and the switch of the active table: the selected cell and range
// (kept by address and by record and field, so paging, sorting and filtering rows do not move
// them), the AI and URL-check run states seen by address, the conversions between the two
// forms, the reference text of the selection, range selection while dragging, and selecting
// another table. Owned by its store; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/HeldTableRecordOrder.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Context/TableCell.h"
#include "Store/Context/TableRow.h"
#include "Store/Context/ViewCell.h"
#include "Store/Context/ViewRow.h"
#include "Store/Models/CellRunStates.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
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

    // Rows a view hands over (ViewRow) are the table's own rows, except while a loaded page of
    // the table is shown: a record row is then a place in the view's order (row - 1 - header
    // offset), and rows past the view's records stand for new records after the table's last
    // record with data. tableRow is the one conversion from the first to the second.

    // The table's row of the record a view row shows; header rows and grids of the table's own
    // rows are unchanged. None when the record is not known: the table is the shell of a
    // project still opening, or the view's order is not at hand.
    // `loadedPage` looks only at the loaded page (quick enough for painting): a place of the
    // view's order outside it is then not known.
    enum class RecordLookup { wholeOrder, loadedPage };
    std::optional<TableRow> tableRow(
        ViewRow row, const SpreadsheetSheet& table, RecordLookup lookup = RecordLookup::wholeOrder) const;
    std::optional<TableCell> tableCell(const ViewCell& cell, const SpreadsheetSheet& table) const;
    // The rows of the active table the view rows show, in their order; unknown ones left out.
    QList<TableRow> tableRows(const QList<ViewRow>& rows) const;
    // The cell of the active table a view cell shows; none as for tableRow or without tables.
    std::optional<TableCell> tableCell(const ViewCell& cell) const;
    // Where a cell of the table is shown in the grid; the cell itself when that is not known.
    ViewCell shownCell(const TableCell& cell, const SpreadsheetSheet& table) const;
    // The top-most grid row that shows one of the rows of the table; none for no rows. One pass
    // over the view's order, however many rows there are.
    std::optional<qint64> topShownRow(const QList<TableRow>& rows, const SpreadsheetSheet& table) const;
    // The top-most grid row of a view of a paged table whole in memory whose table row
    // `accepts` takes: a walk of the view's whole order from its top that stops at the first.
    // `searched` is false when that order is not at hand (a table still opening, a filter on
    // record times); the caller then reads only what is loaded.
    struct ShownRowSearch {
        bool searched = false;
        std::optional<qint64> row;
    };
    ShownRowSearch firstShownRow(const SpreadsheetSheet& table, const std::function<bool(TableRow)>& accepts) const;
    // The cell of the active table becomes the selected cell and range, where the grid shows it.
    void selectTableCell(const TableCell& cell);
    // The cell of the active table the selected cell shows; none as for tableCell.
    std::optional<TableCell> selectedTableCell() const;
    // Its raw text in the active table, as the formula bar shows it; empty without one.
    QString selectedRawText() const;

    // The record and field of a record cell of the grid: the record the grid shows at the row
    // (the loaded page's at its place while the table is still opening); none for the header
    // row and for positions past the last field or record.
    std::optional<TableCellKey> cellKey(const ViewCell& cell, const SpreadsheetSheet& table) const;
    // Where a cell of the table is shown now in the grid; none when the table lacks the record
    // or field (or there is no key), or the view does not show the record.
    std::optional<ViewCell> cellAddress(const std::optional<TableCellKey>& key, const SpreadsheetSheet& table) const;

    // The key's current address when it still names a cell of the active table, else the
    // address stored with it.
    ViewCell selectedCell() const;
    void setSelectedCell(const ViewCell& cell);
    CellRange selectedRange() const;
    void setSelectedRange(const CellRange& range);

    // The run states of the active table's cells by address; states whose cell has no address
    // are left out. A write replaces every state, of every table, with the given ones.
    QHash<ViewCell, AICellRunState> aiCellRunStates() const;
    void setAICellRunStates(const QHash<ViewCell, AICellRunState>& states);
    QHash<ViewCell, CheckURLCellRunState> checkURLCellRunStates() const;
    void setCheckURLCellRunStates(const QHash<ViewCell, CheckURLCellRunState>& states);

    QString selectionReferenceText() const;
    void selectCell(const ViewCell& anchor, const ViewCell& extent);
    void selectSheet(qint64 index);

private:
    QString rawTextAt(const CellAddress& address) const;
    // The loaded page when it is the table's.
    std::optional<TableDataWindow> pageOf(const SpreadsheetSheet& table) const;
    // The grid row of a record of the whole table in memory, when the view shows it.
    std::optional<qint64> shownRow(
        const std::optional<QUuid>& recordID, qint64 tableRow, const SpreadsheetSheet& table) const;
    // The view's order the page was cut from, else one computed from the table in memory.
    const HeldTableRecordOrder* recordOrder(const SpreadsheetSheet& table) const;
    // The active view neither filters nor sorts the table.
    static bool followsTableOrder(const SpreadsheetSheet& table);
    // The first table row a grid row past the view's records stands for.
    static qint64 newRecordsRow(const TableDataWindow& page, const SpreadsheetSheet& table);

    DocumentState& m_document;
    DirtyState& m_dirty;
    UndoStacks& m_undo;
    RowWindows& m_rows;
    StatusLine& m_status;
    StoreModels& m_models;
    // An order computed here when the data source holds none, for the table content, filters
    // and sorts it was computed from.
    struct ComputedOrder {
        QUuid tableID;
        quint64 cellsRevision = 0;
        QList<QUuid> recordIDs;
        QList<ViewFilterRule> filters;
        QList<ViewSortRule> sorts;
        std::optional<HeldTableRecordOrder> order;
    };
    mutable std::optional<ComputedOrder> m_computedOrder;
    mutable std::optional<HeldTableRecordOrder> m_heldOrder;
};

} // namespace zavovoz
