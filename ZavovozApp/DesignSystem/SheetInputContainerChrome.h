#pragma once
// A row of controls that acts as one input (a text field with an accessory button, a picker
// with a clear button) in the kit's input box: 28 or 32 high, the size's padding before and 4
// after, and a strong border while the pointer is over it. Owned by its Qt parent; main
// thread.

#include "DesignSystem/SheetFieldChrome.h"
#include "DesignSystem/SheetFieldSize.h"

namespace zavovoz {

class SheetInputContainerChrome : public SheetFieldChrome {
    Q_OBJECT
public:
    explicit SheetInputContainerChrome(SheetFieldSize size = SheetFieldSize::regular, QWidget* parent = nullptr);

    // Adds a control to the row; line and text edits take the input look.
    void addWidget(QWidget* widget, int stretch = 0);
    SheetFieldSize size() const { return size_; }

private:
    SheetFieldSize size_;
};

} // namespace zavovoz
