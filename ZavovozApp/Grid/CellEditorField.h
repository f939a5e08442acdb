#pragma once
// The text editor the grid lays over a cell while its text is edited, or over a column's
// header title while the field is renamed. It knows nothing of the store: it turns keys and
// text changes into calls of its handlers, so that the owner decides what is written. Return,
// Enter and Tab take a formula suggestion when the owner has one, else hand the whole text to
// onCommit; Shift-Return asks the owner for the expanded editor; Escape calls onCancel; Up and
// Down move the owner's suggestion highlight; losing the focus to another widget calls
// onFocusLost. A number field refuses insertions that cannot become a number. A single line
// that fits is centred vertically. Text positions count UTF-16 units. Owned by the grid's
// viewport while the edit lasts; main thread only.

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

    // A location and a length in UTF-16 units.
    using TextRange = std::pair<qsizetype, qsizetype>;

    explicit CellEditorField(QWidget* parent = nullptr);

    // Every handler is absent after construction; an absent one skips its step.
    std::function<void(const QString& text)> onCommit;
    std::function<void()> onCancel;
    std::function<void(const QString& text)> onTextChange;
    // True when the owner inserted a suggestion and the key is used up.
    std::function<bool()> onAcceptSuggestion;
    // +1 next, -1 previous; true when the owner moved its highlight.
    std::function<bool(int step)> onMoveSuggestion;
    // The text with a line break at the selection, and the caret after it; true when the
    // owner opened the expanded editor in place of this field.
    std::function<bool(const QString& text, TextRange selection)> onOpenExpandedEditor;
    std::function<void()> onRejectedInput;
    std::function<void()> onFocusLost;

    InputConstraint inputConstraint = InputConstraint::unrestricted;

    QString text() const { return toPlainText(); }
    // Replaces the text without calling onTextChange.
    void setText(const QString& text);
    void selectAll();
    void placeCaretAtEnd();
    // The caret's position (UTF-16 units).
    qsizetype caretPosition() const;
    void setCaretPosition(qsizetype position);
    // The selection as (location, length).
    TextRange selectedRange() const;
    // The text with the selection replaced by one line break, and the caret right after it;
    // none when the selection does not lie inside the text. The field's text stays as it is.
    std::optional<std::pair<QString, TextRange>> textInsertingLineBreak() const;
    // The vertical inset the layout gives now (5, or more for one centred line).
    int verticalInset() const { return m_verticalInset; }
    // Fits the insets to the frame and the text: one line that fits is centred, anything else
    // starts 5 points below the top.
    void updateTextLayout();
    // Marks the characters of the reference being pointed at; none or a range outside the
    // text only clears the mark. The mark is no part of the text and is never committed.
    void highlightReference(std::optional<TextRange> range);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether replacing `range` with `inserted` keeps a number field's text acceptable; calls
    // onRejectedInput when it does not.
    bool acceptsReplacement(TextRange range, const QString& inserted);
    bool acceptsInsertion(const QString& inserted);
    // Return and the commands that end the edit: a suggestion when the owner takes one, else
    // the commit with the whole text.
    void acceptOrCommit();
    void paintChrome();

    bool m_settingText = false;
    int m_verticalInset = 5;
};

} // namespace zavovoz
