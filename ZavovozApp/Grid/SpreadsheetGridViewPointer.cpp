// Pressing, dragging and releasing the pointer in the grid.
#include "Grid/SpreadsheetGridView.h"

#include <QTimer>

namespace zavovoz {

void SpreadsheetGridView::handleMouseDown(Qt::KeyboardModifiers, int, const QPointF&)
{
    makeFirstResponder();
    commitCellEdit(true);
    commitHeaderEdit(std::nullopt, true);
}

void SpreadsheetGridView::handleMouseDragged(const QPointF&, Qt::KeyboardModifiers) {}

void SpreadsheetGridView::handleMouseUp()
{
    endPointerDrag();
}

void SpreadsheetGridView::endPointerDrag()
{
    m_dragState.reset();
    stopTimer(m_columnDragActivationTimer);
    stopColumnDropAnimation();
    refreshFromStore();
}

void SpreadsheetGridView::clearDiscontiguousSelection()
{
    if (m_discontiguousRowSelection.isEmpty() && m_discontiguousColumnSelection.isEmpty())
        return;
    m_discontiguousRowSelection.clear();
    m_discontiguousColumnSelection.clear();
}

} // namespace zavovoz
