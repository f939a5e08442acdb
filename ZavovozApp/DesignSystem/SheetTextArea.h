#pragma once
// A plain-text editor of fixed height, at most maxWidth wide when one is given, in the text
// area chrome. Owned by its Qt parent; main thread.

#include "DesignSystem/SheetTextAreaChrome.h"

#include <optional>

class QPlainTextEdit;

namespace zavovoz {

class SheetTextArea : public SheetTextAreaChrome {
    Q_OBJECT
public:
    explicit SheetTextArea(int height, std::optional<int> maxWidth = std::nullopt, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const;
};

} // namespace zavovoz
