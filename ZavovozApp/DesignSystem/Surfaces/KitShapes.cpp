#include "DesignSystem/Surfaces/KitShapes.h"

#include <QPainter>

namespace zavovoz {

QPainterPath KitShapes::roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

bool KitShapes::roundedRectHolds(const QRectF& rect, qreal radius, const QPoint& pixel)
{
    return roundedRect(rect, radius).contains(QPointF(pixel) + QPointF(0.5, 0.5));
}

QPainterPath KitShapes::capsule(const QRectF& rect)
{
    const qreal radius = qMin(rect.width(), rect.height()) / 2;
    return roundedRect(rect, radius);
}

void KitShapes::fillAndStroke(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
    const std::optional<QColor>& outline, qreal lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.alpha() > 0)
        painter.fillPath(roundedRect(rect, radius), fill);
    if (outline && outline->alpha() > 0 && lineWidth > 0) {
        const qreal inset = lineWidth / 2;
        QPen pen(*outline, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), qMax(0.0, radius - inset)));
    }
    painter.restore();
}

} // namespace zavovoz
