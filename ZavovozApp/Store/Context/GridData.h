#pragma once
// What the grid reads to draw the active table and find what a press hits: the revisions its
// snapshot is keyed by, the table and the rows and columns its active view shows, the cells'
// texts, kinds and run states, the selection, and whether a row holds data (a row of a paged
// table that is not loaded yet counts as holding data). Rows and columns are the table's own
// (actual) ones. Reads only: nothing here changes the document. Implemented by
// StoreGridData (SpreadsheetStore::gridData()); main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/SelectOption.h"
#include "Store/Context/ViewRow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace zavovoz {

class SpreadsheetSheet;
struct AICellRunState;
struct CheckURLCellRunState;
struct FileAttachment;
struct TableCellKey;
struct VisibleGridCache;

class GridData {
public:
    virtual ~GridData() = default;

    // --- revisions: a step of any leaves the grid's snapshot stale ---
    virtual qint64 dataRevision() const = 0;
    virtual qint64 viewConfigRevision() const = 0;
    virtual qint64 navigationRevision() const = 0;

    // --- rows and columns; the workbook must have an active table ---
    // The active table with its fields' kinds and options and its active view.
    virtual const SpreadsheetSheet& gridTable() const = 0;
    // The rows and columns the active view shows, with their display positions; built again
    // only when stale, which is why it is not const.
    virtual const VisibleGridCache& shownGrid() = 0;
    // The column's trimmed name, else its letters.
    virtual QString gridColumnTitle(qint64 column) const = 0;

    // --- cells ---
    virtual QString cellDisplayText(ViewRow row, qint64 column) const = 0;
    virtual QString cellRawText(ViewRow row, qint64 column) const = 0;
    virtual QList<FileAttachment> cellAttachments(ViewRow row, qint64 column) const = 0;
    virtual QList<SelectOption> columnSelectOptions(qint64 column) const = 0;
    virtual bool isLinkedRecordCell(ViewRow row, qint64 column) const = 0;
    virtual bool rowHasData(ViewRow row) const = 0;
    // The record and field of a cell shown in the grid, none past the records.
    virtual std::optional<TableCellKey> cellKey(const CellAddress& address) const = 0;
    // The AI and URL-check cells of the active table that are not idle.
    virtual QHash<CellAddress, AICellRunState> aiCellRunStates() const = 0;
    virtual QHash<CellAddress, CheckURLCellRunState> checkURLCellRunStates() const = 0;

    // --- selection and permission ---
    virtual CellAddress selectedCell() const = 0;
    virtual CellRange selectedRange() const = 0;
    // Whether the open project may be edited.
    virtual bool canEditGrid() const = 0;
    // Whether the filter popover is on screen.
    virtual bool isFilterEditorPresented() const = 0;
};

} // namespace zavovoz
