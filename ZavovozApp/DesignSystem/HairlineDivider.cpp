#include "DesignSystem/HairlineDivider.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QPainter>

namespace zavovoz {

HairlineDivider::HairlineDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    // The token resolves at paint time, so a change of appearance only needs a repaint.
    Appearance::repaintOnChange(this);
}

void HairlineDivider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), DesignTokens::border.resolved()); }

} // namespace zavovoz
