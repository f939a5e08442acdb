#include "DesignSystem/SheetTextArea.h"

#include <QPlainTextEdit>

namespace zavovoz {

SheetTextArea::SheetTextArea(int height, std::optional<int> maxWidth, QWidget* parent)
    : SheetTextAreaChrome(height, new QPlainTextEdit, parent)
{
    if (maxWidth)
        setMaximumWidth(*maxWidth);
}

QPlainTextEdit* SheetTextArea::editor() const { return static_cast<QPlainTextEdit*>(content()); }

} // namespace zavovoz
