#include "DesignSystem/SheetInputContainerChrome.h"

#include "DesignSystem/FocusResignationMonitor.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetInputContainerChrome::SheetInputContainerChrome(SheetFieldSize size, QWidget* parent)
    : SheetFieldChrome(FillShape::rounded, HoverBorder::strong, parent)
    , size_(size)
{
    const SheetFieldMetrics metrics = sheetFieldMetrics(size);
    row()->setContentsMargins(metrics.leadingPadding, 0, 4, 0);
    setFixedHeight(metrics.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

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
