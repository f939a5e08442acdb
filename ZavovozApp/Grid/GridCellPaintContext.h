#pragma once
// What the renderers of special cells draw with: the painter, the paint's palette and the
// shaped texts, and the few primitives they share (a line of text, rounded shapes, the count
// badge). Borrows all three for one paint; main thread only.

#include "Grid/GridChipLayout.h"
#include "Grid/GridPalette.h"
#include "Grid/GridTextCache.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace zavovoz {

class GridCellPaintContext {
public:
    GridCellPaintContext(QPainter& painter, const GridPalette& palette, GridTextCache& texts);

    QPainter& painter() const { return m_painter; }
    const GridPalette& palette() const { return m_palette; }

    // The width of the whole text in the role's font (shaped once, through the text cache).
    double textWidth(GridTextCache::Role role, const QString& text) const;
    // Chip and badge widths measured in the paint's fonts.
    GridTextMeasures measures() const;

    // One line in the role's font, cut with "..." to the rectangle's width, centred vertically
    // and, when asked, horizontally; nothing for a rectangle without width or height.
    void drawLine(GridTextCache::Role role, const QString& text, const QRectF& rect, const QColor& color,
        Qt::Alignment horizontal = Qt::AlignLeft) const;
    void fillRoundedRect(const QRectF& rect, double radius, const QColor& color) const;
    // The outline along the rectangle inset by 0.5.
    void strokeRoundedRect(const QRectF& rect, double radius, const QColor& color, double width = 1) const;
    // A capsule in the subtle fill with the badge border and its text in secondary text.
    void drawCountBadge(const GridBadgeLayout& badge) const;

private:
    QPainter& m_painter;
    const GridPalette& m_palette;
    GridTextCache& m_texts;
};

} // namespace zavovoz
