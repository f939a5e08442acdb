#include "DesignSystem/Chips/SheetSwatchChip.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/SymbolTable.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zavovoz {

namespace {
constexpr qreal swatchPadding = 8;
constexpr qreal swatchSpacing = 4;
constexpr qreal swatchSize = 12;
constexpr qreal swatchTrailingSize = 10;
constexpr int swatchChipHeight = 28;
constexpr qreal tintOpacity = 0.72;
} // namespace

SheetSwatchChip::SheetSwatchChip(
    const QString& title, ColorToken swatch, const std::optional<QString>& trailingSystemImage, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_swatch(swatch)
    , m_trailingSystemImage(trailingSystemImage)
{
    setFont(DesignTokens::bodyMediumFont.font());
    setFixedHeight(swatchChipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    Appearance::repaintOnChange(this);
}

qreal SheetSwatchChip::trailingWidth() const
{
    return m_trailingSystemImage ? swatchTrailingSize * 1.25 + swatchSpacing : 0;
}

QSize SheetSwatchChip::sizeHint() const
{
    const qreal width = 2 * swatchPadding + swatchSize + swatchSpacing
        + QFontMetricsF(font()).horizontalAdvance(m_title) + trailingWidth();
    return { qCeil(width), swatchChipHeight };
}

QSize SheetSwatchChip::minimumSizeHint() const
{
    return { qCeil(2 * swatchPadding + swatchSize + swatchSpacing + trailingWidth()), swatchChipHeight };
}

void SheetSwatchChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitShapes::fillAndStroke(painter, rect(), 6, m_swatch.withOpacity(tintOpacity).resolved(),
        DesignTokens::border.withOpacity(tintOpacity).resolved());
    const QRectF swatch(swatchPadding, (height() - swatchSize) / 2, swatchSize, swatchSize);
    KitShapes::fillAndStroke(painter, swatch, 4, m_swatch.resolved(), DesignTokens::border.resolved());
    const qreal left = swatch.right() + swatchSpacing;
    const QRectF title(left, 0, qMax(0.0, width() - left - swatchPadding - trailingWidth()), height());
    painter.setPen(DesignTokens::textPrimary.resolved());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font()).elidedText(m_title, Qt::ElideRight, title.width()));
    if (m_trailingSystemImage) {
        const QRectF box(title.right() + swatchSpacing, 0, swatchTrailingSize * 1.25, height());
        SymbolTable::paint(painter, box, *m_trailingSystemImage, DesignTokens::textPrimary.withOpacity(0.75).resolved(),
            swatchTrailingSize);
    }
}

} // namespace zavovoz
