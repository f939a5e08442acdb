#include "DesignSystem/Chips/SheetColorSwatch.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QPainter>

namespace zavovoz {

SheetColorSwatch::SheetColorSwatch(ColorToken fill, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
{
    setFixedSize(qCeil(size), qCeil(size));
    Appearance::repaintOnChange(this);
}

void SheetColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitShapes::fillAndStroke(painter, rect(), 4, m_fill.resolved(), DesignTokens::border.resolved());
}

} // namespace zavovoz
