#include "DesignSystem/EasedProgress.h"

#include <QSignalBlocker>
#include <QVariantAnimation>

namespace zavovoz {

EasedProgress::EasedProgress(AnimationToken timing, QObject* parent)
    : QObject(parent)
    , timing_(timing)
    , animation_(new QVariantAnimation(this))
{
    animation_->setEasingCurve(timing.easing());
    connect(
        animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { moveTo(value.toReal()); });
}

void EasedProgress::setOn(bool on, Motion motion)
{
    if (on == on_ && (motion == Motion::animated || !isRunning()))
        return;
    on_ = on;
    animation_->stop();
    const qreal target = on ? 1.0 : 0.0;
    if (motion == Motion::immediate || progress_ == target) {
        moveTo(target);
        return;
    }
    {
        // A stopped animation recomputes its value as it is set up, at the time it ended: that
        // value is no step of the motion (after a finished ease it jumps to the new end).
        const QSignalBlocker quiet(animation_);
        animation_->setDuration(qMax(1, qRound(timing_.milliseconds * qAbs(target - progress_))));
        animation_->setStartValue(progress_);
        animation_->setEndValue(target);
    }
    animation_->start();
}

bool EasedProgress::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

QAbstractAnimation* EasedProgress::timeline() const { return animation_; }

void EasedProgress::moveTo(qreal progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    emit progressChanged(progress_);
}

} // namespace zavovoz
