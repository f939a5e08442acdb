/*
 * Turns a text role into a shaped, cut line from the cache and paints it in the palette font of
 * the same role, so measuring and drawing must name the same role to agree. A renderer first sizes
 * chips and badges through the measures, then passes the resulting rectangles back to be drawn.
 * The count badge is built from the shape and text primitives. The painter's font and pen may stay
 * changed after a line of text.
 */
#include "Grid/GridCellPaintContext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStaticText>

namespace zavovoz {

namespace {

// A role without a case of its own falls through to the cell font.
const QFont& roleFont(const GridPalette& palette, GridTextCache::Role role)
{
    switch (role) {
    case GridTextCache::Role::header:
        return palette.headerFont;
    case GridTextCache::Role::rowNumber:
        return palette.rowNumberFont;
    case GridTextCache::Role::chip:
        return palette.chipFont;
    case GridTextCache::Role::chipItalic:
        return palette.chipItalicFont;
    case GridTextCache::Role::badge:
        return palette.badgeFont;
    case GridTextCache::Role::cell:
        break;
    }
    return palette.cellFont;
}

} // namespace

GridCellPaintContext::GridCellPaintContext(QPainter& painter, const GridPalette& palette, GridTextCache& texts)
    : m_painter(painter)
    , m_palette(palette)
    , m_texts(texts)
{
}

double GridCellPaintContext::textWidth(GridTextCache::Role role, const QString& text) const
{
    // The advance, as the cut to a width measures it: a chip sized by it holds its whole text.
    return m_texts.width(role, text);
}

GridTextMeasures GridCellPaintContext::measures() const
{
    // The three functions keep a pointer to this context, so they must not be called after it is
    // gone.
    const GridCellPaintContext* self = this;
    return { [self](const QString& text) { return self->textWidth(GridTextCache::Role::chip, text); },
        [self](const QString& text) { return self->textWidth(GridTextCache::Role::chipItalic, text); },
        [self](const QString& text) { return self->textWidth(GridTextCache::Role::badge, text); } };
}

void GridCellPaintContext::drawLine(GridTextCache::Role role, const QString& text, const QRectF& rect,
    const QColor& color, Qt::Alignment horizontal) const
{
    // Written as negated comparisons so that a NaN size is refused too.
    if (text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0))
        return;
    const QStaticText& line = m_texts.line(role, text, rect.width());
    const QSizeF size = line.size();
    // Any alignment but horizontal centring starts at the left edge, right alignment included.
    const double left = horizontal.testFlag(Qt::AlignHCenter) ? rect.center().x() - size.width() / 2 : rect.left();
    const QPointF origin(left, rect.center().y() - size.height() / 2);
    // A cut text may still be wider than a very narrow rectangle, and a line taller than it.
    const bool clips = size.width() > rect.width() || size.height() > rect.height();
    // Intersecting keeps the clip the caller has set; the restore below brings it back, along with
    // the previous font and pen.
    if (clips) {
        m_painter.save();
        m_painter.setClipRect(rect, Qt::IntersectClip);
    }
    // Prepared texts must be drawn in the font they were shaped in.
    m_painter.setFont(roleFont(m_palette, role));
    m_painter.setPen(color);
    m_painter.drawStaticText(origin, line);
    if (clips)
        m_painter.restore();
}

void GridCellPaintContext::fillRoundedRect(const QRectF& rect, double radius, const QColor& color) const
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    m_painter.fillPath(shape, color);
}

void GridCellPaintContext::strokeRoundedRect(const QRectF& rect, double radius, const QColor& color, double width) const
{
    QPainterPath outline;
    // With the default width of 1 the stroke stays inside the rectangle: a left edge at 0 puts the
    // path at 0.5 and the ink from 0 to 1. A width of 2 would reach 0.5 outside.
    outline.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    m_painter.strokePath(outline, QPen(color, width));
}

void GridCellPaintContext::drawCountBadge(const GridBadgeLayout& badge) const
{
    // Half the height rounds the ends fully: a badge 18 high gets a radius of 9. The fill goes
    // first, as it would otherwise cover the inner edge of the border and the text.
    const double radius = badge.rect.height() / 2;
    fillRoundedRect(badge.rect, radius, m_palette.subtleFill);
    strokeRoundedRect(badge.rect, radius, m_palette.badgeBorder);
    drawLine(GridTextCache::Role::badge, badge.text, badge.rect, m_palette.secondaryText, Qt::AlignHCenter);
}

} // namespace zavovoz
