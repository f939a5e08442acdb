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
    , m_title(new SheetLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary))
    , m_detail(new SheetLabel(detail, DesignTokens::captionFont, DesignTokens::textTertiary))
{
    m_detail->setWordWrap(true);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The same tile as the flow's step cards.
    m_tile
        = new SheetIconTile(systemImage, QString(), DesignTokens::plumDeep, DesignTokens::secondaryBackground, 34, 6);
    m_tile->setFixedSize(34, 34);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new SheetPanelChrome(DesignTokens::secondaryBackground, 8, DesignTokens::controlBorder, body);
    layout->addWidget(m_panel);
    // Read as one element: the title, then the detail.
    setAccessibleName(title + QStringLiteral(", ") + detail);
}

} // namespace zavovoz
