// The grid's paint passes.
#include "Grid/SpreadsheetGridView.h"

#include "DesignSystem/DesignTokens.h"

#include <QPainter>

namespace zavovoz {

void SpreadsheetGridView::drawGrid(QPainter& painter, const QRectF& dirtyRect)
{
    const QRectF area = dirtyRect.intersected(visibleArea());
    if (!isUsableRect(area))
        return;
    const GridRenderSnapshot& snapshot = renderSnapshot();
    requestRows(area, snapshot);
    painter.fillRect(area, DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
