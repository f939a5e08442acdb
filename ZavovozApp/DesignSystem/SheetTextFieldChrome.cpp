#include "DesignSystem/SheetTextFieldChrome.h"

#include "DesignSystem/DesignTokens.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace zavovoz {

SheetTextFieldChrome::SheetTextFieldChrome(SheetFieldSize size, QLineEdit* field, QWidget* parent)
    : SheetFieldChrome(FillShape::rounded, HoverBorder::ignored, FocusBorder::blue, parent)
    , size_(size)
    , field_(field ? field : new QLineEdit)
{
    const SheetFieldMetrics metrics = sheetFieldMetrics(size);
    row()->setContentsMargins(metrics.leadingPadding, 0, metrics.leadingPadding, 0);
    row()->addWidget(field_);
    setFixedHeight(metrics.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    styleTextInput(field_);
    setFocusProxy(field_);
}

SheetTextFieldChrome* SheetTextFieldChrome::named(SheetFieldSize size, const QString& placeholder, const QString& text)
{
    auto* chrome = new SheetTextFieldChrome(size);
    chrome->setFill(DesignTokens::appBackground);
    chrome->field_->setPlaceholderText(placeholder);
    chrome->field_->setAccessibleName(placeholder);
    chrome->field_->setText(text);
    return chrome;
}

} // namespace zavovoz
