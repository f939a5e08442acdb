#include "DesignSystem/Rows/SheetIconTile.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/SymbolTable.h"

#include <QPainter>

namespace zavovoz {

SheetIconTile::SheetIconTile(const QString& systemName, const QString& fallbackSystemName, ColorToken foreground,
    ColorToken fill, qreal size, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_systemName(systemName)
    , m_fallbackSystemName(fallbackSystemName.isEmpty() ? systemName : fallbackSystemName)
    , m_foreground(foreground)
    , m_fill(fill)
    , m_size(size)
    , m_cornerRadius(cornerRadius)
{
    setFixedSize(qCeil(size), qCeil(size));
    Appearance::repaintOnChange(this);
}

void SheetIconTile::setColors(ColorToken foreground, ColorToken fill)
{
    m_foreground = foreground;
    m_fill = fill;
    update();
}

QString SheetIconTile::resolvedSymbol() const { return SymbolTable::resolve(m_systemName, m_fallbackSystemName); }

void SheetIconTile::setSymbolSize(qreal pixelSize)
{
    m_symbolSize = pixelSize;
    update();
}

qreal SheetIconTile::symbolSize() const { return m_symbolSize.value_or(qMax(m_size / 2, 12.0)); }

void SheetIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(0, 0, m_size, m_size);
    KitShapes::fillAndStroke(painter, box, m_cornerRadius, m_fill.resolved(), std::nullopt);
    SymbolTable::paint(painter, box, resolvedSymbol(), m_foreground.resolved(), symbolSize());
}

} // namespace zavovoz
