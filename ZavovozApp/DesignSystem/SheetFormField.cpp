#include "DesignSystem/SheetFormField.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"

#include <QVBoxLayout>

namespace zavovoz {

SheetFormField::SheetFormField(const QString& title, FontToken titleFont, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , title_(new SheetLabel(title, titleFont, DesignTokens::textSecondary, this))
    , content_(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(title_, 0, Qt::AlignLeft);
    column->addWidget(content_);
    // Screen readers name the input by its title.
    if (content_->accessibleName().isEmpty())
        content_->setAccessibleName(title);
}

} // namespace zavovoz
