#include "DesignSystem/ColumnTypeLabel.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>

namespace zavovoz {

ColumnTypeLabel::ColumnTypeLabel(SheetColumnType type, std::optional<QString> title, QWidget* parent)
    : QWidget(parent)
    , type_(type)
    , title_(std::move(title))
    , symbol_(new SafeSymbol({}, {}, this))
    , label_(new SheetLabel({}, DesignTokens::settingsFont, DesignTokens::textPrimary, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(symbol_);
    layout->addWidget(label_, 1);
    refresh();
}

void ColumnTypeLabel::setType(SheetColumnType type)
{
    type_ = type;
    refresh();
}

void ColumnTypeLabel::setTitle(std::optional<QString> title)
{
    title_ = std::move(title);
    refresh();
}

QString ColumnTypeLabel::shownTitle() const { return label_->text(); }

void ColumnTypeLabel::refresh()
{
    const SheetColumnTypePresentation shown = presentation(type_);
    symbol_->setSymbols(shown.systemImageName, shown.fallbackSystemImageName);
    label_->setText(title_.value_or(shown.title));
    setAccessibleName(label_->text());
}

} // namespace zavovoz
