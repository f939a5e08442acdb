#include "Grid/GridLinkedRecordCellRenderer.h"

#include "Grid/GridCellPaintContext.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace zavovoz {

void GridLinkedRecordCellRenderer::drawLinkedRecordCell(
    const GridCellPaintContext& context, const QString& text, bool isSelectedCell, const QRectF& cell)
{
    const GridLinkedRecordLayout layout = GridChipLayout::linkedRecord(text, isSelectedCell, cell, context.measures());
    if (layout.addControl) {
        drawLinkedRecordAddControl(context, *layout.addControl);
        return;
    }
    if (!layout.chip)
        return;
    const GridPalette& palette = context.palette();
    const QRectF chip = *layout.chip;
    context.fillRoundedRect(chip, GridChipLayout::linkedRecordChipRadius, palette.accentSoft);
    context.strokeRoundedRect(chip, GridChipLayout::linkedRecordChipRadius, palette.accentMedium);
    context.drawLine(layout.isUnnamed ? GridTextCache::Role::chipItalic : GridTextCache::Role::chip, layout.chipText,
        chip.adjusted(8, 1.5, -8, -1.5), layout.isUnnamed ? palette.mutedText : palette.text);
    if (layout.badge)
        drawLinkedRecordBadge(context, *layout.badge);
}

void GridLinkedRecordCellRenderer::drawLinkedRecordAddControl(const GridCellPaintContext& context, const QRectF& rect)
{
    const GridPalette& palette = context.palette();
    QPainter& painter = context.painter();
    QPainterPath circle;
    circle.addEllipse(rect);
    painter.fillPath(circle, palette.background);
    QPainterPath outline;
    outline.addEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.strokePath(outline, QPen(palette.gridLine, 1));
    QColor plusColor = palette.mutedText;
    plusColor.setAlphaF(plusColor.alphaF() * 0.75);
    const QPointF centre = rect.center();
    QPainterPath plus;
    plus.moveTo(centre.x() - 4, centre.y());
    plus.lineTo(centre.x() + 4, centre.y());
    plus.moveTo(centre.x(), centre.y() - 4);
    plus.lineTo(centre.x(), centre.y() + 4);
    painter.strokePath(plus, QPen(plusColor, 1.3));
}

void GridLinkedRecordCellRenderer::drawLinkedRecordBadge(
    const GridCellPaintContext& context, const GridBadgeLayout& badge)
{
    const GridPalette& palette = context.palette();
    context.fillRoundedRect(badge.rect, GridChipLayout::linkedRecordChipRadius, palette.accentSoft);
    context.strokeRoundedRect(badge.rect, GridChipLayout::linkedRecordChipRadius, palette.accentMedium);
    context.drawLine(GridTextCache::Role::badge, badge.text, badge.rect, palette.text, Qt::AlignHCenter);
}

} // namespace zavovoz
