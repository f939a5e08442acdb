// Hover feedback and cursors.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/GridHitRegions.h"
#include "Grid/GridHoverRegions.h"
#include "Store/Core/SpreadsheetStore.h"

namespace zavovoz {

void SpreadsheetGridView::handleMouseMoved(const QPointF& point, Qt::KeyboardModifiers)
{
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const GridCellFacts facts = GridCellFacts::fromStore(m_store, shownCopiedRange(snapshot));
    const GridHitRegions hitRegions(geometry, facts);
    const GridHoverRegions regions(geometry, hitRegions, facts);

    // Qt has no cursor rectangles: the cursor is chosen from them at every move.
    const Qt::CursorShape shape = GridHoverRegions::cursorAt(regions.cursorRects(), point);
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);

    const GridHover hover = regions.hoverAt(point);
    if (hover.buttonCell == m_hoveredButtonCell && hover.booleanCell == m_hoveredBooleanCell
        && hover.isAddColumnHovered == m_isAddColumnHovered)
        return;
    m_hoveredButtonCell = hover.buttonCell;
    m_hoveredBooleanCell = hover.booleanCell;
    m_isAddColumnHovered = hover.isAddColumnHovered;
    markForDisplay();
}

void SpreadsheetGridView::handleMouseExited()
{
    if (!m_hoveredButtonCell && !m_hoveredBooleanCell && !m_isAddColumnHovered)
        return;
    m_hoveredButtonCell.reset();
    m_hoveredBooleanCell.reset();
    m_isAddColumnHovered = false;
    markForDisplay();
}

QList<GridCursorRect> SpreadsheetGridView::cursorRects()
{
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const GridCellFacts facts = GridCellFacts::fromStore(m_store, shownCopiedRange(snapshot));
    const GridHitRegions hitRegions(geometry, facts);
    return GridHoverRegions(geometry, hitRegions, facts).cursorRects();
}

} // namespace zavovoz
