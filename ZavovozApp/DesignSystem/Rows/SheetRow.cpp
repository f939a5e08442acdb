#include "DesignSystem/Rows/SheetRow.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QHBoxLayout>
#include <QPainter>

namespace zavovoz {

SheetRow::SheetRow(SheetRowKind kind, QWidget* parent)
    : HoverButton(parent)
    , m_kind(kind)
    , m_content(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // A button's children would take their text colour from ButtonText; the kit's labels set
    // WindowText, as they do everywhere else.
    setBackgroundRole(QPalette::Window);
    // Full width; as high as the content asks, never stretched by the surrounding layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_content->setContentsMargins(0, 0, 0, 0);
    Appearance::repaintOnChange(this);
}

void SheetRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    selectionDidChange();
    update();
}

SheetRowColors SheetRow::currentColors() const
{
    return SheetRowStyle::colors(m_kind, m_selected ? SheetRowSelection::on : SheetRowSelection::off,
        isHovered() ? SheetRowHover::on : SheetRowHover::off, m_baseFill, m_drawsBaseStroke);
}

QRectF SheetRow::surfaceRect() const { return QRectF(rect().marginsRemoved(m_surfaceMargins)); }

void SheetRow::setSurfaceMargins(const QMargins& margins)
{
    m_surfaceMargins = margins;
    update();
}

void SheetRow::setBaseLook(ColorToken baseFill, bool drawsBaseStroke)
{
    m_baseFill = baseFill;
    m_drawsBaseStroke = drawsBaseStroke;
    update();
}

void SheetRow::passPointerThrough(QWidget* widget) { widget->setAttribute(Qt::WA_TransparentForMouseEvents); }

void SheetRow::paintEvent(QPaintEvent*)
{
    const auto selection = m_selected ? SheetRowSelection::on : SheetRowSelection::off;
    const auto rest = SheetRowStyle::colors(m_kind, selection, SheetRowHover::off, m_baseFill, m_drawsBaseStroke);
    const auto hovered = SheetRowStyle::colors(m_kind, selection, SheetRowHover::on, m_baseFill, m_drawsBaseStroke);
    const qreal progress = hoverProgress();
    const QColor fill = mixColors(rest.fill.resolved(), hovered.fill.resolved(), progress);
    const QColor restOutline = rest.outline ? rest.outline->resolved() : QColor(Qt::transparent);
    const QColor hoveredOutline = hovered.outline ? hovered.outline->resolved() : QColor(Qt::transparent);
    QPainter painter(this);
    KitShapes::fillAndStroke(
        painter, surfaceRect(), SheetRowStyle::radius, fill, mixColors(restOutline, hoveredOutline, progress));
}

bool SheetRow::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(surfaceRect(), SheetRowStyle::radius, pos);
}

void SheetRow::hoverDidChange(bool hovered) { emit hoverChanged(hovered); }

} // namespace zavovoz
