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
    emit closed();
}

} // namespace zavovoz
