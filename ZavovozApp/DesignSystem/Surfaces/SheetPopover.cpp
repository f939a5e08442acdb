#include "DesignSystem/Surfaces/SheetPopover.h"

#include "DesignSystem/Surfaces/SheetPopoverContainer.h"

#include <QVBoxLayout>

namespace zavovoz {

SheetPopover::SheetPopover(SheetPopoverContainer* container, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_container(container)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
}

void SheetPopover::showBelow(QWidget* anchor)
{
    adjustSize();
    move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
    show();
}

void SheetPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A popup window took the pointer and the keyboard; its own window gets them back at once,
    // so the next click there is not spent on making it active again.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        owner->activateWindow();
    emit closed();
}

} // namespace zavovoz
