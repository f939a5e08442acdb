/*
 * Draws the chat panel of an automation conversation and turns clicks and keys into calls on the
 * flow. The flow holds the messages and the phase; when either changes, rebuildRows drops the row
 * widgets, builds them again from the flow and refreshes the header and the send button. Input
 * runs the other way: Return or the send button goes through sendDraft, a card's Apply through the
 * flow's apply, and both come back as signals that redraw the list. Scrolling waits for a later
 * pass of the event loop, because new rows have no geometry until they are laid out.
 */
#include "AutomationChat/ZadAutomationChatView.h"

#include "AutomationChat/ZadAutomationProposalCard.h"
#include "AutomationChat/ZadChatParts.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/ZadMark.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace zavovoz {

namespace {

constexpr int scrollMilliseconds = 180;

// A plain widget filled with a rounded rectangle of one colour.
class RoundedFill : public QWidget {
public:
    RoundedFill(ColorToken fill, qreal radius, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(KitShapes::roundedRect(QRectF(rect()), m_radius), m_fill.resolved());
    }

private:
    ColorToken m_fill;
    qreal m_radius;
};

// A bubble's text: as wide as its longest line wants, narrower (wrapping) when the row is.
class BubbleText : public SheetLabel {
public:
    // Plain text format keeps markup in a message literal: "<b>" is shown as typed. The text can
    // be selected by mouse and keyboard, for copying.
    BubbleText(const QString& text, QWidget* parent)
        : SheetLabel(text, DesignTokens::chatFont, DesignTokens::textPrimary, parent)
    {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // QLabel's own hint for wrapping text prefers a compact block. This one measures the text
    // without wrapping, so only its own line breaks count, and adds 2: a longest line of 148 asks
    // for 150. The layout may still give less, and then the label wraps.
    QSize sizeHint() const override
    {
        const int natural
            = fontMetrics().boundingRect(QRect(0, 0, 100'000, 100'000), Qt::TextExpandTabs, text()).width() + 2;
        return { natural, heightForWidth(natural) };
    }
};

// A suggestion of the empty state: a chromeless button on a subtle rounded fill.
class SuggestionChip : public QAbstractButton {
public:
    // The layout holds the symbol and the wrapping label, while the button supplies the click, the
    // pressed state and the accessible name.
    SuggestionChip(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(8);
        layout->addWidget(ZadChatParts::symbolColumn(QStringLiteral("sparkles"), 11, DesignTokens::plum, 14, 1, this),
            0, Qt::AlignTop);
        auto* label = new SheetLabel(text, DesignTokens::captionFont, DesignTokens::textSecondary, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // Lets the mouse through to the button, so that a press on the words counts as a press on
        // the chip.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label, 1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    // QAbstractButton does not take its size from child widgets, so the four size functions pass
    // the layout's answers on. Without heightForWidth a suggestion that wraps to a second line
    // would not get the height for it.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed wins over hovered, since the pointer is normally over the chip while it is held
        // down.
        ColorToken fill = DesignTokens::secondaryBackground;
        if (isDown())
            fill = DesignTokens::pressedFill;
        else if (underMouse())
            fill = DesignTokens::hoverFill;
        painter.fillPath(KitShapes::roundedRect(QRectF(rect()), 6), fill.resolved());
    }
    // The fill depends on underMouse(), so entering and leaving both ask for a repaint.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

// The composer's field in its box: padding, the card colour and a rounded border.
class ComposerBox : public QWidget {
public:
    explicit ComposerBox(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-wide pen inside the widget: at a width of 100 the
        // outline runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100. Without it
        // half of the border would be cut off.
        const QPainterPath outline = KitShapes::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(outline, DesignTokens::appBackground.resolved());
        painter.setPen(QPen(DesignTokens::borderStrong.resolved(), 1));
        painter.drawPath(outline);
    }
};

// Puts an assistant mark of a fixed size before a widget that takes the remaining width. The row
// adopts `text`, so callers may pass one created without a parent.
QWidget* markRow(int markSize, bool animating, QWidget* text, int spacing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto* mark = new ZadMark(DesignTokens::textPrimary, DesignTokens::assistantMark, DesignTokens::white, row);
    mark->setFixedSize(markSize, markSize);
    mark->setAnimating(animating);
    layout->addWidget(mark);
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

// --- the composer's field ---

ZadChatComposerField::ZadChatComposerField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFont(DesignTokens::chatFont.font());
    setPlaceholderText(QStringLiteral("Message Zad…"));
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no document margin the height is just lines times line spacing, which is what sizeHint
    // computes.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    // The field paints no background of its own, so the fill of the ComposerBox around it shows
    // through.
    setStyleSheet(QStringLiteral("background: transparent;"));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, DesignTokens::textPrimary.resolved());
    colours.setColor(QPalette::PlaceholderText, DesignTokens::textTertiary.resolved());
    setPalette(colours);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The vertical policy is Fixed, so the field grows only when updateHeight sets a new height.
    // It runs on each text change and once here for the empty field, after the font it measures
    // with is set.
    connect(this, &QPlainTextEdit::textChanged, this, &ZadChatComposerField::updateHeight);
    updateHeight();
}

// Adds up the laid-out lines of all paragraphs, counting one for a paragraph that has no lines
// yet. Three paragraphs of which one wraps into two lines give 4; nine lines are cut to
// maximumLines, and the scroll bar serves the rest.
int ZadChatComposerField::shownLines() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, 1, maximumLines);
}

// With a line spacing of 18, four shown lines give 4 * 18 + 2 = 74.
QSize ZadChatComposerField::sizeHint() const { return { 200, shownLines() * fontMetrics().lineSpacing() + 2 }; }

QSize ZadChatComposerField::minimumSizeHint() const { return { 60, fontMetrics().lineSpacing() + 2 }; }

void ZadChatComposerField::keyPressEvent(QKeyEvent* event)
{
    // Covers the main Return key and the keypad's Enter. Shift is the one modifier tested, so
    // Ctrl+Return submits as well. A submitting key is not passed to the base class, which would
    // insert a line break.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ZadChatComposerField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Wrapping changes with the width, and with it the lines shown.
    QTimer::singleShot(0, this, &ZadChatComposerField::updateHeight);
}

void ZadChatComposerField::updateHeight()
{
    // The comparison ends the cycle in which setFixedHeight causes a resize and the resize asks
    // for updateHeight again: once the height fits, nothing more is set.
    const int height = sizeHint().height();
    if (this->height() != height || minimumHeight() != height)
        setFixedHeight(height);
}

// --- the panel ---

QStringList ZadAutomationChatView::defaultSuggestions()
{
    return { QStringLiteral("When a record is created, send me a notification"),
        QStringLiteral("Every Monday, check for overdue items"),
        QStringLiteral("When a status changes to Done, update another field") };
}

// The order matters at the end: rebuildRows uses the header, the list, the composer and the scroll
// animation, so it runs after all of them exist. The flow may already hold a conversation, which
// is then drawn at once.
ZadAutomationChatView::ZadAutomationChatView(SpreadsheetStore& store, ZadAutomationFlow& flow, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_flow(&flow)
{
    setMinimumSize(minimumPanelSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(new HairlineDivider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The host follows the viewport's width, so long bubbles wrap instead of running out sideways,
    // where no scroll bar is offered.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the host fills itself, which lets the background painted in
    // paintEvent show between the rows.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsHost = new QWidget;
    m_rowsHost->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(16, 16, 16, 16);
    m_rows->setSpacing(12);
    m_scroll->setWidget(m_rowsHost);
    layout->addWidget(m_scroll, 1);

    layout->addWidget(new HairlineDivider(this));
    layout->addWidget(makeComposer());

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(scrollMilliseconds);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Start and end are scroll bar positions, so the animated values go straight to the bar.
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    // One send changes both the messages and the phase and so rebuilds the list twice. That is
    // harmless, because each rebuild starts from the flow's current state.
    connect(&flow, &ZadAutomationFlow::messagesChanged, this, &ZadAutomationChatView::rebuildRows);
    connect(&flow, &ZadAutomationFlow::phaseChanged, this, &ZadAutomationChatView::rebuildRows);
    connect(&flow, &ZadAutomationFlow::sessionIDChanged, this, &ZadAutomationChatView::refreshHeader);
    connect(&flow, &ZadAutomationFlow::automationAdded, this, &ZadAutomationChatView::automationAdded);
    // The subtitle carries the document's title, so it is read again when the workbook, its file
    // or the cloud project changes.
    connect(&store, &SpreadsheetStore::workbookChanged, this, &ZadAutomationChatView::refreshHeader);
    connect(&store, &SpreadsheetStore::fileURLChanged, this, &ZadAutomationChatView::refreshHeader);
    connect(&store.cloudSession(), &CloudSessionModel::activeZavovozCloudProjectChanged, this,
        &ZadAutomationChatView::refreshHeader);

    // Recording the current state before the first build makes that build find no change, so
    // opening the panel posts no scroll.
    m_shownMessageCount = flow.messages().size();
    m_shownPhase = flow.phase();
    rebuildRows();
}

ZadAutomationChatView::~ZadAutomationChatView() = default;

// Returns as soon as the dialog is shown. Closing deletes the dialog and the view inside it, so
// the returned pointer must not be used after that; the flow and its conversation stay.
QDialog* ZadAutomationChatView::present(QWidget* parent, SpreadsheetStore& store, ZadAutomationFlow& flow)
{
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Build with Zad"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ZadAutomationChatView(store, flow, dialog);
    layout->addWidget(view);
    dialog->setMinimumSize(minimumPanelSize);
    dialog->resize(idealPanelSize);
    connect(view, &ZadAutomationChatView::closeRequested, dialog, &QDialog::accept);
    dialog->show();
    return dialog;
}

QWidget* ZadAutomationChatView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    m_headerMark = new ZadMark(DesignTokens::textPrimary, DesignTokens::assistantMark, DesignTokens::white, header);
    m_headerMark->setFixedSize(20, 20);
    layout->addWidget(m_headerMark);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(new SheetLabel(
        QStringLiteral("Build with Zad"), DesignTokens::headlineFont, DesignTokens::textPrimary, header));
    m_subtitle = new SheetElidedLabel(QString(), DesignTokens::captionFont, DesignTokens::textTertiary, header);
    titles->addWidget(m_subtitle);
    layout->addLayout(titles, 1);
    m_new = new SheetButton(SheetButtonVariant::toolbar, QStringLiteral("New"), header);
    m_new->setSymbol(QStringLiteral("plus"));
    m_new->setToolTip(QStringLiteral("Start new conversation"));
    m_new->setAccessibleName(QStringLiteral("Start new conversation"));
    layout->addWidget(m_new);
    m_close = new SheetButton(SheetButtonVariant::toolbar, QString(), header);
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(m_close);
    connect(m_new, &SheetButton::clicked, this, [this] {
        // The button is disabled while the flow is busy, and the handler checks again. The draft
        // goes too, as it belonged to the old conversation.
        if (!m_flow || m_flow->phase().isBusy())
            return;
        m_composer->clear();
        m_flow->startNewConversation();
        focusComposer();
    });
    connect(m_close, &SheetButton::clicked, this, &ZadAutomationChatView::closeRequested);
    return header;
}

QWidget* ZadAutomationChatView::makeComposer()
{
    auto* composer = new QWidget(this);
    auto* layout = new QHBoxLayout(composer);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    auto* box = new ComposerBox(composer);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 8, 12, 8);
    m_composer = new ZadChatComposerField(box);
    boxLayout->addWidget(m_composer);
    // Bottom alignment keeps the send button level with the last line as the field grows upwards.
    layout->addWidget(box, 1, Qt::AlignBottom);
    m_send = new SheetButton(SheetButtonVariant::primary, QString(), composer);
    m_send->setSymbol(QStringLiteral("arrow.up"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setFixedSize(28, 28);
    layout->addWidget(m_send, 0, Qt::AlignBottom);
    // Return and the button share sendDraft, so both pass the same canSend test, and Return on a
    // blank field does nothing.
    connect(m_composer, &ZadChatComposerField::submitted, this, &ZadAutomationChatView::sendDraft);
    connect(m_composer, &QPlainTextEdit::textChanged, this, &ZadAutomationChatView::refreshSendState);
    connect(m_send, &SheetButton::clicked, this, &ZadAutomationChatView::sendDraft);
    return composer;
}

QString ZadAutomationChatView::draft() const { return m_composer->toPlainText(); }

void ZadAutomationChatView::setDraft(const QString& text)
{
    m_composer->setPlainText(text);
    // setPlainText leaves the cursor at the start; moving it to the end lets the user type on
    // after a prefix or suggestion.
    m_composer->moveCursor(QTextCursor::End);
}

bool ZadAutomationChatView::canSend() const
{
    // A draft of spaces and line breaks trims to nothing and cannot be sent.
    return m_flow && !m_flow->phase().isBusy() && !draft().trimmed().isEmpty();
}

void ZadAutomationChatView::sendDraft()
{
    if (!canSend())
        return;
    // The text is copied before the field is cleared, and cleared before send, whose signals
    // rebuild the rows and refresh the send button from the now empty draft.
    const QString text = draft();
    m_composer->clear();
    m_flow->send(text, m_store);
}

QString ZadAutomationChatView::subtitle() const { return m_subtitle->text(); }

QStringList ZadAutomationChatView::bubbleTexts() const
{
    QStringList texts;
    for (QWidget* bubble : m_bubbles) {
        // Takes the first label inside the bubble, so a bubble must keep its message as its first
        // label. Proposal cards are not in m_bubbles and give no text here.
        if (const auto* label = bubble->findChild<QLabel*>())
            texts.append(label->text());
    }
    return texts;
}

QString ZadAutomationChatView::shownFailure() const
{
    if (!m_error)
        return {};
    const auto* label = m_error->findChild<QLabel*>();
    return label ? label->text() : QString();
}

void ZadAutomationChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusComposer();
}

void ZadAutomationChatView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

void ZadAutomationChatView::focusComposer() { m_composer->setFocus(Qt::OtherFocusReason); }

void ZadAutomationChatView::refreshHeader()
{
    // Without a flow the panel counts as idle and "New" is hidden. With a conversation it is
    // visible, but disabled while a request runs.
    const bool busy = m_flow && m_flow->phase().isBusy();
    m_headerMark->setAnimating(busy);
    m_subtitle->setText(QStringLiteral("Describe an automation for ") + m_store.documentTitle());
    m_new->setVisible(m_flow && m_flow->hasConversation());
    m_new->setEnabled(!busy);
}

void ZadAutomationChatView::refreshSendState() { m_send->setEnabled(canSend()); }

// Redraws the whole list in a fixed order: empty state, messages, thinking row, failure, stretch.
// A scroll is posted only if the message count or the phase differs from the last build.
void ZadAutomationChatView::rebuildRows()
{
    if (!m_flow)
        return;
    // A running scroll aims at a position worked out for the rows about to go.
    m_scrollAnimation->stop();
    LayoutClearing::clear(*m_rows);
    // These members point into the rows just cleared, so they are reset together; a member left
    // out would keep pointing at a dropped widget.
    m_suggestions.clear();
    m_cards.clear();
    m_bubbles.clear();
    m_messageRows.clear();
    m_emptyState = m_thinking = m_error = nullptr;

    const ZadAutomationPhase& phase = m_flow->phase();
    const bool busy = phase.isBusy();
    if (m_flow->messages().isEmpty() && !busy) {
        m_emptyState = makeEmptyState();
        m_rows->addWidget(m_emptyState);
    }
    for (const ZadChatMessage& message : m_flow->messages()) {
        QWidget* row = nullptr;
        // A message with a proposal is shown as its card alone; its text is not drawn.
        if (message.proposal) {
            auto* card = makeProposalCard(*message.proposal, busy);
            m_cards.append(card);
            row = card;
        } else {
            row = makeBubble(message);
        }
        // scrollToLatest finds the last message's row by this id.
        m_messageRows.insert(message.id, row);
        m_rows->addWidget(row);
    }
    if (busy) {
        m_thinking = makeThinkingRow();
        m_rows->addWidget(m_thinking);
    }
    if (phase.kind() == ZadAutomationPhase::Kind::failed) {
        m_error = makeErrorRow(phase.message());
        m_rows->addWidget(m_error);
    }
    // Takes up spare height, so that a short conversation stays at the top instead of spreading
    // over the panel.
    m_rows->addStretch(1);
    refreshHeader();
    refreshSendState();

    // Going from 3 messages to 4 counts as a change, and so does going from waiting to idle with
    // the same 4.
    const bool changed = m_flow->messages().size() != m_shownMessageCount || !(phase == m_shownPhase);
    m_shownMessageCount = m_flow->messages().size();
    m_shownPhase = phase;
    if (changed)
        QTimer::singleShot(0, this, &ZadAutomationChatView::scrollToLatest);
}

// A proposal's card: Apply adds the automation, Refine starts a message about it.
ZadAutomationProposalCard* ZadAutomationChatView::makeProposalCard(const ZadAutomationProposal& proposal, bool busy)
{
    auto* card = new ZadAutomationProposalCard(proposal, busy, m_rowsHost);
    // The proposal is captured by value: applying changes the phase, which rebuilds the list and
    // drops this card while the handler is still at work.
    connect(card, &ZadAutomationProposalCard::applyRequested, this, [this, proposal] {
        if (!m_flow)
            return;
        // The flow outlives the panel and may finish after it has closed, so the callback holds a
        // guarded pointer.
        QPointer<ZadAutomationChatView> self(this);
        m_flow->apply(proposal, m_store, [self] {
            if (self)
                self->focusComposer();
        });
    });
    connect(card, &ZadAutomationProposalCard::refineRequested, this, [this] {
        setDraft(refinePrefix());
        focusComposer();
    });
    return card;
}

QWidget* ZadAutomationChatView::makeEmptyState()
{
    auto* state = new QWidget(m_rowsHost);
    auto* layout = new QVBoxLayout(state);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    layout->addWidget(markRow(22, false,
        new SheetLabel(QStringLiteral("Describe the automation you want"), DesignTokens::chatMediumFont,
            DesignTokens::textPrimary),
        8, state));
    layout->addWidget(ZadChatParts::wrappingText(
        QStringLiteral("Zad can see this project's tables and fields. Tell it what should happen and it'll draft an "
                       "automation for you to review."),
        DesignTokens::captionFont, DesignTokens::textSecondary, state));
    auto* chips = new QVBoxLayout;
    chips->setSpacing(4);
    for (const QString& suggestion : m_suggestionTexts) {
        auto* chip = new SuggestionChip(suggestion, state);
        // A click fills the composer but sends nothing, so the user can edit the suggestion first.
        // It replaces the current draft.
        connect(chip, &QAbstractButton::clicked, this, [this, suggestion] {
            setDraft(suggestion);
            focusComposer();
        });
        m_suggestions.append(chip);
        chips->addWidget(chip);
    }
    layout->addLayout(chips);
    return state;
}

QWidget* ZadAutomationChatView::makeBubble(const ZadChatMessage& message)
{
    const bool isUser = message.role == ZadChatMessage::Role::user;
    auto* row = new QWidget(m_rowsHost);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bubble = new RoundedFill(isUser ? DesignTokens::assistantBubble : DesignTokens::secondaryBackground, 8, row);
    auto* bubbleLayout = new QVBoxLayout(bubble);
    bubbleLayout->setContentsMargins(12, 8, 12, 8);
    bubbleLayout->addWidget(new BubbleText(message.text, bubble));
    // Every bubble keeps at least 40 from the opposite edge.
    if (isUser) {
        // The spacer in front pushes the user's bubble to the right. In a row 428 wide the bubble
        // gets at most 388, and its text 364 after the two paddings of 12.
        layout->addSpacerItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layout->addWidget(bubble);
    } else {
        // The assistant's bubble is the mirror image, with the spacer behind it.
        layout->addWidget(bubble);
        layout->addSpacerItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    // Messages are built in order, so this list keeps the conversation's order for bubbleTexts.
    m_bubbles.append(bubble);
    return row;
}

QWidget* ZadAutomationChatView::makeThinkingRow()
{
    return markRow(16, true,
        new SheetLabel(QStringLiteral("Zad is thinking…"), DesignTokens::captionFont, DesignTokens::textTertiary), 8,
        m_rowsHost);
}

QWidget* ZadAutomationChatView::makeErrorRow(const QString& message)
{
    auto* row = new RoundedFill(DesignTokens::coral.withOpacity(0.1), 6, m_rowsHost);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(ZadChatParts::symbolColumn(
                          QStringLiteral("exclamationmark.triangle.fill"), 12, DesignTokens::coral, 14, 1, row),
        0, Qt::AlignTop);
    layout->addWidget(
        ZadChatParts::wrappingText(message, DesignTokens::captionFont, DesignTokens::textSecondary, row), 1);
    return row;
}

// Aims at the failure if there is one, then at the thinking row, then at the last message. It runs
// from a timer and reads these members at that moment, so it works on the rows that exist then. An
// empty conversation has no target and leaves the bar alone.
void ZadAutomationChatView::scrollToLatest()
{
    if (!m_flow)
        return;
    QWidget* target = m_error ? m_error : m_thinking;
    if (!target && !m_flow->messages().isEmpty())
        target = m_messageRows.value(m_flow->messages().last().id);
    if (!target)
        return;
    // The rows just built are laid out, and the list's range follows, only once the layout
    // requests they posted have been handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The target's bottom, with the list's own padding below it, at the bottom of the view.
    const int bottom = target->geometry().bottom() + 1 + m_rows->contentsMargins().bottom();
    // A row ending at 900 needs 900 + 16 = 916; in a viewport 500 high that puts the bar at 416. A
    // row ending at 200 gives -284, which is clamped to the bar's minimum.
    const int wanted = std::clamp(bottom - m_scroll->viewport()->height(), bar->minimum(), bar->maximum());
    if (wanted == bar->value())
        return;
    m_scrollAnimation->stop();
    // Starting from the bar's present value lets a new scroll take over from an interrupted one
    // without a jump.
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(wanted);
    m_scrollAnimation->start();
}

} // namespace zavovoz
