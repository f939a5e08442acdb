#include "StartScreen/StartCardSurface.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace zavovoz {

namespace {

constexpr qreal cornerRadius = 6;

} // namespace

StartCardSurface::StartCardSurface(QWidget* parent)
    : HoverButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    Appearance::repaintOnChange(this);
}

void StartCardSurface::passPointerThrough(QWidget* widget) { widget->setAttribute(Qt::WA_TransparentForMouseEvents); }

void StartCardSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal progress = hoverProgress();
    const QColor fillColor = mixColors(fill(State::rest).resolved(), fill(State::hovered).resolved(), progress);
    const QColor outlineColor
        = mixColors(outline(State::rest).resolved(), outline(State::hovered).resolved(), progress);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(body, cornerRadius, cornerRadius);
    painter.fillPath(path, fillColor);
    if (outlineColor.alpha() > 0) {
        painter.setPen(QPen(outlineColor, 1));
        painter.drawPath(path);
    }
    if (hasFocus() && m_keyboardFocus) {
        QColor focus = DesignTokens::blue.resolved();
        painter.setPen(QPen(focus, 2));
        painter.drawRoundedRect(body.adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }
}

bool StartCardSurface::hitButton(const QPoint& pos) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    return path.contains(pos);
}

void StartCardSurface::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

} // namespace zavovoz
