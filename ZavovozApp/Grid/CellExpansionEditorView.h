#pragma once
// The expanded cell editor: a larger, multi-line editor of one cell's text that the grid shows
// in a popover at the cell. It owns the draft and the selection (UTF-16 units) and keeps both
// equal to its text view's in both directions; changes it makes itself never come back as
// edits. When it appears the text view takes the focus with the initial selection; when it
// disappears it hands the draft to onCommit, once per appearance, changed or not: there is no
// separate cancel. Owned by the popover that hosts it; main thread only.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

namespace zavovoz {

class CellExpansionTextView;
class SheetTextAreaChrome;

class CellExpansionEditorView : public QWidget {
    Q_OBJECT
public:
    using TextRange = std::pair<qsizetype, qsizetype>;

    static constexpr int textAreaWidth = 360;
    static constexpr int textAreaHeight = 150;
    static constexpr int padding = 8;

    // Without a selection the caret stands after the last character; a given one is clamped
    // to the text.
    CellExpansionEditorView(const QString& text, std::optional<TextRange> selection,
        std::function<void(const QString& text)> onCommit, QWidget* parent = nullptr);

    const QString& draft() const { return m_draft; }
    TextRange selectedRange() const { return m_selectedRange; }
    // Raised each time the editor appears; the text view takes the focus when it changes.
    int focusToken() const { return m_focusToken; }
    // Replaces the draft (and the text shown) from outside, the selection clamped to it.
    void setDraft(const QString& text);
    void setSelectedRange(TextRange range);

    CellExpansionTextView* textView() const { return m_textView; }

    // location and length each at least 0, the range inside a text of `length` units.
    static TextRange clampedSelection(TextRange range, qsizetype length);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Brings the text view to the draft and the selection, without hearing its own change.
    void updateTextView();
    void followTextViewText();
    void followTextViewSelection();
    void focusTextView();

    std::function<void(const QString&)> m_onCommit;
    QString m_draft;
    TextRange m_selectedRange;
    int m_focusToken = 0;
    int m_lastFocusToken = 0;
    bool m_isApplyingProgrammaticUpdate = false;
    bool m_isShown = false;
    CellExpansionTextView* m_textView;
    SheetTextAreaChrome* m_textArea;
};

} // namespace zavovoz
