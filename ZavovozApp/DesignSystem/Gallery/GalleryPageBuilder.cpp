#include "DesignSystem/Gallery/GalleryPageBuilder.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWidget>

namespace zavovoz::gallery {

GalleryPageBuilder::GalleryPageBuilder()
    : page_(new QWidget)
    , grid_(new QGridLayout(page_))
{
    page_->setAutoFillBackground(true);
    grid_->setContentsMargins(24, 20, 24, 24);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(10);
    grid_->setColumnStretch(2, 1);
}

void GalleryPageBuilder::section(const QString& title)
{
    auto* label = new SheetLabel(title, DesignTokens::headlineFont, DesignTokens::textPrimary);
    grid_->addWidget(label, nextRow_++, 0, 1, 3);
}

void GalleryPageBuilder::row(const QString& label, const QList<QWidget*>& widgets)
{
    grid_->addWidget(new SheetLabel(label, DesignTokens::captionFont, DesignTokens::textSecondary), nextRow_, 0,
        Qt::AlignVCenter | Qt::AlignLeft);
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    for (QWidget* widget : widgets)
        line->addWidget(widget, 0, Qt::AlignVCenter);
    line->addStretch(1);
    grid_->addWidget(strip, nextRow_++, 1, 1, 2);
}

void GalleryPageBuilder::afterShow(std::function<void()> step) { steps_.append(std::move(step)); }

GalleryPageContent GalleryPageBuilder::take()
{
    grid_->setRowStretch(nextRow_, 1);
    auto steps = steps_;
    return { page_, [steps] {
                for (const auto& step : steps)
                    step();
            } };
}

void GalleryPageBuilder::hover(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent enter(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &enter);
}

void GalleryPageBuilder::press(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent down(
        QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
}

} // namespace zavovoz::gallery
