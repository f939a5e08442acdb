#include "DesignSystem/Rows/SheetSidebarButtonRow.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetSidebarButtonRow::SheetSidebarButtonRow(bool isSelected, qreal height, qreal horizontalPadding,
    ColorToken foreground, const std::optional<QString>& systemImage, ColorToken iconForeground, QWidget* label,
    QWidget* trailing, QWidget* parent)
    : SheetRow(SheetRowKind::sidebarButton, parent)
{
    setFixedHeight(qRound(height));
    auto* layout = contentLayout();
    const int padding = qRound(horizontalPadding);
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->setSpacing(8);
    if (systemImage) {
        m_icon = new SafeSymbol(*systemImage, QStringLiteral("circle"), this);
        m_icon->setGlyphSize(13);
        m_icon->setColor(iconForeground);
        m_icon->setFixedSize(16, 16);
        passPointerThrough(m_icon);
        layout->addWidget(m_icon);
    }
    if (label) {
        label->setFont(DesignTokens::sidebarFont.font());
        if (auto* sheetLabel = qobject_cast<SheetLabel*>(label))
            sheetLabel->setColor(foreground);
        passPointerThrough(label);
        layout->addWidget(label, 1);
    } else {
        layout->addStretch(1);
    }
    if (trailing)
        layout->addWidget(trailing);
    setSelected(isSelected);
    selectionDidChange();
}

void SheetSidebarButtonRow::selectionDidChange()
{
    setAccessibleDescription(isSelected() ? QStringLiteral("Selected") : QString());
}

} // namespace zavovoz
