#include "DesignSystem/Controls/SheetSectionHeader.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetSectionHeader::SheetSectionHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_title(new SheetLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_title->setWordWrap(true);
    // Both labels are aligned to their first baseline.
    layout->addWidget(m_title, 0, Qt::AlignBaseline);
    if (subtitle) {
        m_subtitle = new SheetLabel(*subtitle, FontToken { 12, QFont::Normal }, DesignTokens::textTertiary, this);
        m_subtitle->setWordWrap(true);
        layout->addWidget(m_subtitle, 0, Qt::AlignBaseline);
    }
    layout->addSpacing(8);
    layout->addStretch(1);
}

} // namespace zavovoz
