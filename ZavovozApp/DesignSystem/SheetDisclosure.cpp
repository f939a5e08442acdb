#include "DesignSystem/SheetDisclosure.h"

#include "DesignSystem/EasedProgress.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <cmath>

namespace zavovoz {

SheetDisclosure::SheetDisclosure(EasedProgress* progress, QWidget* content, int topInset, QWidget* parent)
    : QWidget(parent)
    , progress_(progress)
    , content_(content)
    , topInset_(topInset)
{
    content->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(progress, &EasedProgress::progressChanged, this, &SheetDisclosure::follow);
    follow();
}

int SheetDisclosure::openHeight(int width) const
{
    if (!content_)
        return 0;
    const int contentHeight
        = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    return topInset_ + qMax(contentHeight, content_->minimumSizeHint().height());
}

int SheetDisclosure::heightForWidth(int width) const
{
    const qreal shown = progress_ ? progress_->progress() : 1.0;
    return static_cast<int>(std::lround(shown * openHeight(width)));
}

QSize SheetDisclosure::sizeHint() const
{
    const int width = content_ ? content_->sizeHint().width() : 0;
    return { width, heightForWidth(this->width() > 0 ? this->width() : width) };
}

QSize SheetDisclosure::minimumSizeHint() const { return { 0, sizeHint().height() }; }

void SheetDisclosure::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content keeps its open size; the disclosure's own height clips it.
    if (content_)
        content_->setGeometry(0, topInset_, width(), openHeight(width()) - topInset_);
}

void SheetDisclosure::follow()
{
    const qreal shown = progress_ ? progress_->progress() : 1.0;
    if (content_ && shown <= 0 && progress_ && !progress_->isOn()) {
        // Nothing of it is on screen any more; it goes, its fade with it.
        delete content_.data();
        fade_ = nullptr;
    }
    if (content_) {
        if (shown < 1 && !fade_) {
            fade_ = new QGraphicsOpacityEffect(content_);
            content_->setGraphicsEffect(fade_);
        }
        if (fade_ && shown >= 1) {
            content_->setGraphicsEffect(nullptr);
            fade_ = nullptr;
        }
        if (fade_)
            fade_->setOpacity(shown);
    }
    updateGeometry();
}

} // namespace zavovoz
