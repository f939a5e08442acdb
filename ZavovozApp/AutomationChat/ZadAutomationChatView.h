#pragma once
// The chat in which the user asks the assistant for automations for the open project: a
// header with the mark, the project's title, "New" and close; the conversation (an empty
// state with suggestions, bubbles, proposal cards, a thinking row and the failure); and a
// composer that grows to five lines, where Return sends and Shift+Return breaks the line.
// Everything conversational lives in the flow, which outlives the panel: the panel keeps only
// the draft, draws the flow and calls its operations.
// The host (the automations workspace) creates it with the window's store and the flow it
// keeps, shows it (present() makes the window-modal sheet), closes it on closeRequested and
// opens the automation of automationAdded.
// Owned by its Qt parent; the store and the flow outlive it; main thread.

#include "AutomationChat/ZadAutomationFlow.h"

#include <QHash>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QDialog;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;

namespace zavovoz {

class SheetButton;
class SheetElidedLabel;
class SpreadsheetStore;
class ZadAutomationProposalCard;
class ZadMark;

// The composer's text field: plain, one to five lines tall as its text wraps, scrolling
// inside beyond that. Return submits; Shift+Return is a new line.
class ZadChatComposerField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maximumLines = 5;
    explicit ZadChatComposerField(QWidget* parent = nullptr);
    int shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHeight();
};

class ZadAutomationChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumPanelSize { 460, 520 };
    static constexpr QSize idealPanelSize { 540, 660 };
    static QStringList defaultSuggestions();
    static QString refinePrefix() { return QStringLiteral("Change this: "); }

    ZadAutomationChatView(SpreadsheetStore& store, ZadAutomationFlow& flow, QWidget* parent = nullptr);
    ~ZadAutomationChatView() override;

    // The panel in a window-modal dialog over `parent`, deleted when closed.
    static QDialog* present(QWidget* parent, SpreadsheetStore& store, ZadAutomationFlow& flow);

    QString draft() const;
    void setDraft(const QString& text);
    bool canSend() const;
    void sendDraft();

    ZadChatComposerField* composer() const { return m_composer; }
    SheetButton* sendButton() const { return m_send; }
    SheetButton* newButton() const { return m_new; }
    SheetButton* closeButton() const { return m_close; }
    QString subtitle() const;
    QList<QAbstractButton*> suggestionButtons() const { return m_suggestions; }
    QList<ZadAutomationProposalCard*> cards() const { return m_cards; }
    // The texts of the bubbles shown, in order.
    QStringList bubbleTexts() const;
    bool showsEmptyState() const { return m_emptyState != nullptr; }
    bool showsThinking() const { return m_thinking != nullptr; }
    // The failure shown, empty without one.
    QString shownFailure() const;
    QScrollArea* messageList() const { return m_scroll; }

    QSize sizeHint() const override { return idealPanelSize; }
    QSize minimumSizeHint() const override { return minimumPanelSize; }

signals:
    void closeRequested();
    void automationAdded(const QUuid& automationID);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeComposer();
    void rebuildRows();
    ZadAutomationProposalCard* makeProposalCard(const ZadAutomationProposal& proposal, bool busy);
    QWidget* makeEmptyState();
    QWidget* makeBubble(const ZadChatMessage& message);
    QWidget* makeThinkingRow();
    QWidget* makeErrorRow(const QString& message);
    void refreshHeader();
    void refreshSendState();
    void focusComposer();
    void scrollToLatest();

    SpreadsheetStore& m_store;
    QPointer<ZadAutomationFlow> m_flow;
    ZadMark* m_headerMark = nullptr;
    SheetElidedLabel* m_subtitle = nullptr;
    SheetButton* m_new = nullptr;
    SheetButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rows = nullptr;
    ZadChatComposerField* m_composer = nullptr;
    SheetButton* m_send = nullptr;
    QVariantAnimation* m_scrollAnimation = nullptr;

    QStringList m_suggestionTexts = defaultSuggestions();
    QList<QAbstractButton*> m_suggestions;
    QList<ZadAutomationProposalCard*> m_cards;
    QList<QWidget*> m_bubbles;
    QHash<QUuid, QWidget*> m_messageRows;
    QWidget* m_emptyState = nullptr;
    QWidget* m_thinking = nullptr;
    QWidget* m_error = nullptr;
    qsizetype m_shownMessageCount = 0;
    ZadAutomationPhase m_shownPhase;
};

} // namespace zavovoz
