#pragma once
// The text view of a value template. Recognised tokens show as chips (one character each), all
// else as plain text; every edit is written back through `write` in storage form at once, and
// the view re-renders only for a template or option lists other than the ones it shows, so
// typing keeps its caret and undo history. It applies each insertion request whose id differs
// from the last one applied, exactly once: at the person's selection (replacing it) once they
// have placed one, else at the end. A typed "{" opens the values to choose from under the
// caret, narrowed by what follows it; Return or Tab takes the first, Escape closes the list;
// "{", a value's exact title and "}" before the caret become its chip after any edit but an
// undo or redo (undo takes the chip back to the text, which then stays). A click on a chip
// puts the caret beside it, a double click opens the list to replace it. Copying carries the storage form. Owned by
// its Qt parent; main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "AutomationEditor/ValuePicker/AutomationValuePickerNode.h"

#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <QUuid>
#include <functional>
#include <optional>

class QTimer;

namespace zavovoz {

class AutomationTemplateSuggestionPopup;
class AutomationValuePickerContentView;

struct AutomationTemplateInsertionRequest {
    QUuid id;
    QString storageToken;

    friend bool operator==(const AutomationTemplateInsertionRequest&, const AutomationTemplateInsertionRequest&)
        = default;
};

// Where a choice from the list goes: from the "{" to the caret, and the query between.
struct AutomationTemplateSuggestionContext {
    int start = 0;
    int length = 0;
    QString query;

    friend bool operator==(const AutomationTemplateSuggestionContext&, const AutomationTemplateSuggestionContext&)
        = default;
};

class AutomationTemplateTextEditor : public QTextEdit {
    Q_OBJECT
public:
    // `height` above 60 gives a vertical scroll bar when the text needs it; `trailingAccessoryInset`
    // keeps every line clear of a button drawn over the right edge.
    AutomationTemplateTextEditor(const QString& storageText, std::function<void(const QString&)> write,
        const AutomationTemplateTokenSources& sources, int height, int trailingAccessoryInset,
        const QString& accessibilityLabel, QWidget* parent = nullptr);

    // The caller's template and option lists; each re-renders only when it differs from what
    // is shown. Text added at the end puts the caret at the end, else it stays where it was.
    void setTemplate(const QString& storageText);
    void setSources(const AutomationTemplateTokenSources& sources);
    QString storageTemplate() const;

    void apply(const AutomationTemplateInsertionRequest& request);
    bool hasPlacedSelection() const { return m_hasUserSelection; }
    int trailingAccessoryInset() const { return m_trailingInset; }

    bool isShowingSuggestions() const;
    // The list while it is shown, else null.
    AutomationValuePickerContentView* suggestions() const;
    AutomationTemplateSuggestionPopup* suggestionPopup() const;

    // The text from the "{" before the caret to the caret, when nothing is selected and no
    // "}", line break or chip (U+FFFC) stands between; `text` holds blocks as "\n".
    static std::optional<AutomationTemplateSuggestionContext> templateSuggestionContext(
        const QString& text, int selectionStart, int selectionEnd);
    // Names, sample values and step positions of the option lists: chips are drawn anew when
    // it changes.
    static QString optionsSignature(const AutomationTemplateTokenSources& sources);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    struct ChipHit {
        int position;
        QRectF rect; // in document coordinates
        QPointF point;
    };

    void render(const QString& storageText);
    void renderIfChanged(const QString& storageText);
    void publish();
    void textDidChange();
    void selectionDidChange();
    void keepTypingPlain();
    void insertToken(const QString& storageToken, int start, int end);
    void updateTextContainerSize();
    QString rawText() const;
    std::optional<ChipHit> chipAt(const QPoint& viewportPoint) const;

    bool completeTypedToken();
    void refreshSuggestions();
    void showSuggestions(const QString& query, int start, int end);
    void closeSuggestions();
    void chooseSuggestion(const AutomationValuePickerSelection& selection);
    bool handleSuggestionKey(QKeyEvent* event);
    QRect suggestionAnchor(int start, int end) const;
    // The caret is drawn here, in the accent blue, blinking at the platform's rate.
    QRect caretRect() const;
    void showCaretNow();

    std::function<void(const QString&)> m_write;
    AutomationTemplateTokenSources m_sources;
    QList<AutomationValuePickerNode> m_roots; // built once per option lists
    QString m_sourcesSignature;
    int m_trailingInset;
    bool m_isApplyingUpdate = false;
    QString m_renderedTemplate;
    QString m_renderedSignature;
    QUuid m_lastApplied;
    bool m_hasUserSelection = false;
    bool m_pressTakenByChip = false;
    std::optional<std::pair<int, int>> m_suggestionRange;
    QString m_currentQuery;
    QPointer<AutomationTemplateSuggestionPopup> m_popup;
    QTimer* m_caretBlink;
    bool m_caretShown = false;
};

} // namespace zavovoz
