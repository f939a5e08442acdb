#include "DesignSystem/Controls/SheetLabeledSection.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

SheetLabeledSection::SheetLabeledSection(
    const QString& title, qreal maxContentWidth, FontToken labelFont, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_label(new SheetLabel(title.toUpper(), labelFont, DesignTokens::textSecondary, this))
{
    auto* padded = new QWidget;
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(16, 16, 16, 16);
    paddedLayout->addWidget(content);
    m_panel = new SheetPanelChrome(DesignTokens::appBackground, 8, DesignTokens::controlBorder, padded, this);
    m_panel->setMaximumWidth(qRound(maxContentWidth));

    auto* labelColumn = new QVBoxLayout;
    labelColumn->setContentsMargins(0, 12, 0, 0);
    m_label->setWordWrap(true);
    m_label->setFixedWidth(92);
    labelColumn->addWidget(m_label);
    labelColumn->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(labelColumn);
    // No horizontal alignment: it would let the layout reckon the panel's height for a width
    // past its maximum, and wrapped text inside would then be squeezed. The trailing space takes
    // what the panel leaves.
    layout->addWidget(m_panel, 1, Qt::AlignTop);
    layout->addStretch(0);
}

} // namespace zavovoz
