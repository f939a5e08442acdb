/*
 * Measures and paints a label followed by a row of dots, both from the constants below. The rating
 * is stored as given and limited only where dots are counted or drawn, while the accessible name
 * is made from the unlimited value.
 */
#include "LocalAISetup/LocalAIRatingView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "LocalAISetup/LocalAIModelCardRules.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zavovoz {

namespace {

constexpr qreal dotSize = 7;
constexpr qreal dotSpacing = 3;
constexpr qreal labelSpacing = 6;
constexpr int dotCount = 5;

} // namespace

LocalAIRatingView::LocalAIRatingView(const QString& label, int rating, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_rating(rating)
{
    setFont(DesignTokens::captionFont.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(LocalAIModelCardRules::ratingLabel(label, rating));
    Appearance::repaintOnChange(this);
}

int LocalAIRatingView::filledDots() const { return std::clamp(m_rating, 0, dotCount); }

// The dots take 5 x 7 + 4 x 3 = 47, the gap before them 6, so the width is the label's plus 53,
// rounded up.
QSize LocalAIRatingView::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width
        = metrics.horizontalAdvance(m_label) + labelSpacing + dotCount * dotSize + (dotCount - 1) * dotSpacing;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(std::max(metrics.height(), dotSize))) };
}

void LocalAIRatingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const qreal labelWidth = metrics.horizontalAdvance(m_label);
    painter.setPen(DesignTokens::textSecondary.resolved());
    // The extra point keeps rounding of the measured width from clipping the label; it lies within
    // the gap before the dots.
    painter.drawText(QRectF(0, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    painter.setPen(Qt::NoPen);
    qreal x = labelWidth + labelSpacing;
    const qreal y = (height() - dotSize) / 2;
    for (int dot = 0; dot < dotCount; ++dot) {
        // No clamp is needed: the loop bounds it. A rating of 7 fills five dots and -1 none, which
        // matches filledDots().
        painter.setBrush(dot < m_rating ? DesignTokens::plumDeep.resolved() : DesignTokens::controlBorder.resolved());
        painter.drawEllipse(QRectF(x, y, dotSize, dotSize));
        x += dotSize + dotSpacing;
    }
}

} // namespace zavovoz
