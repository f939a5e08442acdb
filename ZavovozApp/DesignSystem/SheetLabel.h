#pragma once
// A text label in a kit font and colour token; the colour follows the appearance.
// Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/FontToken.h"

#include <QLabel>

namespace zavovoz {

class SheetLabel : public QLabel {
    Q_OBJECT
public:
    SheetLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent = nullptr);

    ColorToken color() const { return color_; }
    void setColor(ColorToken color);

private:
    void applyColor();

    ColorToken color_;
};

} // namespace zavovoz
