#include "DesignSystem/HoverAnimation.h"

#include "DesignSystem/DesignTokens.h"

#include <QVariantAnimation>
#include <QWidget>

namespace zavovoz {

HoverAnimation::HoverAnimation(QWidget* widget)
    : QObject(widget)
    , widget_(widget)
    , animation_(new QVariantAnimation(this))
{
    animation_->setEasingCurve(DesignTokens::hoverAnimation.easing());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        widget_->update();
    });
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

bool HoverAnimation::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

} // namespace zavovoz
