// The expanded cell editor: when a cell may use it, the switch to it from the in-cell editor,
// where it opens and what its commit writes.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/CellEditorField.h"
#include "Grid/CellExpansionEditorView.h"
#include "Grid/CellExpansionTextView.h"
#include "Grid/GridHitRegions.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Selection/StoreSelection.h"

#include <QPointer>

namespace zavovoz {

bool SpreadsheetGridView::canUseExpandedEditor(qint64 row, qint64 column)
{
    if (!hasActiveTable())
        return false;
    const GridCellFacts facts = GridCellFacts::fromStore(m_store);
    return GridHitRegions(displayGeometry(renderSnapshot()), facts).canExpandCell(row, column);
}

bool SpreadsheetGridView::openExpandedEditorFromEditor(const QString& text, CellEditorField::TextRange selection)
{
    if (!m_editor || !m_editingAddress)
        return false;
    const CellAddress cell = *m_editingAddress;
    if (!canUseExpandedEditor(cell.row, cell.column))
        return false;
    // The expanded editor holds the text from here on: nothing is written now.
    endCellEditing(false);
    openExpandedEditor(cell.row, cell.column, text, selection.first, selection.second, false);
    markForDisplay();
    return true;
}

void SpreadsheetGridView::openExpandedEditor(qint64 row, qint64 column, const std::optional<QString>& text,
    qsizetype selectionLocation, qsizetype selectionLength, bool caretAtEnd)
{
    if (!canUseExpandedEditor(row, column))
        return;
    m_popovers.close();
    const CellAddress cell(row, column);
    selectAndShow(cell, cell, cell);
    const QString shown = text.value_or(m_store.editing().rawValue(row, column));
    const std::optional<CellExpansionEditorView::TextRange> selection = caretAtEnd
        ? std::nullopt
        : std::optional<CellExpansionEditorView::TextRange>({ selectionLocation, selectionLength });

    // The commit goes to the table and record the editor was opened on, whatever is active
    // when the popover closes.
    const EditedTable table = activeEditedTable();
    const std::optional<TableCellKey> key = m_store.selection().cellKey(cell, m_store.workbook().activeSheet());
    const QString opened = m_store.editing().rawValue(row, column);
    QPointer<SpreadsheetGridView> view(this);
    auto* editor
        = new CellExpansionEditorView(shown, selection, [view, cell, table, key, opened](const QString& committed) {
              if (view)
                  view->commitExpandedEditorText(committed, cell, table, key, opened);
          });
    CellExpansionTextView* textView = editor->textView();
    const auto changed = [view, textView] {
        if (view)
            emit view->editorTextOrCaretChanged(textView);
    };
    connect(textView, &QPlainTextEdit::textChanged, this, changed);
    connect(textView, &QPlainTextEdit::cursorPositionChanged, this, changed);
    m_popovers.present(editor, cellAnchorRect(row, column), GridPopoverHost::GridPress::reachesGrid);
    markForDisplay();
}

void SpreadsheetGridView::commitExpandedEditorText(const QString& text, const CellAddress& address,
    const EditedTable& table, const std::optional<TableCellKey>& cellKey, const QString& openedRawText)
{
    QString closed = text;
    if (isFormulaWithKnownFunction(closed))
        closed += QString(unclosedParenthesisCount(closed), u')');
    // The editor always hands its draft back, also when it was only opened to read a long
    // text: writing that back would add an undo step, stamp the record as updated and run its
    // update automations for no change, and would undo a change made meanwhile.
    if (closed != openedRawText)
        commitTextToEditedCell(closed, address, table, cellKey);
    markForDisplay();
}

} // namespace zavovoz
