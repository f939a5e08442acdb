// Hover feedback and cursors.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/GridHitRegions.h"
#include "Grid/GridHoverRegions.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreGridData.h"

namespace zavovoz {

void SpreadsheetGridView::hoverAt(const QPointF& point)
{
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const GridCellFacts facts = GridCellFacts::fromStore(m_store.gridData(), shownCopiedRange(snapshot));
    const GridHitRegions hitRegions(geometry, facts);
    const GridHoverRegions regions(geometry, hitRegions, facts);

    // Qt has no cursor rectangles: the cursor is chosen from them at every move.
    showCursor(GridHoverRegions::cursorAt(regions.cursorRects(), point));

    // Like a tracking area active in the key window only: a grid in a window in the background
    // keeps its hover as it was.
    if (!window()->isActiveWindow())
        return;
    const GridHover hover = regions.hoverAt(point);
    if (hover == m_hover)
        return;
    m_hover = hover;
    updateContent();
}

void SpreadsheetGridView::hoverLeft()
{
    if (m_hover.isEmpty())
        return;
    m_hover = GridHover {};
    updateContent();
}

void SpreadsheetGridView::showCursorAtPointer()
{
    // What lies under a still pointer changed with the scroll or the size, so its cursor may too.
    if (m_pointer)
        showCursor(GridHoverRegions::cursorAt(cursorRects(), contentPoint(*m_pointer)));
}

void SpreadsheetGridView::showCursor(Qt::CursorShape shape)
{
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

QList<GridCursorRect> SpreadsheetGridView::cursorRects()
{
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const GridCellFacts facts = GridCellFacts::fromStore(m_store.gridData(), shownCopiedRange(snapshot));
    const GridHitRegions hitRegions(geometry, facts);
    return GridHoverRegions(geometry, hitRegions, facts).cursorRects();
}

} // namespace zavovoz
