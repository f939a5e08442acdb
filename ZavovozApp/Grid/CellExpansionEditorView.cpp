#include "Grid/CellExpansionEditorView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetTextAreaChrome.h"
#include "Grid/CellExpansionTextView.h"

#include <QHideEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

CellExpansionEditorView::CellExpansionEditorView(const QString& text, std::optional<TextRange> selection,
    std::function<void(const QString& text)> onCommit, QWidget* parent)
    : QWidget(parent)
    , m_onCommit(std::move(onCommit))
    , m_draft(text)
    , m_selectedRange(clampedSelection(selection.value_or(TextRange { text.size(), 0 }), text.size()))
    , m_textView(new CellExpansionTextView)
    , m_textArea(new SheetTextAreaChrome(textAreaHeight, m_textView))
{
    m_textArea->setFill(DesignTokens::appBackground);
    m_textArea->setFixedWidth(textAreaWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_textArea, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Appearance::repaintOnChange(this);

    updateTextView();
    connect(m_textView, &QPlainTextEdit::textChanged, this, &CellExpansionEditorView::followTextViewText);
    connect(
        m_textView, &QPlainTextEdit::cursorPositionChanged, this, &CellExpansionEditorView::followTextViewSelection);
    connect(m_textView, &QPlainTextEdit::selectionChanged, this, &CellExpansionEditorView::followTextViewSelection);
}

CellExpansionEditorView::TextRange CellExpansionEditorView::clampedSelection(TextRange range, qsizetype length)
{
    const qsizetype location = std::clamp<qsizetype>(range.first, 0, length);
    return { location, std::clamp<qsizetype>(range.second, 0, std::max<qsizetype>(length - location, 0)) };
}

void CellExpansionEditorView::setDraft(const QString& text)
{
    m_draft = text;
    m_selectedRange = clampedSelection(m_selectedRange, text.size());
    updateTextView();
}

void CellExpansionEditorView::setSelectedRange(TextRange range)
{
    m_selectedRange = clampedSelection(range, m_draft.size());
    updateTextView();
}

void CellExpansionEditorView::updateTextView()
{
    if (m_textView->toPlainText() != m_draft) {
        m_isApplyingProgrammaticUpdate = true;
        m_textView->setPlainText(m_draft);
        m_isApplyingProgrammaticUpdate = false;
    }
    const TextRange wanted = clampedSelection(m_selectedRange, m_textView->toPlainText().size());
    const QTextCursor current = m_textView->textCursor();
    if (current.selectionStart() != wanted.first
        || current.selectionEnd() - current.selectionStart() != wanted.second) {
        m_isApplyingProgrammaticUpdate = true;
        QTextCursor cursor(m_textView->document());
        cursor.setPosition(int(wanted.first));
        cursor.setPosition(int(wanted.first + wanted.second), QTextCursor::KeepAnchor);
        m_textView->setTextCursor(cursor);
        m_isApplyingProgrammaticUpdate = false;
    }
}

void CellExpansionEditorView::followTextViewText()
{
    if (m_isApplyingProgrammaticUpdate)
        return;
    m_draft = m_textView->toPlainText();
    followTextViewSelection();
}

void CellExpansionEditorView::followTextViewSelection()
{
    if (m_isApplyingProgrammaticUpdate)
        return;
    const QTextCursor cursor = m_textView->textCursor();
    const TextRange shown = clampedSelection(
        { cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart() }, m_textView->toPlainText().size());
    if (shown != m_selectedRange)
        m_selectedRange = shown;
}

void CellExpansionEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from being minimised is no new appearance.
    if (event->spontaneous() || m_isShown)
        return;
    m_isShown = true;
    ++m_focusToken;
    if (m_focusToken == m_lastFocusToken)
        return;
    m_lastFocusToken = m_focusToken;
    // On a later turn, once the view has been placed in its window.
    QPointer<CellExpansionEditorView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->focusTextView();
    });
}

void CellExpansionEditorView::focusTextView()
{
    if (!m_textView->isVisible())
        return;
    m_textView->setFocus(Qt::PopupFocusReason);
    updateTextView();
}

void CellExpansionEditorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_isShown)
        return;
    m_isShown = false;
    if (m_onCommit)
        m_onCommit(m_draft);
}

void CellExpansionEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
