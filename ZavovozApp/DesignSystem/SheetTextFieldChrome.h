#pragma once
// A single-line text field in the kit's input box: 28 or 32 high with 8 or 12 points of
// padding on both sides, text in the input font. Owned by its Qt parent; main thread.

#include "DesignSystem/SheetFieldChrome.h"
#include "DesignSystem/SheetFieldSize.h"

class QLineEdit;

namespace zavovoz {

class SheetTextFieldChrome : public SheetFieldChrome {
    Q_OBJECT
public:
    // Wraps field (made here when null), which becomes a child of the chrome.
    explicit SheetTextFieldChrome(
        SheetFieldSize size = SheetFieldSize::regular, QLineEdit* field = nullptr, QWidget* parent = nullptr);
    // A field of the popovers and set-ups: on the app's background, its placeholder also its
    // accessible name, holding text.
    static SheetTextFieldChrome* named(SheetFieldSize size, const QString& placeholder, const QString& text = {});

    QLineEdit* lineEdit() const { return field_; }
    SheetFieldSize size() const { return size_; }

private:
    SheetFieldSize size_;
    QLineEdit* field_;
};

} // namespace zavovoz
