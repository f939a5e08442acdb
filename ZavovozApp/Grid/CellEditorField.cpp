#include "Grid/CellEditorField.h"

#include "DesignSystem/DesignTokens.h"
#include "Model/FieldValueValidator.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>

namespace zavovoz {

namespace {

constexpr int horizontalInset = 5;
constexpr int minimumVerticalInset = 5;
constexpr qreal borderWidth = 1.5;
constexpr qreal cornerRadius = 3;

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

void CellEditorField::updateTextLayout()
{
    const QFontMetricsF metrics(font());
    const QString text = toPlainText();
    const qreal containerWidth = std::max(width() - 2.0 * horizontalInset, 1.0);
    const bool oneLine = !text.contains(u'\n') && !text.contains(QChar::LineSeparator)
        && !text.contains(QChar::ParagraphSeparator) && metrics.horizontalAdvance(text) <= containerWidth;
    const int top
        = oneLine ? std::max(int((height() - metrics.height()) * 0.5), minimumVerticalInset) : minimumVerticalInset;
    setViewportMargins(horizontalInset, top, horizontalInset, minimumVerticalInset);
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
    switch (event->key()) {
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The field never takes a line break or a tab: each ends the edit with its text.
        if (onCommit)
            onCommit(toPlainText());
        event->accept();
        return;
    default:
        break;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !acceptsInsertion(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CellEditorField::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText() && !acceptsInsertion(source->text()))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

bool CellEditorField::acceptsInsertion(const QString& inserted)
{
    if (inputConstraint == InputConstraint::unrestricted || inserted.isEmpty())
        return true;
    const QTextCursor cursor = textCursor();
    QString proposed = toPlainText();
    proposed.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), inserted);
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
