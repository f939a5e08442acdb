#pragma once
// A multi-line editor of fixed height in the kit's input box: a plain filled rectangle under
// a rounded border. Owned by its Qt parent; main thread.

#include "DesignSystem/SheetFieldChrome.h"

namespace zavovoz {

class SheetTextAreaChrome : public SheetFieldChrome {
    Q_OBJECT
public:
    // content becomes a child of the chrome; a text edit takes the input look.
    SheetTextAreaChrome(int height, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

} // namespace zavovoz
