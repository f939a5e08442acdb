#include "DesignSystem/HoverAnimation.h"

#include "DesignSystem/DesignTokens.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

namespace zavovoz {

HoverAnimation::HoverAnimation(QWidget* widget, Turns turns)
    : QObject(widget)
    , widget_(widget)
    , animation_(new QVariantAnimation(this))
{
    animation_->setEasingCurve(DesignTokens::hoverAnimation.easing());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        widget_->update();
    });
    if (turns == Turns::withPointer)
        widget->installEventFilter(this);
}

bool HoverAnimation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && event->type() == QEvent::Enter)
        setOn(true);
    else if (watched == widget_ && event->type() == QEvent::Leave)
        setOn(false);
    return QObject::eventFilter(watched, event);
}

void HoverAnimation::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    animation_->stop();
    const qreal target = on ? 1.0 : 0.0;
    // A reversal part-way takes only the share of the duration that is left to go.
    animation_->setDuration(qMax(1, qRound(DesignTokens::hoverAnimation.milliseconds * qAbs(target - progress_))));
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

QColor HoverAnimation::fill() const
{
    return mixColors(QColor(Qt::transparent), DesignTokens::hoverFill.resolved(), progress_);
}

void HoverAnimation::paintRoundedFill(qreal radius) const
{
    QPainter painter(widget_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget_->rect()), radius, radius);
    painter.fillPath(shape, fill());
}

bool HoverAnimation::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

} // namespace zavovoz
