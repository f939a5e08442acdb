/*
 * Draws one event as a rounded button and hands the event's id to the given callback when clicked.
 * The event is kept by value, so the pill does not depend on the list it was made from.
 */
#include "Workspace/Calendar/CalendarEventPill.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QPainter>
#include <QPainterPath>

namespace zavovoz {

CalendarEventPill::CalendarEventPill(
    const CalendarEvent& event, std::function<void(const QUuid&)> openEvent, QWidget* parent)
    : QAbstractButton(parent)
    , m_event(event)
{
    setObjectName(QStringLiteral("calendar-event-") + event.id.toString(QUuid::WithoutBraces));
    const QString label = QStringLiteral("Edit ") + event.title;
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    // Tab reaches the pill, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    Appearance::repaintOnChange(this);
    // clicked also comes from the keyboard, so Space on a focused pill opens the record too.
    connect(this, &QAbstractButton::clicked, this, [this, open = std::move(openEvent)] { open(m_event.id); });
}

QSize CalendarEventPill::sizeHint() const { return { 80, height }; }

void CalendarEventPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path, so the half point inset keeps the outline whole: at
    // height 22 the path runs from 0.5 to 21.5 and the stroke covers 0 to 22.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, 4, 4);
    painter.fillPath(shape, (m_hovered ? DesignTokens::hoverFill : DesignTokens::secondaryBackground).resolved());
    painter.setPen(QPen((m_hovered ? DesignTokens::borderStrong : DesignTokens::controlBorder).resolved(), 1));
    painter.drawPath(shape);
    const QFont font = DesignTokens::captionMediumFont.font();
    painter.setFont(font);
    painter.setPen(DesignTokens::textPrimary.resolved());
    const QRect text = rect().adjusted(4, 0, -4, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font).elidedText(m_event.title, Qt::ElideRight, text.width()));
}

void CalendarEventPill::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    // paintEvent picks the fill and border from m_hovered, so the change shows only after a
    // repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void CalendarEventPill::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace zavovoz
