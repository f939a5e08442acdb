#include "DesignSystem/Surfaces/SheetPopoverContainer.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

SheetPopoverContainer::SheetPopoverContainer(qreal width, QWidget* content, QWidget* parent, int padding)
    : QWidget(parent)
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(content);
    setFixedWidth(qRound(width));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Appearance::repaintOnChange(this);
}

void SheetPopoverContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
