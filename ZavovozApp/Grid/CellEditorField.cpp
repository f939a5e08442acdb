#include "Grid/CellEditorField.h"

#include "DesignSystem/DesignTokens.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace zavovoz {

CellEditorField::CellEditorField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    document()->setDocumentMargin(5);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        updateTextLayout();
        if (onTextChange)
            onTextChange(toPlainText());
    });
}

void CellEditorField::setText(const QString& text)
{
    setPlainText(text);
    moveCursor(QTextCursor::End);
    updateTextLayout();
}

void CellEditorField::updateTextLayout()
{
    // One line stays vertically centred; more lines start at the top.
    const int lineHeight = fontMetrics().lineSpacing();
    const int lines = std::max(1, document()->lineCount());
    const int free = height() - lines * lineHeight - 10;
    const int top = lines == 1 ? std::max(0, free / 2) : 0;
    setViewportMargins(0, top, 0, 0);
}

void CellEditorField::highlightReference(const std::optional<std::pair<int, int>>& range)
{
    QList<QTextEdit::ExtraSelection> marks;
    if (range) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(range->first);
        mark.cursor.setPosition(range->first + range->second, QTextCursor::KeepAnchor);
        mark.format.setBackground(DesignTokens::gold.withOpacity(0.18).resolved());
        marks.append(mark);
    }
    setExtraSelections(marks);
}

void CellEditorField::keyPressEvent(QKeyEvent* event)
{
    const bool plainReturn = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier));
    if (plainReturn && onCommit) {
        onCommit(toPlainText());
        return;
    }
    if (event->key() == Qt::Key_Escape && onCancel) {
        onCancel();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CellEditorField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateTextLayout();
}

} // namespace zavovoz
