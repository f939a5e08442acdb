#include "AutomationEditor/AutomationTemplateTextEditor.h"

#include "DesignSystem/DesignTokens.h"

#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace zavovoz {

AutomationTemplateTextEditor::AutomationTemplateTextEditor(const QString& storageText,
    std::function<void(const QString&)> write, int trailingAccessoryInset, const QString& accessibilityLabel,
    QWidget* parent)
    : QPlainTextEdit(parent)
    , m_write(std::move(write))
    , m_trailingInset(trailingAccessoryInset)
{
    setFont(DesignTokens::inputFont.font());
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(accessibilityLabel);
    setTabChangesFocus(true);
    document()->setDocumentMargin(8);
    setPlainText(storageText);
    setViewportMargins(0, 0, m_trailingInset, 0);
    // Written only after the first text is in, so opening the editor writes nothing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_write)
            m_write(toPlainText());
    });
}

void AutomationTemplateTextEditor::apply(const AutomationTemplateInsertionRequest& request)
{
    if (request.id == m_lastApplied)
        return;
    m_lastApplied = request.id;
    QTextCursor cursor = textCursor();
    if (!m_hasPlacedSelection)
        cursor.movePosition(QTextCursor::End);
    cursor.insertText(request.storageToken);
    setTextCursor(cursor);
}

void AutomationTemplateTextEditor::mousePressEvent(QMouseEvent* event)
{
    m_hasPlacedSelection = true;
    QPlainTextEdit::mousePressEvent(event);
}

void AutomationTemplateTextEditor::keyPressEvent(QKeyEvent* event)
{
    m_hasPlacedSelection = true;
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace zavovoz
