#include "DesignSystem/SheetTextAreaChrome.h"

#include "DesignSystem/FocusResignationMonitor.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetTextAreaChrome::SheetTextAreaChrome(int height, QWidget* content, QWidget* parent)
    : SheetFieldChrome(FillShape::plainRectangle, HoverBorder::ignored, FocusBorder::blue, parent)
    , content_(content)
{
    // Top-aligned only: a horizontal alignment would hold the text to its size hint, far
    // narrower than the box.
    row()->addWidget(content_, 1, Qt::AlignTop);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (FocusResignationMonitor::isTextInput(content_))
        styleTextInput(content_);
    setFocusProxy(content_);
}

} // namespace zavovoz
