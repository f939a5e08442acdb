#include "DesignSystem/SheetInputContainerChrome.h"

#include "DesignSystem/FocusResignationMonitor.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetInputContainerChrome::SheetInputContainerChrome(SheetFieldSize size, Hover hover, QWidget* parent)
    : SheetFieldChrome(FillShape::rounded, hover == Hover::followsPointer ? HoverBorder::strong : HoverBorder::ignored,
        FocusBorder::ignored, parent)
    , size_(size)
{
    const SheetFieldMetrics metrics = sheetFieldMetrics(size);
    row()->setContentsMargins(metrics.leadingPadding, 0, 4, 0);
    row()->setSpacing(8);
    setFixedHeight(metrics.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SheetInputContainerChrome::setSpacing(int spacing) { row()->setSpacing(spacing); }

void SheetInputContainerChrome::addWidget(QWidget* widget, int stretch)
{
    if (FocusResignationMonitor::isTextInput(widget)) {
        styleTextInput(widget);
        if (!focusProxy())
            setFocusProxy(widget);
    }
    row()->addWidget(widget, stretch);
}

} // namespace zavovoz
