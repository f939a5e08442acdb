#pragma once
// The full-window page of the assistant's project flow: a back bar, then in a scrolling
// centred column (at most 620 points wide, inside 24 points of padding) the header (the mark,
// pulsing while the flow runs, a title and a subtitle by phase) and the phase's content: the
// prompt box with the failure or cancellation panel and six use-case suggestions, the progress
// panel, the clarification page or the review page. It renders the phase it is given and calls
// the actions; of its own state only the description (kept across phases) and the focus
// counter matter. Owned by its Qt parent; main thread.

#include "Zad/ZadFlowValues.h"
#include "Zad/ZadPromptBox.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace zavovoz {

class SheetLabel;
class SheetLineLimitedLabel;
class ZadMark;

struct ZadProjectStartActions {
    std::function<void(const QString& description)> submitPrompt;
    std::function<void(const QList<ZadClarificationAnswer>& answers)> submitClarifications;
    std::function<void()> skipClarifications;
    std::function<void(const QString& instruction)> submitRefine;
    std::function<void(const QString& projectName)> accept;
    std::function<void(const QString& description)> retry;
    std::function<void()> backToPrompt;
    std::function<void()> exit;
    std::function<void()> cancel;
};

struct ZadProjectSuggestion {
    QString id;
    QString title;
    QString systemImage;
    QString prompt;
};

// The page's way back: a borderless "Back" after a chevron, in the body font and the secondary
// text colour, with no fill of its own.
class ZadBackButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZadBackButton(QWidget* parent = nullptr);
    SheetLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override { }

private:
    SheetLabel* m_label;
};

// A use case: its symbol on a small tile and its title, on a panel that lights up under the
// pointer; the prompt is its tooltip.
class ZadSuggestionCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZadSuggestionCard(const ZadProjectSuggestion& suggestion, QWidget* parent = nullptr);
    bool isHovered() const { return m_isHovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_systemImage;
    QWidget* m_tile;
    bool m_isHovered = false;
};

class ZadProjectStartView : public QWidget {
    Q_OBJECT
public:
    ZadProjectStartView(const ZadFlowPhase& phase, ZadProjectStartActions actions, QWidget* parent = nullptr);

    static const QList<ZadProjectSuggestion>& suggestions();
    static QString title(const ZadFlowPhase& phase);
    static QString subtitle(const ZadFlowPhase& phase, const QString& prompt);
    // 1 in the prompt phases, 2 otherwise.
    static int subtitleLineLimit(const ZadFlowPhase& phase);
    // As many columns of at least 180 points, 8 apart, as fit.
    static int suggestionColumns(int width);

    void setPhase(const ZadFlowPhase& phase);
    const ZadFlowPhase& phase() const { return m_phase; }
    QString prompt() const { return m_prompt; }
    int focusToken() const { return m_focusToken; }

    ZadMark* mark() const { return m_mark; }
    SheetLabel* titleLabel() const { return m_title; }
    SheetLineLimitedLabel* subtitleLabel() const { return m_subtitle; }
    ZadBackButton* backButton() const { return m_back; }
    // The current phase's content, or null where the phase has none of it.
    ZadPromptBox* promptBox() const { return m_promptBox; }
    QWidget* content() const { return m_content; }
    QList<ZadSuggestionCard*> suggestionCards() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildContent();
    QWidget* makePromptContent();
    QWidget* makeSuggestions();
    void submit();
    void retry();
    void choose(const ZadProjectSuggestion& suggestion);
    void updateHeader();

    ZadFlowPhase m_phase;
    ZadProjectStartActions m_actions;
    QString m_prompt;
    int m_focusToken = 0;

    ZadBackButton* m_back;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    ZadMark* m_mark;
    SheetLabel* m_title;
    SheetLineLimitedLabel* m_subtitle;
    QPointer<QWidget> m_content;
    QPointer<ZadPromptBox> m_promptBox;
};

} // namespace zavovoz
