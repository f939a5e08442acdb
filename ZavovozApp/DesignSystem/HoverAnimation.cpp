#include "DesignSystem/HoverAnimation.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace zavovoz {

HoverAnimation::HoverAnimation(QWidget* widget, Turns turns)
    : QObject(widget)
    , widget_(widget)
    , area_(widget)
    , progress_(new EasedProgress(DesignTokens::hoverAnimation, this))
{
    connect(progress_, &EasedProgress::progressChanged, widget, qOverload<>(&QWidget::update));
    if (turns == Turns::withPointer)
        widget->installEventFilter(this);
}

bool HoverAnimation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Enter)
        setOn(true);
    else if (watched == area_ && event->type() == QEvent::Leave)
        setOn(false);
    return QObject::eventFilter(watched, event);
}

bool HoverAnimation::isOn() const { return progress_->isOn(); }

void HoverAnimation::setOn(bool on) { progress_->setOn(on); }

void HoverAnimation::followPointerOver(QWidget* area)
{
    area_->removeEventFilter(this);
    area_ = area;
    area->setAttribute(Qt::WA_Hover);
    area->installEventFilter(this);
}

qreal HoverAnimation::progress() const { return progress_->progress(); }

bool HoverAnimation::isRunning() const { return progress_->isRunning(); }

QColor HoverAnimation::fill() const
{
    return mixColors(QColor(Qt::transparent), DesignTokens::hoverFill.resolved(), progress());
}

void HoverAnimation::paintRoundedFill(qreal radius) const
{
    QPainter painter(widget_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget_->rect()), radius, radius);
    painter.fillPath(shape, fill());
}

} // namespace zavovoz
