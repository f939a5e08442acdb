// The grid's keys and edit commands: moving and extending the selection, select all, typing
// into a cell, clearing, copy, cut and paste through the store's clipboard, the marching-ants
// marker around the copied range while the clipboard still holds that copy, cancel, undo and
// redo.
#include "Grid/SpreadsheetGridView.h"

#include "Model/Workbook.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Undo/UndoManager.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace zavovoz {

namespace {

// How far around a cell moved to is scrolled into view, and around the marker redrawn.
constexpr double revealMargin = 20;
constexpr double markerRedrawMargin = 2;

bool beginsWithLineBreak(const QString& text)
{
    const char16_t first = text.at(0).unicode();
    return (first >= 0x000A && first <= 0x000D) || first == 0x0085 || first == 0x2028 || first == 0x2029;
}

// The edit command of a key pressed with Ctrl, which plays the part of Command.
std::optional<SpreadsheetGridView::EditCommand> commandOfKey(int key, bool shift)
{
    using EditCommand = SpreadsheetGridView::EditCommand;
    switch (key) {
    case Qt::Key_A:
        return EditCommand::selectAll;
    case Qt::Key_C:
        return EditCommand::copy;
    case Qt::Key_X:
        return EditCommand::cut;
    case Qt::Key_V:
        return EditCommand::paste;
    case Qt::Key_Z:
        return shift ? EditCommand::redo : EditCommand::undo;
    case Qt::Key_Y: // redo as Linux programs have it
        return EditCommand::redo;
    default:
        return std::nullopt;
    }
}

} // namespace

// --- key map ---

void SpreadsheetGridView::keyPressEvent(QKeyEvent* event)
{
    if (handleKeyPress(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool SpreadsheetGridView::focusNextPrevChild(bool next)
{
    // Tab and Shift-Tab reach keyPressEvent only when the focus does not take them.
    if (hasKeyboardFocus())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool SpreadsheetGridView::handleShortcutOverride(QKeyEvent* event) const
{
    if (!hasKeyboardFocus() || !(event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_Z:
    case Qt::Key_Y:
        return true;
    case Qt::Key_Down:
        return event->modifiers() & Qt::ShiftModifier;
    default:
        return false;
    }
}

bool SpreadsheetGridView::handleKeyPress(QKeyEvent* event)
{
    // Ctrl plays the part of Command.
    const bool command = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int key = event->key();
    if (command && shift && key == Qt::Key_Down) {
        extendSelectionToLastRow();
        return true;
    }
    if (command) {
        const std::optional<EditCommand> edit = commandOfKey(key, shift);
        return edit && performEditCommand(*edit);
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        beginEditingSelectedCell(std::nullopt);
        return true;
    case Qt::Key_Tab:
        moveSelection(0, shift ? -1 : 1);
        return true;
    case Qt::Key_Backtab:
        moveSelection(0, -1);
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        clearDiscontiguousSelection();
        m_store.editing().clearSelection();
        updateContent();
        return true;
    case Qt::Key_Escape:
        return performEditCommand(EditCommand::cancel);
    case Qt::Key_Left:
        moveSelection(0, -1);
        return true;
    case Qt::Key_Right:
        moveSelection(0, 1);
        return true;
    case Qt::Key_Down:
        moveSelection(1, 0);
        return true;
    case Qt::Key_Up:
        moveSelection(-1, 0);
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Control characters (of keys this map does not name) are no text to type.
    if (text.isEmpty() || beginsWithLineBreak(text) || text.at(0).category() == QChar::Other_Control)
        return false;
    beginEditingSelectedCell(text);
    return true;
}

// --- edit commands ---

bool SpreadsheetGridView::performEditCommand(EditCommand command)
{
    switch (command) {
    case EditCommand::selectAll:
        selectAllCells();
        return true;
    case EditCommand::copy:
        copySelection();
        return true;
    case EditCommand::cut:
        cutSelection();
        return true;
    case EditCommand::paste:
        pasteFromClipboard();
        return true;
    case EditCommand::cancel:
        return m_copiedSelection.clear();
    case EditCommand::undo:
        if (UndoManager* manager = m_store.nativeUndoManager())
            manager->undo();
        updateContent();
        return true;
    case EditCommand::redo:
        if (UndoManager* manager = m_store.nativeUndoManager())
            manager->redo();
        updateContent();
        return true;
    }
    return false;
}

bool SpreadsheetGridView::validateEditCommand(EditCommand command) const
{
    const UndoManager* manager = m_store.nativeUndoManager();
    switch (command) {
    case EditCommand::undo:
        return manager && manager->canUndo();
    case EditCommand::redo:
        return manager && manager->canRedo();
    default:
        return true;
    }
}

// --- selection moves ---

void SpreadsheetGridView::prepareSelectionMove()
{
    m_editors.commitCellEdit(FocusAfterEdit::grid);
    clearDiscontiguousSelection();
}

void SpreadsheetGridView::showSelectedCell(qint64 displayRow, qint64 displayColumn, const GridDisplayGeometry& geometry)
{
    const QRectF cell = geometry.cellRect(displayRow, displayColumn);
    scrollRectToVisible(cell.adjusted(-revealMargin, -revealMargin, revealMargin, revealMargin));
    updateContent();
}

void SpreadsheetGridView::moveSelection(qint64 rowDelta, qint64 columnDelta)
{
    prepareSelectionMove();
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const CellAddress selected = m_store.selectedCell().address();
    // A cell moved to past the last row or column is not displayed; it still stands at its
    // own place there, so the next move goes on from it rather than from the top left.
    const std::optional<CellAddress> shown = geometry.displayPosition(selected.row, selected.column);
    CellAddress from(1, 1);
    if (shown) {
        from = *shown;
    } else {
        const qint64 headerOffset = geometry.usesHeaderRow() ? 1 : 0;
        const qint64 beyondRow = selected.row - headerOffset;
        const qint64 row = snapshot.rowDisplayIndexByActual.value(
            selected.row, beyondRow > snapshot.displayRowCount ? beyondRow : 0);
        const qint64 column = snapshot.columnDisplayIndexByActual.value(
            selected.column, selected.column > snapshot.displayColumnCount() ? selected.column : 0);
        if (row >= 1 && column >= 1)
            from = CellAddress(row, column);
        else if (const std::optional<CellAddress> stored
            = m_store.visibleGrid().displayPosition(selected.row, selected.column))
            from = *stored;
    }
    const qint64 row = std::max<qint64>(1, from.row + rowDelta);
    const qint64 column = std::max<qint64>(1, from.column + columnDelta);
    const CellAddress target = geometry.actualPosition(row, column);
    selectAndShow(target, target, target);
    showSelectedCell(row, column, geometry);
}

void SpreadsheetGridView::extendSelectionToLastRow()
{
    prepareSelectionMove();
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const CellAddress selected = m_store.selectedCell().address();
    std::optional<CellAddress> from = geometry.displayPosition(selected.row, selected.column);
    if (!from)
        from = m_store.visibleGrid().displayPosition(selected.row, selected.column);
    const CellAddress start = from.value_or(CellAddress(1, 1));
    const qint64 row = std::max(snapshot.displayRowCount, start.row);
    const CellAddress target = geometry.actualPosition(row, start.column);
    selectAndShow(selected, selected, target);
    showSelectedCell(row, start.column, geometry);
}

void SpreadsheetGridView::selectAllCells()
{
    prepareSelectionMove();
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const QList<qint64>& columns = snapshot.visibleGrid.columns;
    const qint64 first = columns.isEmpty() ? 1 : columns.first();
    const qint64 last = columns.isEmpty() ? m_store.workbook().activeSheet().columnCountHint() : columns.last();
    const CellAddress cell(std::max<qint64>(geometry.firstDataRow(), 1), std::max<qint64>(first, 1));
    selectAndShow(cell, cell, CellAddress(std::max<qint64>(geometry.lastDataRow(), 1), std::max<qint64>(last, 1)));
    updateContent();
}

// --- clipboard ---

bool SpreadsheetGridView::copySelection()
{
    // The store writes both forms and the status; a refusal leaves no marker.
    if (!m_store.editing().copySelection())
        return false;
    m_copiedSelection.markCopiedSelection();
    updateContent();
    return true;
}

void SpreadsheetGridView::cutSelection()
{
    // Cells whose copy never reached the clipboard would be lost by the clear.
    if (copySelection())
        m_store.editing().clearSelection();
    updateContent();
}

void SpreadsheetGridView::pasteFromClipboard()
{
    if (!m_store.editGate().canEditActiveProject()) {
        m_store.setStatusText(QStringLiteral("This shared sheet is read only"));
        return;
    }
    if (!m_store.editing().pasteFromClipboard())
        return;
    m_copiedSelection.clear();
    updateContent();
}

// --- the copied marker ---

void SpreadsheetGridView::markCopiedRange(const CellRange& range)
{
    if (!hasActiveTable())
        return;
    const GridRenderSnapshot snapshot = renderSnapshot();
    const std::optional<CellRange> shown = snapshot.displayRange(range);
    if (!shown)
        return;
    const QRectF area = displayGeometry(snapshot).rectForDisplayRange(shown->start, shown->end);
    updateContent(area.adjusted(-markerRedrawMargin, -markerRedrawMargin, markerRedrawMargin, markerRedrawMargin));
}

} // namespace zavovoz
