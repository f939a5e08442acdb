#pragma once
// A row of controls that acts as one input (a text field with an accessory button, a picker
// with a clear button) in the kit's input box: 28 or 32 high, the size's padding before and 4
// after, its controls 8 apart unless told otherwise. Its border never shows the focus; it
// turns strong while the pointer is over it only where the owner asks for that. Owned by its
// Qt parent; main thread.

#include "DesignSystem/SheetFieldChrome.h"
#include "DesignSystem/SheetFieldSize.h"

namespace zavovoz {

class SheetInputContainerChrome : public SheetFieldChrome {
    Q_OBJECT
public:
    // Whether the border answers the pointer.
    enum class Hover { off, followsPointer };

    explicit SheetInputContainerChrome(
        SheetFieldSize size = SheetFieldSize::regular, Hover hover = Hover::off, QWidget* parent = nullptr);

    // Adds a control to the row; line and text edits take the input look.
    void addWidget(QWidget* widget, int stretch = 0);
    // The room between the row's controls.
    void setSpacing(int spacing);
    SheetFieldSize size() const { return size_; }

private:
    SheetFieldSize size_;
};

} // namespace zavovoz
