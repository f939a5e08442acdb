#include "Workspace/ViewBar/ViewBarPopover.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QPainter>

namespace zavovoz {

ViewBarPopover::ViewBarPopover(QWidget* parent)
    : QWidget(parent)
{
    Appearance::repaintOnChange(this);
}

void ViewBarPopover::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
