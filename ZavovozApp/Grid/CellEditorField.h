#pragma once
// The text editor the grid lays over a cell while its text is edited, or over a column's
// header title while the field is renamed. It knows nothing of the store: Return, Enter and
// Tab hand the whole text to onCommit, Escape calls onCancel, and losing the focus to another
// widget calls onFocusLost, so that the owner decides what is written. A single line that fits
// is centred vertically. Owned by the grid's viewport while the edit lasts; main thread only.

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <optional>

namespace zavovoz {

class CellEditorField : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class InputConstraint { unrestricted, number };

    explicit CellEditorField(QWidget* parent = nullptr);

    std::function<void(const QString& text)> onCommit;
    std::function<void()> onCancel;
    std::function<void(const QString& text)> onTextChange;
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
    // Fits the insets to the frame and the text: one line that fits is centred, anything else
    // starts 5 points below the top.
    void updateTextLayout();
    // Marks the characters of the reference being pointed at; none or a range outside the
    // text only clears the mark. The mark is no part of the text and is never committed.
    void highlightReference(std::optional<std::pair<qsizetype, qsizetype>> range);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether replacing the selection with `inserted` keeps a number field's text acceptable;
    // calls onRejectedInput when it does not.
    bool acceptsInsertion(const QString& inserted);
    void paintChrome();

    bool m_settingText = false;
};

} // namespace zavovoz
