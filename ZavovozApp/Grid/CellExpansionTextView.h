#pragma once
// The multi-line text view inside the expanded cell editor: 14-point text on no background of
// its own, 8 points of inset, wrapped to its width, a vertical scroll bar only when needed and
// none across. Unlike the in-cell editor, Return and Tab go into the text. Owned by its
// CellExpansionEditorView; main thread only.

#include <QPlainTextEdit>

namespace zavovoz {

class CellExpansionTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CellExpansionTextView(QWidget* parent = nullptr);

private:
    void applyColors();
};

} // namespace zavovoz
