// Hover feedback and cursors.
#include "Grid/SpreadsheetGridView.h"

namespace zavovoz {

void SpreadsheetGridView::handleMouseMoved(const QPointF&, Qt::KeyboardModifiers) {}

void SpreadsheetGridView::handleMouseExited()
{
    if (!m_hoveredButtonCell && !m_hoveredBooleanCell && !m_isAddColumnHovered)
        return;
    m_hoveredButtonCell.reset();
    m_hoveredBooleanCell.reset();
    m_isAddColumnHovered = false;
    markForDisplay();
}

} // namespace zavovoz
