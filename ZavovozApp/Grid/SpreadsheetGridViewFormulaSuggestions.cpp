// The list of formula functions under the caret of the in-cell editor: it follows every change
// of the editor's text and caret, the editor's Up and Down move its highlight, its Tab and
// Return take the highlighted entry, and a click takes the clicked one. The editor keeps the
// focus throughout.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/CellEditorField.h"
#include "Grid/FormulaSuggestionListView.h"
#include "Grid/FormulaSuggestions.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QTextCursor>

namespace zavovoz {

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
    editor->onAcceptSuggestion
        = [view, field] { return view && field && view->m_editor == field && view->acceptSelectedFormulaSuggestion(); };
    editor->onMoveSuggestion = [view, field](int step) {
        return view && field && view->m_editor == field && view->moveFormulaSuggestionSelection(step);
    };
    // Every text change and caret move of this editor, once the grid has refitted it. The
    // expanded editor reports here too; the list belongs to the in-cell editor only.
    connect(this, &SpreadsheetGridView::editorTextOrCaretChanged, editor, [view, field](QPlainTextEdit* changed) {
        if (view && field && changed == field && view->m_editor == field && !view->m_isAcceptingFormulaSuggestion)
            view->updateFormulaSuggestions(field->text(), editorCaret(*field));
    });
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
