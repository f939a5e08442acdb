#include "DesignSystem/Rows/SheetSelectableListRow.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

SheetSelectableListRow::SheetSelectableListRow(const QString& title, const std::optional<QString>& subtitle,
    bool isSelected, qreal minHeight, qreal horizontalInset, qreal verticalInset, QWidget* leading, QWidget* trailing,
    QWidget* parent)
    : SheetRow(SheetRowKind::selectableList, parent)
    , m_title(new SheetElidedLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary, this))
{
    const int h = qRound(horizontalInset);
    const int v = qRound(verticalInset);
    setSurfaceMargins({ h, v, h, v });
    setMinimumHeight(qRound(minHeight) + 2 * v);
    auto* layout = contentLayout();
    layout->setContentsMargins(h + 12, v, h + 12, v);
    layout->setSpacing(12);
    if (leading)
        layout->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    passPointerThrough(m_title);
    if (subtitle) {
        m_subtitle = new SheetElidedLabel(*subtitle, DesignTokens::captionMediumFont, DesignTokens::textTertiary, this);
        passPointerThrough(m_subtitle);
        texts->addWidget(m_subtitle);
    }
    layout->addLayout(texts, 1);
    // At least 8 of free space, plus the stack spacing a spacer keeps on its far side.
    layout->addSpacing(8 + 12);
    if (trailing)
        layout->addWidget(trailing);
    setToolTip(title);
    setAccessibleName(title);
    setSelected(isSelected);
    selectionDidChange();
}

void SheetSelectableListRow::selectionDidChange()
{
    setAccessibleDescription(isSelected() ? QStringLiteral("Selected") : QString());
}

} // namespace zavovoz
