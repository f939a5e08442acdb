#include "AutomationEditor/AutomationDialogSummaryCard.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

AutomationDialogSummaryCard::AutomationDialogSummaryCard(
    const QString& systemImage, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
    , m_title(new SheetLabel(title, DesignTokens::bodyMediumFont, DesignTokens::textPrimary))
    , m_detail(new SheetLabel(detail, DesignTokens::captionFont, DesignTokens::textSecondary))
{
    m_detail->setWordWrap(true);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new SheetIconTile(systemImage, QString(), DesignTokens::textSecondary, DesignTokens::hoverFill, 32,
                       DesignTokens::cornerRadius),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPanelChrome(DesignTokens::secondaryBackground, 8, DesignTokens::border, body));
}

} // namespace zavovoz
