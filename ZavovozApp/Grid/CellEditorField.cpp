#include "Grid/CellEditorField.h"

#include "DesignSystem/DesignTokens.h"
#include "Model/FieldValueValidator.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace zavovoz {

namespace {

constexpr int horizontalInset = 5;
constexpr int minimumVerticalInset = 5;
constexpr qreal borderWidth = 1.5;
constexpr qreal cornerRadius = 3;

bool hasLineBreak(const QString& text)
{
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\x85'
            || c == u'\v' || c == u'\f')
            return true;
    }
    return false;
}

} // namespace

CellEditorField::CellEditorField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    document()->setDocumentMargin(0);
    setFont(DesignTokens::settingsFont.font());

    QPalette colors = palette();
    colors.setColor(QPalette::Base, DesignTokens::appBackground.resolved());
    colors.setColor(QPalette::Text, DesignTokens::textPrimary.resolved());
    setPalette(colors);
    viewport()->setAutoFillBackground(true);

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        updateTextLayout();
        if (!m_settingText && onTextChange)
            onTextChange(toPlainText());
    });
}

void CellEditorField::setText(const QString& text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    updateTextLayout();
}

void CellEditorField::selectAll() { QPlainTextEdit::selectAll(); }

void CellEditorField::placeCaretAtEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

qsizetype CellEditorField::caretPosition() const { return textCursor().position(); }

void CellEditorField::setCaretPosition(qsizetype position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(std::clamp<qsizetype>(position, 0, toPlainText().size())));
    setTextCursor(cursor);
}

CellEditorField::TextRange CellEditorField::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return { cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart() };
}

std::optional<std::pair<QString, CellEditorField::TextRange>> CellEditorField::textInsertingLineBreak() const
{
    const QString current = toPlainText();
    const auto [location, length] = selectedRange();
    if (location < 0 || length < 0 || location + length > current.size())
        return std::nullopt;
    QString changed = current;
    changed.replace(location, length, QStringLiteral("\n"));
    return std::pair { changed, TextRange { location + 1, 0 } };
}

void CellEditorField::updateTextLayout()
{
    const QFontMetricsF metrics(font());
    const QString text = toPlainText();
    const qreal containerWidth = std::max(width() - 2.0 * horizontalInset, 1.0);
    const bool oneLine = !hasLineBreak(text) && containerWidth >= metrics.horizontalAdvance(text);
    m_verticalInset
        = oneLine ? std::max(int((height() - metrics.height()) * 0.5), minimumVerticalInset) : minimumVerticalInset;
    setViewportMargins(horizontalInset, m_verticalInset, horizontalInset, minimumVerticalInset);
}

void CellEditorField::highlightReference(std::optional<std::pair<qsizetype, qsizetype>> range)
{
    QList<QTextEdit::ExtraSelection> marks;
    const qsizetype length = toPlainText().size();
    if (range && range->first >= 0 && range->second >= 0 && range->first + range->second <= length) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(int(range->first));
        mark.cursor.setPosition(int(range->first + range->second), QTextCursor::KeepAnchor);
        mark.format.setForeground(DesignTokens::gold.resolved());
        mark.format.setBackground(DesignTokens::gold.withOpacity(0.1).resolved());
        marks.append(mark);
    }
    setExtraSelections(marks);
}

bool CellEditorField::event(QEvent* event)
{
    // The field's own paint (the margins around the text) is its chrome; the text itself is
    // painted in the viewport.
    if (event->type() == QEvent::Paint) {
        paintChrome();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CellEditorField::paintChrome()
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    painter.setPen(QPen(DesignTokens::blue.resolved(), borderWidth));
    painter.setBrush(DesignTokens::appBackground.resolved());
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
}

void CellEditorField::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Shift alone is no command modifier; Ctrl, Alt and Meta are.
    const bool commandModifier = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    event->accept();
    if (key == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (!commandModifier && onAcceptSuggestion && onAcceptSuggestion())
            return;
        // The field never takes a tab character.
        acceptOrCommit();
        return;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && !commandModifier && onMoveSuggestion
        && onMoveSuggestion(key == Qt::Key_Down ? 1 : -1))
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if ((modifiers & Qt::ShiftModifier) && !commandModifier && onOpenExpandedEditor) {
            // The line break only reaches the expanded editor; this field's text stays.
            if (const auto changed = textInsertingLineBreak();
                changed && onOpenExpandedEditor(changed->first, changed->second))
                return;
        }
        acceptOrCommit();
        return;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !acceptsInsertion(event->text()))
        return;
    const int before = textCursor().position();
    event->ignore();
    QPlainTextEdit::keyPressEvent(event);
    // Up on the first line and Down on the last go to the text's start and end, as a text
    // field does, and never pass to the grid below, which would move its selection.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (textCursor().position() == before && !(modifiers & Qt::ShiftModifier)) {
            QTextCursor cursor = textCursor();
            cursor.movePosition(key == Qt::Key_Up ? QTextCursor::Start : QTextCursor::End);
            setTextCursor(cursor);
        }
        event->accept();
    }
}

void CellEditorField::acceptOrCommit()
{
    if (onAcceptSuggestion && onAcceptSuggestion())
        return;
    if (onCommit)
        onCommit(toPlainText());
}

void CellEditorField::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    if (!committed.isEmpty()) {
        // A composed text replaces the selection, or the span the event names around the caret.
        TextRange replaced = selectedRange();
        if (event->replacementLength() > 0)
            replaced = { textCursor().position() + event->replacementStart(), event->replacementLength() };
        if (!acceptsReplacement(replaced, committed)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void CellEditorField::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText() && !acceptsInsertion(source->text()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

bool CellEditorField::acceptsInsertion(const QString& inserted)
{
    return acceptsReplacement(selectedRange(), inserted);
}

bool CellEditorField::acceptsReplacement(TextRange range, const QString& inserted)
{
    // Deletions are never refused.
    if (inputConstraint == InputConstraint::unrestricted || inserted.isEmpty())
        return true;
    const QString current = toPlainText();
    const auto [location, length] = range;
    if (location < 0 || length < 0 || location + length > current.size())
        return false;
    QString proposed = current;
    proposed.replace(location, length, inserted);
    if (proposed.isEmpty() || FieldValueValidator::isAcceptableNumberInput(proposed))
        return true;
    if (onRejectedInput)
        onRejectedInput();
    return false;
}

void CellEditorField::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu or another window taking the focus for a while is no end of the edit.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (onFocusLost)
        onFocusLost();
}

void CellEditorField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateTextLayout();
}

} // namespace zavovoz
