#include "DesignSystem/Rows/SheetPopoverOptionRow.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SafeSymbol.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetPopoverOptionRow::SheetPopoverOptionRow(const QString& title, const std::optional<QString>& systemImage,
    ColorToken iconForeground, bool isSelected, QWidget* parent)
    : SheetRow(SheetRowKind::popoverOption, parent)
    , m_title(new SheetElidedLabel(title, FontToken { 12, QFont::Normal }, DesignTokens::textPrimary, this))
    , m_check(new SafeSymbol(QStringLiteral("checkmark"), QStringLiteral("checkmark"), this))
{
    setMinimumHeight(32);
    auto* layout = contentLayout();
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    if (systemImage) {
        auto* icon = new SafeSymbol(*systemImage, *systemImage, this);
        icon->setColor(iconForeground);
        icon->setGlyphSize(12);
        icon->setFixedWidth(18);
        passPointerThrough(icon);
        layout->addWidget(icon);
    }
    layout->addWidget(m_title, 1);
    // At least 8 of free space, plus the stack spacing a spacer keeps on its far side.
    layout->addSpacing(8 + 8);
    m_check->setGlyphSize(11);
    m_check->setColor(DesignTokens::textPrimary);
    layout->addWidget(m_check);
    passPointerThrough(m_title);
    passPointerThrough(m_check);
    setToolTip(title);
    setAccessibleName(title);
    setSelected(isSelected);
    selectionDidChange();
}

void SheetPopoverOptionRow::selectionDidChange()
{
    // Absent, not merely hidden, while not chosen: the title may then run up to the spacer.
    m_check->setVisible(isSelected());
}

} // namespace zavovoz
