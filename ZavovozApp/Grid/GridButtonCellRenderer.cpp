#include "Grid/GridButtonCellRenderer.h"

#include "Grid/GridCellPaintContext.h"
#include "Grid/GridCellText.h"
#include "Grid/GridChipLayout.h"
#include "Grid/GridHitRegions.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace zavovoz {

void GridButtonCellRenderer::drawButtonCell(const GridCellPaintContext& context, const QString& label, bool isHovered,
    std::optional<AutomationButtonRunState> runState, const QRectF& cell, double spinnerPhase)
{
    const GridPalette& palette = context.palette();
    const QString preview = GridCellText::singleLinePreview(label);
    const QRectF button = GridHitRegions::buttonRect(context.textWidth(GridTextCache::Role::cell, preview), cell);
    context.fillRoundedRect(button, cornerRadius, isHovered ? palette.hoverFill : palette.subtleFill);
    context.strokeRoundedRect(button, cornerRadius, palette.border);
    QColor color = palette.text;
    if (!runState) {
        context.drawLine(GridTextCache::Role::cell, preview, button.adjusted(10, 3, -10, -3), color, Qt::AlignHCenter);
        return;
    }
    color.setAlphaF(color.alphaF() * runningTextOpacity);
    const QString shown = *runState == AutomationButtonRunState::queued ? QStringLiteral("Queued") : preview;
    drawSpinnerLabel(context, shown, color, button, spinnerPhase);
}

void GridButtonCellRenderer::drawSpinnerLabel(const GridCellPaintContext& context, const QString& text,
    const QColor& color, const QRectF& rect, double spinnerPhase)
{
    const GridSpinnerLabelLayout layout
        = GridChipLayout::spinnerLabel(context.textWidth(GridTextCache::Role::cell, text), rect);
    drawLoadingSpinner(context, layout.spinner, spinnerPhase);
    if (layout.text)
        context.drawLine(GridTextCache::Role::cell, text, *layout.text, color, Qt::AlignHCenter);
}

void GridButtonCellRenderer::drawLoadingSpinner(
    const GridCellPaintContext& context, const QRectF& rect, double spinnerPhase)
{
    const double radius = std::min(rect.width(), rect.height()) / 2 - 1.5;
    if (!(radius > 0))
        return;
    const QRectF circle(rect.center().x() - radius, rect.center().y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise on screen; the phase turns clockwise.
    QPainterPath arc;
    arc.arcMoveTo(circle, -spinnerPhase);
    arc.arcTo(circle, -spinnerPhase, -spinnerSweepDegrees);
    QColor color = context.palette().text;
    color.setAlphaF(color.alphaF() * spinnerOpacity);
    context.painter().strokePath(arc, QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace zavovoz
