// The preview of a column being moved by its header: a tinted band over the column's whole
// visible height that follows the pointer, with the column's header drawn at its top.
#include "Grid/GridPainter.h"

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Store/Context/GridData.h"
#include "Store/Views/StoreViews.h"

#include <QPainter>

#include <algorithm>

namespace zavovoz {

namespace {

constexpr double previewFillAlpha = 0.08;
constexpr double previewBorderAlpha = 0.42;
constexpr double previewBorderWidth = 1.5;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

double GridPainter::columnDragPreviewLeft(double pointerX, double width, double rowNumberWidth, double boundsRight)
{
    return std::min(std::max(rowNumberWidth, boundsRight - width), std::max(rowNumberWidth, pointerX - width / 2));
}

void GridPainter::drawColumnDragPreview()
{
    if (!m_state.columnDrag || !m_state.columnDrag->previewVisible)
        return;
    const GridRenderSnapshot& snapshot = m_geometry.snapshot();
    const qint64 column = m_state.columnDrag->sourceDisplayColumn;
    if (column < 1 || column > snapshot.visibleGrid.layoutSheet.columnCountHint())
        return;
    const GridLayout& layout = m_geometry.layout();
    const double width = m_geometry.cellRect(1, column).width();
    const double left
        = columnDragPreviewLeft(m_state.columnDrag->currentX, width, layout.rowNumberWidth, bounds().right());
    const double top = m_geometry.headerBandTop();
    const QRectF preview(left, top, width, m_geometry.visibleArea().height());
    const QColor accent = m_palette.selectionBorder;
    const QRectF header(left, top, width, layout.columnHeaderHeight);
    // The band's header hides the titles it passes over, so only the moved column's shows.
    fillRect(header, m_palette.background);
    fillRect(preview, withAlpha(accent, previewFillAlpha));
    strokeRect(preview, withAlpha(accent, previewBorderAlpha), previewBorderWidth);
    if (column > snapshot.visibleGrid.columns.size())
        return;
    const qint64 actual = snapshot.visibleGrid.columns.at(column - 1);
    // The moved column's title in the accent colour, without indicators.
    drawColumnHeader(m_data.gridColumnTitle(actual), m_data.gridTable().columnType(actual), {}, header, accent);
}

} // namespace zavovoz
