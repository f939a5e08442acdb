#include "DesignSystem/HoverButton.h"

#include "DesignSystem/HoverAnimation.h"

namespace zavovoz {

HoverButton::HoverButton(QWidget* parent, HoverTurns turns)
    : QAbstractButton(parent)
    , m_hover(new HoverAnimation(this))
    , m_turns(turns)
{
}

bool HoverButton::isHovered() const { return m_hover->isOn(); }

qreal HoverButton::hoverProgress() const { return m_hover->progress(); }

bool HoverButton::isHoverAnimating() const { return m_hover->isRunning(); }

void HoverButton::setHovered(bool hovered)
{
    if (m_hover->isOn() == hovered)
        return;
    m_hover->setOn(hovered);
    hoverDidChange(hovered);
    update();
}

void HoverButton::hoverDidChange(bool) { }

QColor HoverButton::hoverFill() const { return m_hover->fill(); }

void HoverButton::paintRoundedHoverFill(qreal radius) const { m_hover->paintRoundedFill(radius); }

bool HoverButton::followsPointer() const
{
    switch (m_turns) {
    case HoverTurns::withPointer:
        return true;
    case HoverTurns::withPointerWhileEnabled:
        return isEnabled();
    case HoverTurns::byOwner:
        return false;
    }
    return false;
}

void HoverButton::enterEvent(QEnterEvent* event)
{
    if (followsPointer())
        setHovered(true);
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event)
{
    if (followsPointer())
        setHovered(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace zavovoz
