#include "DesignSystem/SheetSidebarBackground.h"

#include "DesignSystem/DesignTokens.h"

#include <QPaintEvent>
#include <QPainter>

namespace zavovoz {

SheetSidebarBackground::SheetSidebarBackground(QWidget* parent)
    : QWidget(parent)
{
    Appearance::repaintOnChange(this);
}

void SheetSidebarBackground::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), DesignTokens::sidebarBackground.resolved());
}

} // namespace zavovoz
