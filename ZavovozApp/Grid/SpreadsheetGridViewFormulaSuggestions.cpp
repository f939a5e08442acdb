// The list of formula functions under the caret of the in-cell editor: it follows every change
// of the editor's text and caret, Up and Down move its highlight, Tab and Return take the
// highlighted entry, and a click takes the clicked one. The editor keeps the focus throughout.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/CellEditorField.h"
#include "Grid/FormulaSuggestionListView.h"
#include "Grid/FormulaSuggestions.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextCursor>

namespace zavovoz {

namespace {

// Hands the editor's keys to the grid before the editor sees them.
class FormulaSuggestionKeyFilter : public QObject {
public:
    FormulaSuggestionKeyFilter(SpreadsheetGridView* view, QObject* parent)
        : QObject(parent)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_view && m_view->editor() == watched)
            return m_view->handleFormulaSuggestionKeyPress(static_cast<QKeyEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<SpreadsheetGridView> m_view;
};

} // namespace

QList<FormulaSuggestion> SpreadsheetGridView::formulaSuggestions(const QString& text, qsizetype caret)
{
    return FormulaSuggestions::formulaSuggestions(text, caret);
}

qsizetype SpreadsheetGridView::editorCaret(const CellEditorField& editor)
{
    return editor.textCursor().selectionStart();
}

FormulaSuggestionListView* SpreadsheetGridView::suggestionView() const
{
    return qobject_cast<FormulaSuggestionListView*>(m_suggestionView.data());
}

void SpreadsheetGridView::attachFormulaSuggestions(CellEditorField* editor)
{
    QPointer<SpreadsheetGridView> view(this);
    QPointer<CellEditorField> field(editor);
    const auto follow = [view, field] {
        if (view && field && view->m_editor == field && !view->m_isAcceptingFormulaSuggestion)
            view->updateFormulaSuggestions(field->text(), editorCaret(*field));
    };
    connect(editor, &QPlainTextEdit::textChanged, this, follow);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, follow);
    editor->installEventFilter(new FormulaSuggestionKeyFilter(this, editor));
}

bool SpreadsheetGridView::handleFormulaSuggestionKeyPress(QKeyEvent* event)
{
    // Ctrl, Alt and Meta chords keep their own meaning; Shift-Return opens the expanded editor.
    const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Tab:
        return !chord && acceptSelectedFormulaSuggestion();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !(event->modifiers() & Qt::ShiftModifier) && acceptSelectedFormulaSuggestion();
    case Qt::Key_Down:
        return !chord && moveFormulaSuggestionSelection(1);
    case Qt::Key_Up:
        return !chord && moveFormulaSuggestionSelection(-1);
    default:
        return false;
    }
}

void SpreadsheetGridView::updateFormulaSuggestions(const QString& text, qsizetype caret)
{
    const QList<FormulaSuggestion> entries = formulaSuggestions(text, caret);
    if (entries.isEmpty() || !m_editor) {
        if (m_suggestionView) {
            QWidget* list = m_suggestionView;
            m_suggestionView = nullptr;
            list->hide();
            list->deleteLater();
        }
        m_selectedFormulaSuggestionIndex = 0;
        return;
    }
    m_selectedFormulaSuggestionIndex = std::min<int>(m_selectedFormulaSuggestionIndex, int(entries.size()) - 1);
    FormulaSuggestionListView* list = suggestionView();
    const bool created = list == nullptr;
    if (created)
        list = new FormulaSuggestionListView(viewport());
    list->setSuggestions(entries);
    list->setSelectedIndex(m_selectedFormulaSuggestionIndex);
    QPointer<SpreadsheetGridView> view(this);
    list->setOnHighlight([view](int index) {
        if (view)
            view->m_selectedFormulaSuggestionIndex = index;
    });
    list->setOnSelect([view](const FormulaSuggestion& suggestion) {
        if (view)
            view->acceptFormulaSuggestion(suggestion);
    });

    // The caret's x, over the editor's whole height, in content space.
    const QRectF editorFrame(contentPoint(m_editor->geometry().topLeft()), QSizeF(m_editor->geometry().size()));
    QRectF anchor = editorFrame;
    if (m_editor->window()) {
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(int(std::clamp<qsizetype>(caret, 0, text.size())));
        const QPoint caretTop = m_editor->viewport()->mapTo(viewport(), m_editor->cursorRect(cursor).topLeft());
        anchor = QRectF(contentPoint(caretTop).x(), editorFrame.top(), 0, editorFrame.height());
    }
    const QRectF frame
        = FormulaSuggestions::listFrame(entries.size(), anchor, visibleArea(), m_layout.columnHeaderHeight);
    list->setGeometry(viewportRect(frame).toAlignedRect());
    if (created) {
        m_suggestionView = list;
        list->show();
    }
    list->raise();
}

bool SpreadsheetGridView::moveFormulaSuggestionSelection(int delta)
{
    if (!m_editor)
        return false;
    const QList<FormulaSuggestion> entries = formulaSuggestions(m_editor->text(), editorCaret(*m_editor));
    if (entries.isEmpty())
        return false;
    m_selectedFormulaSuggestionIndex
        = FormulaSuggestions::movedIndex(m_selectedFormulaSuggestionIndex, delta, int(entries.size()));
    if (FormulaSuggestionListView* list = suggestionView())
        list->setSelectedIndex(m_selectedFormulaSuggestionIndex);
    return true;
}

bool SpreadsheetGridView::acceptSelectedFormulaSuggestion()
{
    if (!m_editor)
        return false;
    const QList<FormulaSuggestion> entries = formulaSuggestions(m_editor->text(), editorCaret(*m_editor));
    if (entries.isEmpty())
        return false;
    acceptFormulaSuggestion(entries.at(std::min<int>(m_selectedFormulaSuggestionIndex, int(entries.size()) - 1)));
    return true;
}

void SpreadsheetGridView::acceptFormulaSuggestion(const FormulaSuggestion& suggestion)
{
    if (!m_editor)
        return;
    const QString text = m_editor->text();
    const qsizetype caret = editorCaret(*m_editor);
    const std::optional<GridTextSpan> token = FormulaSuggestions::functionNameToken(text, caret);
    const std::optional<FormulaSuggestions::Acceptance> accepted = FormulaSuggestions::accept(text, caret, suggestion);
    if (!token || !accepted)
        return;
    QPointer<CellEditorField> editor(m_editor);
    {
        // Only the typed name is replaced, as one step the editor can undo; the list follows
        // the result, not the steps.
        const QScopedValueRollback guard(m_isAcceptingFormulaSuggestion, true);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(int(token->location));
        cursor.setPosition(int(token->end()), QTextCursor::KeepAnchor);
        cursor.insertText(suggestion.insertText);
        if (editor)
            editor->setCaretPosition(accepted->caret);
    }
    m_selectedFormulaSuggestionIndex = 0;
    if (!editor || m_editor != editor)
        return;
    editor->updateTextLayout();
    updateFormulaSuggestions(accepted->text, accepted->caret);
    refreshReferenceHighlight(accepted->text, accepted->caret);
    editor->setFocus(Qt::OtherFocusReason);
}

} // namespace zavovoz
