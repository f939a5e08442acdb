#include "DesignSystem/SheetTextArea.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace zavovoz {

SheetTextArea::SheetTextArea(int height, std::optional<int> maxWidth, QWidget* parent)
    : SheetTextAreaChrome(height, new QPlainTextEdit, parent)
{
    // The chrome adds no padding of its own; the text keeps clear of the border.
    editor()->document()->setDocumentMargin(8);
    if (maxWidth)
        setMaximumWidth(*maxWidth);
}

QPlainTextEdit* SheetTextArea::editor() const { return static_cast<QPlainTextEdit*>(content()); }

} // namespace zavovoz
