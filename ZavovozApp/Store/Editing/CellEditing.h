#pragma once
// The store's editing of cells: the typed edit of one cell with its field's rules, the
// number-field test of the cell editor, keeping the grid's loaded rows in step with the edits
// of a project stored in its database, and the edits and reads of many cells: clearing,
// pasting, filling and copying. Reached through
// SpreadsheetStore::editing(). Owned by its store; main thread only.

#include "Model/Cell.h"
#include "Model/FileAttachment.h"
#include "Model/FileFieldOptions.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/VisibleGrid.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Context/CellWrites.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Context/TableCell.h"
#include "Store/Context/ViewCell.h"
#include "Store/Context/ViewRow.h"
#include "Store/EditEngine/PasteInput.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Undo/UndoRecording.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class CellEditing : public CellWrites {
public:
    using CellUpdates = QHash<TableCellKey, std::optional<Cell>>;

    CellEditing(StoreContext& store, StoreAreas& areas)
        : m_store(store)
        , m_areas(areas)
    {
    }

    // Writes the typed text into the cell of the active table a view shows (StoreSelection::
    // tableRow names its record; positions below 1 count as 1). A header-row cell takes any
    // text (the field's name); record cells follow their field's rules, and a refusal leaves
    // everything as it was but the formula bar and the status text, which says why. While the
    // whole workbook of the open project is still loading, the edit waits for it and then runs.
    void setCellValue(const QString& text, const ViewCell& cell, UndoRecording undo = UndoRecording::record) override;
    // As setCellValue, into a cell of the table itself.
    void setTableCellValue(
        const QString& text, const TableCell& cell, UndoRecording undo = UndoRecording::record) override;
    // True for a record row of the active table whose column is a number field.
    bool isNumberField(const ViewCell& cell) const;

    // A project kept in the project database without a cloud project: the grid shows its
    // loaded rows and bulk edits go through the table edit road.
    bool usesTableEditEngine() const;
    // Lays the updates (a cell, or none for a removed one) over the loaded rows of the table,
    // stamped with the time in its updated-at fields, and hands them to its data source.
    void applyCellUpdatesToDataWindow(const CellUpdates& updates, const QUuid& tableID);
    // The updates plus, for every record they touch, the time cell of every updated-at field.
    CellUpdates stampUpdatedAtFields(const CellUpdates& updates, const QUuid& tableID, const QDateTime& now) const;
    // The loaded rows of a project in the project database show the cells as stored now.
    void showInLoadedRows(const SheetCommand::CellSnapshots& after) override;
    // "2025-01-31T09:15:00Z": UTC, whole seconds.
    static QString updatedAtText(const QDateTime& time);
    // The updated-at cells of the records whose cells `after` changed become `now`; the
    // addresses set.
    static QSet<CellAddress> stampRecordTimes(SpreadsheetSheet& table, const SheetCommand::CellSnapshots& before,
        const SheetCommand::CellSnapshots& after, const QDateTime& now);

    // --- clearing (CellEditingClear.cpp) ---
    // Empties every cell of the selection, whole cells with their links, as one undo step
    // "Clear"; a clear of two or more record cells of a project in the project database is
    // also queued for the table edit engine, which writes it.
    void clearSelection();
    // The engine road of a clear: true when it took the clear (the workbook is then cleared
    // too); false, with nothing changed, when the addresses must be cleared in memory.
    bool clearCellsThroughTableEdit(const QList<CellAddress>& addresses);

    // --- paste (CellEditingPaste.cpp) ---
    // Positions here are the cells a view shows (ViewCell); the paste, fill and copy follow
    // the rows and columns the active view shows.

    // Rows of texts with their first text at the cell; "Pasted N rows".
    void paste(const QList<QStringList>& rows, const ViewCell& anchor);
    // The value into every record cell of the range (corners in any order); header cells and
    // cells past the last record are left out, so the table never grows. False when editing
    // is refused or no cell remains.
    bool pasteValueIntoSelection(const ViewCell& start, const ViewCell& end, const QString& value);
    // The common writer of paste and fill: offers the paste to the engine's batch roads, else
    // writes it into the open workbook with each field's rules. True when it was written here
    // (or there was nothing to write), false when a batch road took it.
    bool pasteText(const PasteInput& input) override;
    // The clipboard's cells (its HTML table, else its plain text) into the selection: one
    // value over a range of several cells fills the range, anything else pastes at the
    // selected cell. False when editing is refused or the clipboard holds no cells.
    bool pasteFromClipboard();

    // --- fill (CellEditingFill.cpp) ---
    // Repeats the source block (corners in any order) down or up to the target row, in
    // display space, with formula references shifted; "Filled A2:B9".
    void fill(const ViewCell& start, const ViewCell& end, ViewRow target);
    // The row a double-click fill reaches: the last row with data beside the selection, left
    // neighbour first; none when neither neighbour has data below the selection.
    std::optional<ViewRow> fillDownTargetRow(const ViewCell& start, const ViewCell& end);

    // --- copy and cell reads (CellEditingCopy.cpp) ---
    // Cells of the active table itself, read from the table (the cells a view shows are
    // StoreGridData's).
    QString rawValue(const TableCell& cell) const;
    QList<FileAttachment> attachments(const TableCell& cell) const;
    // --- file cells ---
    // A record row of a column of type file in the active table.
    bool isFileCell(const ViewCell& cell) const;
    bool isFileCell(const TableCell& cell) const;
    // The column's file options, none when it has none.
    std::optional<FileFieldOptions> fileFieldOptions(qint64 column) const;
    // Replaces the file cell's list (an empty list removes the cell); one undo step named
    // `actionName` when the cell changed. Nothing for a cell that is no file cell.
    void setAttachments(const QList<FileAttachment>& attachments, const TableCell& cell, const QString& actionName);
    // The raw texts of the rectangle as shown, row by row, from the table in memory.
    QList<QStringList> selectedCellValues(const ViewCell& start, const ViewCell& end);
    // The selected block as tab-separated text and an HTML table on the clipboard; "Copied "
    // and the selection. False, with nothing more done, when the clipboard refused it.
    bool copySelection();
    // Copies, and clears the selection only when the copy reached the clipboard.
    void cutSelection();

private:
    // A typed edit of a cell a view shows; placed on the table (StoreSelection::tableCell)
    // before anything is written.
    struct ShownCellEdit {
        QString text;
        ViewCell cell;
        UndoRecording undo = UndoRecording::record;
    };
    // A typed edit of a cell of the table's own order.
    struct TableCellEdit {
        QString text;
        TableCell cell;
        UndoRecording undo = UndoRecording::record;
    };
    void waitForWorkbook(const ShownCellEdit& edit);
    // The writer of the field's set-up: a link, a select, else the plain one.
    void run(const TableCellEdit& edit);
    void setPlainCellValue(const TableCellEdit& edit);
    // The status text of a field type's refusal, if the cell refuses typed text.
    static std::optional<QString> refusalText(const SpreadsheetSheet& table, qint64 row, qint64 column);
    void refuse(const QString& statusText);
    bool setSelectCellValue(const TableCellEdit& edit);
    // Writes the cell into the working copy (with its before and after snapshots), grows the
    // table, recalculates, marks, stores the copy and sets the formula bar, the dirty flag, the
    // status and the undo step; fires automations when the cell changed.
    void commit(SpreadsheetSheet& working, const CellAddress& address, const std::optional<Cell>& cell,
        SheetCommand::CellSnapshots before, SheetCommand::CellSnapshots after, const SpreadsheetSheet& previous,
        const QString& statusText, UndoRecording undo);
    void applyEditToDataWindow(const QString& text, qint64 row, qint64 column);
    void followUp(const QString& text, const TableCell& cell);
    void resetFormulaBar();
    // The cell's AI and URL-check run indicators go.
    void forgetRunStates(const SpreadsheetSheet& table, const CellAddress& address);
    // Recalculates the working table for the cells of `after`, marks the cells for saving and
    // stores the table into the workbook.
    void storeEditedTable(
        SpreadsheetSheet& working, const SheetCommand::CellSnapshots& before, const SheetCommand::CellSnapshots& after);
    // One undo step of the cells (and link lists, when given) named from the status text.
    void recordCellsUndo(const SheetCommand::CellSnapshots& before, const SheetCommand::CellSnapshots& after,
        const QString& statusText, const QList<LinkedRecordReplacement>& oldLinks = {},
        const QList<LinkedRecordReplacement>& newLinks = {});
    // Whether a link cell's text is resolved to records here: a library or a cloud project.
    bool linksCellsOfThisProject() const;
    // --- helpers of clearing, paste, fill and copy ---
    // The table's own cells of cells the grid shows (StoreSelection::tableCell); a cell whose
    // record is not known is left out.
    QList<TableCell> tableCells(const QList<ViewCell>& shown) const;
    // The paste of `rows` at the cells and anchor the grid shows, placed on the table's own
    // cells; a target whose record is not known is left out with its text. None when the
    // anchor's record is not known: the paste is then not made.
    std::optional<PasteInput> placedPaste(
        const QList<QStringList>& rows, const QList<QList<CellAddress>>& shown, const ViewCell& anchor) const;
    void removeCells(SpreadsheetSheet& working, const QList<CellAddress>& addresses,
        SheetCommand::CellSnapshots& before, SheetCommand::CellSnapshots& after) const;
    // Stores the cleared table with its undo step "Clear"; the status text it set.
    QString finishClear(SpreadsheetSheet& working, const SheetCommand::CellSnapshots& before,
        const SheetCommand::CellSnapshots& after, const QList<LinkedRecordReplacement>& oldLinks,
        const QList<LinkedRecordReplacement>& newLinks);
    struct PasteWalk;
    void walkPaste(const PasteInput& input, SpreadsheetSheet& working, PasteWalk& walk) const;
    // The text written into `working` at `address` (emptied when blank), its cell as it was
    // and is kept for the undo step.
    static void writePastedCell(
        const CellAddress& address, const QString& text, SpreadsheetSheet& working, PasteWalk& walk);
    void finishPaste(
        const PasteInput& input, const SpreadsheetSheet& previous, SpreadsheetSheet& working, PasteWalk& walk);
    struct LinkChanges {
        QList<LinkedRecordReplacement> before;
        QList<LinkedRecordReplacement> after;
    };
    // Sets the links the pasted link texts name (records made for new names in a library
    // project) and empties those of blank texts; the lists as they were and are, for the
    // paste's undo step.
    LinkChanges linkPastedTexts(const PasteWalk& walk);
    void recordPasteUndo(
        const PasteInput& input, const SpreadsheetSheet& previous, const PasteWalk& walk, const LinkChanges& links);
    // Starts the AI prompt and URL-check runs of the written cells that hold them.
    // The fill as a paste: each display row of `rows` takes its block row's texts, references
    // shifted to the cell written; the table cells written are added to `written`.
    // None when a record of the block or of a row it reaches is not known.
    std::optional<PasteInput> fillPasteInput(const QList<QPair<qint64, qsizetype>>& rows,
        const QList<QList<CellAddress>>& block, qint64 shownLeft, const SpreadsheetSheet& active,
        QList<TableCell>& written);
    void startCellRuns(const QList<TableCell>& written);
    // Whether the grid position's raw or shown text is not blank.
    bool holdsData(const CellAddress& address) const;
    // Display rows and columns: the last display row below the bottom whose neighbour cell is
    // not blank, or none.
    std::optional<qint64> lastDataRowBeside(qint64 topDisplayRow, qint64 bottomDisplayRow,
        qint64 neighbourDisplayColumn, const VisibleGrid& grid, const SpreadsheetSheet& sheet);
    bool neighbourHasDataBeside(
        qint64 topDisplayRow, qint64 bottomDisplayRow, qint64 neighbourDisplayColumn, const VisibleGrid& grid);
    // lastDataRowBeside for a paged grid of a table whole in memory, over every record of the
    // view's order below the bottom, loaded by the grid or not.
    std::optional<qint64> lastRecordWithDataBeside(
        qint64 bottomDisplayRow, qint64 neighbourDisplayColumn, const VisibleGrid& grid, const SpreadsheetSheet& sheet);
    // A record row of a file column of the active table.
    bool isFileCell(qint64 row, qint64 column) const;
    static QString finishAIPromptText();
    static QString finishCheckURLText();
    // The one sentence of a fill that cannot be made.
    static QString fillRefusedText();

    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
