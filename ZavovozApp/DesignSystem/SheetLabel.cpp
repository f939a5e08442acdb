#include "DesignSystem/SheetLabel.h"

namespace zavovoz {

SheetLabel::SheetLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent)
    : QLabel(text, parent)
    , color_(color)
{
    setFont(font.font());
    applyColor();
    connect(&Appearance::instance(), &Appearance::changed, this, &SheetLabel::applyColor);
}

void SheetLabel::setColor(ColorToken color)
{
    color_ = color;
    applyColor();
}

void SheetLabel::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color_.resolved());
    palette.setColor(QPalette::Text, color_.resolved());
    // Inside a button a label draws in the button's foreground role.
    palette.setColor(QPalette::ButtonText, color_.resolved());
    setPalette(palette);
}

} // namespace zavovoz
