#include "DesignSystem/Surfaces/SheetPopoverHeader.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetPopoverHeader::SheetPopoverHeader(const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_title(new SheetLabel(title, DesignTokens::headlineFont, DesignTokens::textPrimary, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addStretch(1);
    if (trailing)
        layout->addWidget(trailing);
}

} // namespace zavovoz
