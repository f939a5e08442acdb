#include "DesignSystem/Rows/SheetNavigationRow.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

SheetNavigationRow::SheetNavigationRow(const QString& title, const QString& subtitle,
    const std::optional<QString>& systemImage, ColorToken iconForeground, ColorToken iconFill, QWidget* parent)
    : SheetRow(SheetRowKind::navigation, parent)
    , m_arrow(new SafeSymbol(QStringLiteral("arrow.right"), QStringLiteral("arrow.right"), this))
{
    setMinimumHeight(44);
    auto* layout = contentLayout();
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop);
    if (systemImage) {
        auto* tile = new SheetIconTile(*systemImage, {}, iconForeground, iconFill, 34, 4, this);
        passPointerThrough(tile);
        layout->addWidget(tile, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleLabel = new SheetElidedLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary, this);
    auto* subtitleLabel
        = new SheetElidedLabel(subtitle, FontToken { 12, QFont::Normal }, DesignTokens::textTertiary, this);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    passPointerThrough(titleLabel);
    passPointerThrough(subtitleLabel);
    layout->addLayout(texts, 1);
    // At least 8 of free space, plus the stack spacing a spacer keeps on its far side.
    layout->addSpacing(8 + 12);
    m_arrow->setGlyphSize(12);
    m_arrow->setColor(DesignTokens::textTertiary);
    passPointerThrough(m_arrow);
    auto* arrowColumn = new QVBoxLayout;
    arrowColumn->setContentsMargins(0, 2, 0, 0);
    arrowColumn->addWidget(m_arrow);
    arrowColumn->addStretch(1);
    layout->addLayout(arrowColumn);
    setAccessibleName(title);
}

void SheetNavigationRow::paintEvent(QPaintEvent* event)
{
    SheetRow::paintEvent(event);
    // Every step of the hover repaints the row: the arrow's colour follows the same easing.
    const ColorToken color = mixedOpaqueToken(DesignTokens::textTertiary, DesignTokens::textPrimary, hoverProgress());
    if (!(m_arrow->color() == color))
        m_arrow->setColor(color);
}

ColorToken SheetNavigationRow::arrowColor() const
{
    return isHovered() ? DesignTokens::textPrimary : DesignTokens::textTertiary;
}

} // namespace zavovoz
