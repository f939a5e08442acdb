#include "DesignSystem/Chips/SheetChip.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/SymbolTable.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zavovoz {

namespace {
constexpr qreal padding = 8;
constexpr qreal spacing = 4;
constexpr int chipHeight = 28;
constexpr qreal trailingSymbolSize = 9;
constexpr qreal symbolSize = 14;
} // namespace

SheetChip::SheetChip(const QString& title, const std::optional<QString>& systemImage,
    const std::optional<QString>& trailingSystemImage, Tone tone, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_systemImage(systemImage)
    , m_trailingSystemImage(trailingSystemImage)
    , m_tone(tone)
{
    setFont(DesignTokens::bodyMediumFont.font());
    setFixedHeight(chipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    Appearance::repaintOnChange(this);
}

void SheetChip::setActive(bool active)
{
    m_isActive = active;
    update();
}

void SheetChip::setHovered(bool hovered)
{
    m_isHovered = hovered;
    update();
}

SheetChip::Look SheetChip::look(Tone tone, bool isActive, bool isHovered)
{
    if (tone == Tone::linkedRecord)
        return { DesignTokens::blueSoft, DesignTokens::blueMedium };
    if (isActive)
        return { DesignTokens::peach, std::nullopt };
    if (isHovered)
        return { DesignTokens::hoverFill, std::nullopt };
    return { DesignTokens::secondaryBackground, std::nullopt };
}

qreal SheetChip::leadingWidth() const { return m_systemImage ? symbolSize * 1.25 + spacing : 0; }

qreal SheetChip::trailingWidth() const { return m_trailingSystemImage ? trailingSymbolSize * 1.25 + spacing : 0; }

QRectF SheetChip::titleRect() const
{
    const qreal left = padding + leadingWidth();
    return QRectF(left, 0, qMax(0.0, width() - left - padding - trailingWidth()), height());
}

QSize SheetChip::sizeHint() const
{
    const qreal width
        = 2 * padding + leadingWidth() + QFontMetricsF(font()).horizontalAdvance(m_title) + trailingWidth();
    return { qCeil(width), chipHeight };
}

QSize SheetChip::minimumSizeHint() const
{
    return { qCeil(2 * padding + leadingWidth() + trailingWidth()), chipHeight };
}

void SheetChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look current = currentLook();
    KitShapes::fillAndStroke(painter, rect(), 6, current.fill.resolved(),
        current.outline ? std::optional(current.outline->resolved()) : std::nullopt);
    const QColor text = DesignTokens::textPrimary.resolved();
    if (m_systemImage)
        SymbolTable::paint(painter, QRectF(padding, 0, symbolSize * 1.25, height()), *m_systemImage, text, symbolSize);
    const QRectF title = titleRect();
    painter.setPen(text);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font()).elidedText(m_title, Qt::ElideRight, title.width()));
    if (m_trailingSystemImage) {
        const QRectF box(title.right() + spacing, 0, trailingSymbolSize * 1.25, height());
        SymbolTable::paint(painter, box, *m_trailingSystemImage, text, trailingSymbolSize);
    }
}

} // namespace zavovoz
