/*
 * Turns a three-quarter arc with a timer that lives from the show event to the hide event, so a
 * hidden spinner causes no ticks.
 */
#include "DesignSystem/Toasts/SheetProgressSpinner.h"

#include "DesignSystem/DesignTokens.h"

#include <QPainter>
#include <QTimerEvent>

namespace zavovoz {

SheetProgressSpinner::SheetProgressSpinner(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(18, 18);
    setAccessibleName(QStringLiteral("In progress"));
}

void SheetProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(DesignTokens::textSecondary.resolved(), 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // drawArc counts sixteenths of a degree, counterclockwise when positive; the negated start
    // makes the arc turn clockwise.
    painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
}

void SheetProgressSpinner::showEvent(QShowEvent*)
{
    // Zero means no timer, so a repeated show event cannot start a second one.
    if (!m_timer)
        m_timer = startTimer(55);
}

void SheetProgressSpinner::hideEvent(QHideEvent*)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void SheetProgressSpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return;
    // Twelve steps of 55 ms make one turn in about 0.66 seconds.
    m_angle = (m_angle + 30) % 360;
    update();
}

} // namespace zavovoz
