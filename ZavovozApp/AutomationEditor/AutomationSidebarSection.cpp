#include "AutomationEditor/AutomationSidebarSection.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SheetLabel.h"

#include <QVBoxLayout>

namespace zavovoz {

AutomationSidebarSection::AutomationSidebarSection(const QString& title, const std::optional<QString>& helpText,
    bool showsTopDivider, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_title(new SheetLabel(title, DesignTokens::bodyMediumFont, DesignTokens::textPrimary))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (showsTopDivider)
        layout->addWidget(new HairlineDivider);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 16, 0, 16);
    inner->setSpacing(4);
    inner->addWidget(m_title);
    if (helpText) {
        m_help = new SheetLabel(*helpText, DesignTokens::captionFont, DesignTokens::textSecondary);
        m_help->setWordWrap(true);
        inner->addWidget(m_help);
    }
    inner->addSpacing(8);
    inner->addWidget(content);
    layout->addLayout(inner);
}

AutomationSidebarFooter::AutomationSidebarFooter(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new HairlineDivider);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 16, 0, 16);
    inner->addWidget(content);
    layout->addLayout(inner);
}

} // namespace zavovoz
