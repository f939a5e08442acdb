#include "DesignSystem/Chips/SheetBadge.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zavovoz {

SheetBadge::SheetBadge(const QString& text, Tone tone, ColorToken fill, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_tone(tone)
    , m_fill(fill)
{
    setFont(DesignTokens::captionMediumFont.font());
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    Appearance::repaintOnChange(this);
}

ColorToken SheetBadge::textColor(Tone tone)
{
    switch (tone) {
    case Tone::success:
        return DesignTokens::green;
    case Tone::warning:
        return DesignTokens::coral;
    case Tone::neutral:
        break;
    }
    return DesignTokens::textTertiary;
}

qreal SheetBadge::baseline() const
{
    // The text is drawn centred in the badge's height.
    const QFontMetricsF metrics(font());
    return (22 - metrics.height()) / 2 + metrics.ascent();
}

QSize SheetBadge::sizeHint() const { return { fontMetrics().horizontalAdvance(m_text) + 16 + 1, 22 }; }

void SheetBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitShapes::fillAndStroke(painter, rect(), 6, m_fill.resolved(), std::nullopt);
    painter.setPen(textColor(m_tone).resolved());
    painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter, m_text);
}

} // namespace zavovoz
