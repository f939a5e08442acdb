#pragma once
// The text field the grid lays over a cell while its text is edited, and over a column header
// while the field's name is edited. It knows nothing of the store: keys and text changes become
// calls of the handlers its owner sets (each absent until set). Only the core keys are here:
// Return commits, Escape cancels. Main thread only.

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace zavovoz {

class CellEditorField : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class InputConstraint { unrestricted, number };

    explicit CellEditorField(QWidget* parent = nullptr);

    std::function<void(const QString& text)> onCommit;
    std::function<void()> onCancel;
    std::function<void(const QString& text)> onTextChange;
    std::function<bool()> onAcceptSuggestion;
    std::function<bool(int step)> onMoveSuggestion;
    // The text and the selection (start, length in UTF-16 units).
    std::function<bool(const QString& text, std::pair<int, int> selection)> onOpenExpandedEditor;
    std::function<void()> onRejectedInput;
    InputConstraint inputConstraint = InputConstraint::unrestricted;

    QString text() const { return toPlainText(); }
    // Replaces the text and puts the caret at its end.
    void setText(const QString& text);
    // Fits the document margins to the current frame and text.
    void updateTextLayout();
    // Marks (start, length) of the text as the reference being pointed at, or clears the mark.
    void highlightReference(const std::optional<std::pair<int, int>>& range);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace zavovoz
