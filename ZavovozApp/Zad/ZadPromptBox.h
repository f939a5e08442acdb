#pragma once
// The framed multi-line editor in which the user describes the project, with a placeholder
// example while it is empty and the "Create it" button in its lower right corner (disabled
// while the trimmed text is empty). Return inserts a line break; only the button submits.
// Pasted text arrives as plain text. A new focus token moves keyboard focus into the editor
// on the next turn, when the editor is in a visible window by then.
// Owned by its Qt parent; main thread.

#include <QPlainTextEdit>
#include <QWidget>

class QLabel;

namespace zavovoz {

class SheetButton;

// The editor: plain text in the body font and the primary text colour, no frame, no
// scrollers (it still scrolls).
class ZadPromptTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // Room between the editor's edges and its text on either side, in points.
    static constexpr int linePadding = 5;

    explicit ZadPromptTextView(QWidget* parent = nullptr);
    // Edge-triggered: only a token other than the last one acted on asks for focus.
    void setFocusToken(int token);
    int lastFocusToken() const { return m_lastFocusToken; }

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    int m_lastFocusToken = 0;
};

class ZadPromptBox : public QWidget {
    Q_OBJECT
public:
    ZadPromptBox(const QString& prompt, int focusToken, qreal buttonInset = 8, QWidget* parent = nullptr);

    QString prompt() const { return m_editor->toPlainText(); }
    // Leaves the editor alone when the text is the same, so typing keeps its cursor.
    void setPrompt(const QString& prompt);
    void setFocusToken(int token) { m_editor->setFocusToken(token); }
    bool canSubmit() const;

    ZadPromptTextView* editor() const { return m_editor; }
    SheetButton* createButton() const { return m_createButton; }
    QLabel* placeholder() const { return m_placeholder; }

    static inline const QString placeholderText = QStringLiteral(
        "Example: Track client projects, deadlines, owners, budgets, and follow-ups for a small agency.");

signals:
    void promptChanged(const QString& prompt);
    void submitRequested();

private:
    void promptEdited();

    ZadPromptTextView* m_editor;
    QLabel* m_placeholder;
    SheetButton* m_createButton;
};

} // namespace zavovoz
