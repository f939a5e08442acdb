#include "Zad/ZadPromptBox.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "Support/TextServices.h"

#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace zavovoz {

namespace {

constexpr int minimumEditorHeight = 140;
constexpr int buttonHeight = 32;

// The editor, the placeholder over it and the button over both, placed by hand: the button
// sits in the bottom trailing corner and the editor keeps its last line above it.
class PromptStack : public QWidget {
public:
    PromptStack(QWidget* editor, QWidget* placeholder, QWidget* button, qreal inset, QWidget* parent)
        : QWidget(parent)
        , m_editor(editor)
        , m_placeholder(placeholder)
        , m_button(button)
        , m_inset(qRound(inset))
    {
        setMinimumHeight(minimumEditorHeight);
    }
    QSize sizeHint() const override { return { 320, minimumEditorHeight }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const QRect area = rect();
        m_editor->setGeometry(area.adjusted(8, 8, -8, -(m_inset + buttonHeight + 4)));
        // Level with the editor's first line, which starts after the editor's line padding.
        const int placeholderLeft = 8 + ZadPromptTextView::linePadding;
        const int placeholderWidth = std::max(0, area.width() - placeholderLeft - 8);
        m_placeholder->setGeometry(
            placeholderLeft, 8, placeholderWidth, m_placeholder->heightForWidth(placeholderWidth));
        const QSize button = m_button->sizeHint();
        m_button->setGeometry(area.right() - m_inset - button.width() + 1,
            area.bottom() - m_inset - button.height() + 1, button.width(), button.height());
        m_button->raise();
    }

private:
    QWidget* m_editor;
    QWidget* m_placeholder;
    QWidget* m_button;
    int m_inset;
};

} // namespace

ZadPromptTextView::ZadPromptTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    setFont(DesignTokens::bodyFont.font());
    document()->setDocumentMargin(0);
    // The lines keep the padding a text line has on each side, inside the zero inset.
    setViewportMargins(linePadding, 0, linePadding, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyColors();
    connect(&Appearance::instance(), &Appearance::changed, this, &ZadPromptTextView::applyColors);
}

void ZadPromptTextView::applyColors()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DesignTokens::textPrimary.resolved());
    setPalette(palette);
}

void ZadPromptTextView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // The application palette follows the appearance; the editor keeps its own colours.
    if (event->type() == QEvent::PaletteChange && palette().color(QPalette::Base) != Qt::transparent)
        applyColors();
}

void ZadPromptTextView::insertFromMimeData(const QMimeData* source)
{
    // Rich text arrives as its words only, in the editor's own font and colour.
    if (source && source->hasText())
        insertPlainText(source->text());
}

void ZadPromptTextView::setFocusToken(int token)
{
    if (token == m_lastFocusToken)
        return;
    m_lastFocusToken = token;
    // A turn later the editor has its place in the window; a request made while it has none
    // is dropped.
    QTimer::singleShot(0, this, [self = QPointer<ZadPromptTextView>(this)] {
        if (self && self->window() && self->window()->isVisible() && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

ZadPromptBox::ZadPromptBox(const QString& prompt, int focusToken, qreal buttonInset, QWidget* parent)
    : QWidget(parent)
    , m_editor(new ZadPromptTextView())
    , m_placeholder(new SheetLabel(placeholderText, DesignTokens::bodyFont, DesignTokens::textTertiary))
    , m_createButton(new SheetButton(SheetButtonVariant::primary, QStringLiteral("Create it")))
{
    m_editor->setObjectName(QStringLiteral("zad-project-prompt-editor"));
    m_editor->setAccessibleName(QStringLiteral("Project description"));
    m_placeholder->setWordWrap(true);
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_createButton->setSymbol(QStringLiteral("arrow.right"));
    m_createButton->setSymbolTrailing(true);
    m_createButton->setSymbolSpacing(4);
    m_createButton->setToolTip(QStringLiteral("Draft a project from this description"));
    m_createButton->setObjectName(QStringLiteral("zad-project-create-button"));

    auto* frame = new QWidget();
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(12, 12, 12, 12);
    auto* stack = new PromptStack(m_editor, m_placeholder, m_createButton, buttonInset, frame);
    m_editor->setParent(stack);
    m_placeholder->setParent(stack);
    m_createButton->setParent(stack);
    frameLayout->addWidget(stack);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPanelChrome(DesignTokens::appBackground, 8, DesignTokens::border, frame));

    m_editor->setPlainText(prompt);
    promptEdited();
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        promptEdited();
        emit promptChanged(m_editor->toPlainText());
    });
    connect(m_createButton, &QAbstractButton::clicked, this, &ZadPromptBox::submitRequested);
    m_editor->setFocusToken(focusToken);
}

void ZadPromptBox::setPrompt(const QString& prompt)
{
    if (m_editor->toPlainText() == prompt)
        return;
    m_editor->setPlainText(prompt);
    m_editor->moveCursor(QTextCursor::End);
}

bool ZadPromptBox::canSubmit() const { return !TextServices::trimmed(m_editor->toPlainText()).isEmpty(); }

void ZadPromptBox::promptEdited()
{
    m_placeholder->setVisible(m_editor->toPlainText().isEmpty());
    m_createButton->setEnabled(canSubmit());
}

} // namespace zavovoz
