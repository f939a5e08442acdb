#pragma once
// The rounded rectangle every kit surface is drawn with: filled, then stroked inside its
// bounds so a 1-point outline stays whole at the widget's edges. Pure drawing; main thread.

#include <QColor>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>
#include <optional>

class QPainter;

namespace zavovoz {

class KitShapes {
public:
    static QPainterPath roundedRect(const QRectF& rect, qreal radius);
    // Whether the rounded rectangle holds the pixel at `pixel`, by its centre: a surface that
    // takes clicks only on its rounded shape.
    static bool roundedRectHolds(const QRectF& rect, qreal radius, const QPoint& pixel);
    // A capsule: a rounded rectangle whose radius is half its height.
    static QPainterPath capsule(const QRectF& rect);
    // Fills rect and, when an outline is given, strokes it `lineWidth` wide just inside rect.
    static void fillAndStroke(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
        const std::optional<QColor>& outline, qreal lineWidth = 1);
};

} // namespace zavovoz
