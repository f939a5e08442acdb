#pragma once
// The editors the grid lays over its table: the in-cell editor over an actual cell, the
// column-name editor over a column's header title, and the expanded editor shown as the grid's
// popover; where each goes, and what their commits write. Each records the table (and project)
// it was opened on, and the cell editors the record and field: a commit lands there or nowhere,
// so text typed into one table is never written into another that became active meanwhile.
// The grid owns the editor widgets. Owned by the grid view, which must outlive it; main thread
// only.

#include "Grid/CellEditorField.h"
#include "Model/CellAddress.h"
#include "Persistence/Repository/TableCellKey.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetGridView;
class SpreadsheetStore;
class SpreadsheetSheet;
struct GridRenderSnapshot;

// Where the keyboard focus goes when an editor ends.
enum class FocusAfterEdit {
    grid, // the grid takes it
    unchanged, // it stays where it went (another widget, or a grid that resets)
};

class GridCellEditors {
public:
    // The table (and project) an editor was opened on.
    struct EditedTable {
        QUuid sheetID;
        std::optional<QUuid> projectID;
        friend bool operator==(const EditedTable&, const EditedTable&) = default;
    };
    // What the in-cell editor accepts.
    enum class CellInput { anyText, number };
    // A selection of the expanded editor's text: location and length, UTF-16.
    using TextRange = CellEditorField::TextRange;

    GridCellEditors(SpreadsheetGridView& grid, SpreadsheetStore& store);

    CellEditorField* editor() const { return m_editor; }
    const std::optional<CellAddress>& editingAddress() const { return m_editingAddress; }
    CellEditorField* headerEditor() const { return m_headerEditor; }
    const std::optional<qint64>& editingHeaderColumn() const { return m_editingHeaderColumn; }
    // The active table and project of the store now.
    EditedTable activeEditedTable() const;

    // Hands an editor widget to the grid as the in-cell editor of an actual cell, or as the
    // column-name editor of an actual column.
    void setCellEditor(CellEditorField* editor, const CellAddress& address);
    void setHeaderEditor(CellEditorField* editor, qint64 column);

    // The in-cell editor on an actual cell, with the typed text or the cell's own.
    void openCellEditor(const CellAddress& cell, const std::optional<QString>& initialText, CellInput input);
    // The column-name editor over an actual column's header title.
    void beginHeaderEditing(qint64 column, const GridRenderSnapshot& snapshot);
    // The in-cell editor's text (closing parentheses of a known function's formula) into its
    // cell; the editor then ends. Nothing without an editor.
    void commitCellEdit(FocusAfterEdit focus);
    // Renames the column being renamed to `text`, else to the editor's text; then ends.
    void commitHeaderEdit(const std::optional<QString>& text, FocusAfterEdit focus);
    // Removes the editors and clears what they edited.
    void endCellEditing(FocusAfterEdit focus);
    void endHeaderEditing(FocusAfterEdit focus);
    // Writes text into the cell of the table it was typed in; false (nothing written) when
    // that table or project is no longer the active one, or the record is gone.
    bool commitTextToEditedCell(const QString& text, const CellAddress& address, const EditedTable& table,
        const std::optional<TableCellKey>& cellKey);

    // The in-cell editor's frame in content space: the cell inset by 1, taller (the metrics'
    // row spans) when the text holds a line break or a line too wide for it.
    QRectF cellEditorFrame(
        qint64 displayRow, qint64 displayColumn, const QString& text, const SpreadsheetSheet& layoutSheet);
    // Where the column-name editor of an actual column goes over the pinned header band; none
    // when the column is not shown.
    std::optional<QRectF> headerEditorFrame(qint64 column, const GridRenderSnapshot& snapshot) const;
    // Puts the column-name editor over its header cell, which is pinned to the top.
    void placeHeaderEditor();

    // An editable project, and not a data cell of a number, boolean, select, linked-record,
    // lookup, button, created-at or updated-at field.
    bool canUseExpandedEditor(qint64 row, qint64 column);
    // The expanded editor on an actual cell, with `text` or the cell's own, the selection
    // given or the caret at the end.
    void openExpandedEditor(
        qint64 row, qint64 column, const std::optional<QString>& text, const std::optional<TextRange>& selection);
    // Shift-Return in the in-cell editor: ends it without writing and opens the expanded editor
    // on its cell with the text and selection given; false, and nothing changes, when that cell
    // may not use the expanded editor.
    bool openExpandedEditorFromEditor(const QString& text, TextRange selection);
    // The expanded editor's text, its open parentheses closed as on any commit, into the cell
    // and table it was opened on; nowhere when that table is no longer the active one, and not
    // at all when it is still the cell's text from when the editor opened.
    void commitExpandedEditorText(const QString& text, const CellAddress& address, const EditedTable& table,
        const std::optional<TableCellKey>& cellKey, const QString& openedRawText);

    // Commits pending edits (never into another table) and removes both editors, leaving the
    // focus where it is.
    void commitAndEnd();

private:
    void connectCellEditor(CellEditorField* field);
    void editorTextChanged(const QString& text);
    void headerEditorTextChanged();
    // The focus is on the grid itself: its own press decides what becomes of a running edit.
    bool ownsFocus() const;
    QRectF viewportRect(const QRectF& contentRect) const;

    SpreadsheetGridView& m_grid;
    SpreadsheetStore& m_store;
    QPointer<CellEditorField> m_editor;
    std::optional<CellAddress> m_editingAddress;
    std::optional<EditedTable> m_editingTable;
    std::optional<TableCellKey> m_editingCellKey;
    // The display cell the in-cell editor was opened over.
    std::optional<CellAddress> m_editorDisplayPosition;
    QPointer<CellEditorField> m_headerEditor;
    std::optional<qint64> m_editingHeaderColumn;
    std::optional<EditedTable> m_editingHeaderTable;
};

} // namespace zavovoz
