/*
 * Sizes and paints the pill from its Look. sizeHint and paintEvent add up the same insets, symbol
 * size and spacing separately, so a change to one has to be made in the other or the text no
 * longer fits its rect.
 */
#include "LocalAISetup/LocalAIPill.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SymbolTable.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zavovoz {

LocalAIPill::LocalAIPill(const QString& text, const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_look(look)
{
    // The look's font becomes the widget font, so measuring and painting both read it through
    // font().
    setFont(look.font.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Appearance::repaintOnChange(this);
}

QSize LocalAIPill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With default insets, a text 40 wide and a symbol of 10 give 40 + 16 + 10 + 4 = 70.
    qreal width = metrics.horizontalAdvance(m_text) + 2 * m_look.horizontalInset;
    if (!m_look.symbol.isEmpty())
        width += m_look.symbolSize + m_look.spacing;
    const qreal height = std::max<qreal>(metrics.height(), m_look.symbolSize) + 2 * m_look.verticalInset;
    // Rounded up, since a fraction lost here would clip the last glyph.
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)) };
}

void LocalAIPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, m_look.fill.resolved());
    const QColor color = m_look.color.resolved();
    qreal x = m_look.horizontalInset;
    if (!m_look.symbol.isEmpty()) {
        SymbolTable::paint(painter, QRectF(x, 0, m_look.symbolSize, height()), m_look.symbol, color, m_look.symbolSize);
        x += m_look.symbolSize + m_look.spacing;
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace zavovoz
