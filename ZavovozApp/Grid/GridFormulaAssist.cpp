#include "Grid/GridFormulaAssist.h"

#include "Grid/CellEditorField.h"
#include "Grid/FormulaSuggestionListView.h"
#include "Grid/GridFormulaReferences.h"
#include "Grid/SpreadsheetGridView.h"

#include <QScopedValueRollback>
#include <QTextCursor>

#include <algorithm>

namespace zavovoz {

namespace {

CellAddress topLeft(const CellRange& range)
{
    return CellAddress(std::min(range.start.row, range.end.row), std::min(range.start.column, range.end.column));
}

} // namespace

GridFormulaAssist::GridFormulaAssist(SpreadsheetGridView& grid)
    : m_grid(grid)
{
}

CellEditorField* GridFormulaAssist::editor() const { return m_grid.editors().editor(); }

// --- the suggestion list ---

qsizetype GridFormulaAssist::editorCaret(const CellEditorField& editor) { return editor.textCursor().selectionStart(); }

FormulaSuggestionListView* GridFormulaAssist::suggestionView() const
{
    return qobject_cast<FormulaSuggestionListView*>(m_suggestionView.data());
}

void GridFormulaAssist::attach(CellEditorField* editor)
{
    QPointer<SpreadsheetGridView> grid(&m_grid);
    QPointer<CellEditorField> field(editor);
    editor->onAcceptSuggestion = [grid, field] {
        return grid && field && grid->editors().editor() == field && grid->formulaAssist().acceptSelectedSuggestion();
    };
    editor->onMoveSuggestion = [grid, field](int step) {
        return grid && field && grid->editors().editor() == field
            && grid->formulaAssist().moveSuggestionSelection(step);
    };
    // Every text change and caret move of this editor, once the grid has refitted it. The
    // expanded editor reports here too; the list belongs to the in-cell editor only.
    QObject::connect(
        &m_grid, &SpreadsheetGridView::editorTextOrCaretChanged, editor, [grid, field](QPlainTextEdit* changed) {
            if (!grid || !field || changed != field || grid->editors().editor() != field)
                return;
            GridFormulaAssist& assist = grid->formulaAssist();
            if (!assist.m_isAcceptingSuggestion)
                assist.updateSuggestions(field->text(), editorCaret(*field));
        });
}

void GridFormulaAssist::removeSuggestionView()
{
    if (m_suggestionView) {
        QWidget* list = m_suggestionView;
        m_suggestionView = nullptr;
        list->hide();
        list->deleteLater();
    }
}

void GridFormulaAssist::updateSuggestions(const QString& text, qsizetype caret)
{
    CellEditorField* field = editor();
    const QList<FormulaSuggestion> entries = FormulaSuggestions::formulaSuggestions(text, caret);
    if (entries.isEmpty() || !field) {
        removeSuggestionView();
        m_selectedSuggestionIndex = 0;
        return;
    }
    m_selectedSuggestionIndex = std::min<int>(m_selectedSuggestionIndex, int(entries.size()) - 1);
    FormulaSuggestionListView* list = suggestionView();
    const bool created = list == nullptr;
    if (created)
        list = new FormulaSuggestionListView(m_grid.viewport());
    list->setSuggestions(entries);
    list->setSelectedIndex(m_selectedSuggestionIndex);
    QPointer<SpreadsheetGridView> grid(&m_grid);
    list->setOnHighlight([grid](int index) {
        if (grid)
            grid->formulaAssist().m_selectedSuggestionIndex = index;
    });
    list->setOnSelect([grid](const FormulaSuggestion& suggestion) {
        if (grid)
            grid->formulaAssist().acceptSuggestion(suggestion);
    });

    // The caret's x, over the editor's whole height, in content space.
    const QRectF editorFrame(m_grid.contentPoint(field->geometry().topLeft()), QSizeF(field->geometry().size()));
    QRectF anchor = editorFrame;
    if (field->window()) {
        QTextCursor cursor(field->document());
        cursor.setPosition(int(std::clamp<qsizetype>(caret, 0, text.size())));
        const QPoint caretTop = field->viewport()->mapTo(m_grid.viewport(), field->cursorRect(cursor).topLeft());
        anchor = QRectF(m_grid.contentPoint(caretTop).x(), editorFrame.top(), 0, editorFrame.height());
    }
    const QRectF frame = FormulaSuggestions::listFrame(
        entries.size(), anchor, m_grid.visibleArea(), m_grid.layout().columnHeaderHeight);
    list->setGeometry(QRectF(m_grid.viewportPoint(frame.topLeft()), frame.size()).toAlignedRect());
    if (created) {
        m_suggestionView = list;
        list->show();
    }
    list->raise();
}

bool GridFormulaAssist::moveSuggestionSelection(int delta)
{
    CellEditorField* field = editor();
    if (!field)
        return false;
    const QList<FormulaSuggestion> entries = FormulaSuggestions::formulaSuggestions(field->text(), editorCaret(*field));
    if (entries.isEmpty())
        return false;
    m_selectedSuggestionIndex = FormulaSuggestions::movedIndex(m_selectedSuggestionIndex, delta, int(entries.size()));
    if (FormulaSuggestionListView* list = suggestionView())
        list->setSelectedIndex(m_selectedSuggestionIndex);
    return true;
}

bool GridFormulaAssist::acceptSelectedSuggestion()
{
    CellEditorField* field = editor();
    if (!field)
        return false;
    const QList<FormulaSuggestion> entries = FormulaSuggestions::formulaSuggestions(field->text(), editorCaret(*field));
    if (entries.isEmpty())
        return false;
    acceptSuggestion(entries.at(std::min<int>(m_selectedSuggestionIndex, int(entries.size()) - 1)));
    return true;
}

void GridFormulaAssist::acceptSuggestion(const FormulaSuggestion& suggestion)
{
    CellEditorField* field = editor();
    if (!field)
        return;
    const QString text = field->text();
    const qsizetype caret = editorCaret(*field);
    const std::optional<GridTextSpan> token = FormulaSuggestions::functionNameToken(text, caret);
    const std::optional<FormulaSuggestions::Acceptance> accepted = FormulaSuggestions::accept(text, caret, suggestion);
    if (!token || !accepted)
        return;
    QPointer<CellEditorField> edited(field);
    {
        // Only the typed name is replaced, as one step the editor can undo; the list follows
        // the result, not the steps.
        const QScopedValueRollback guard(m_isAcceptingSuggestion, true);
        QTextCursor cursor = edited->textCursor();
        cursor.setPosition(int(token->location));
        cursor.setPosition(int(token->end()), QTextCursor::KeepAnchor);
        cursor.insertText(suggestion.insertText);
        if (edited)
            edited->setCaretPosition(accepted->caret);
    }
    m_selectedSuggestionIndex = 0;
    if (!edited || editor() != edited)
        return;
    edited->updateTextLayout();
    updateSuggestions(accepted->text, accepted->caret);
    refreshReferenceHighlight(accepted->text, accepted->caret);
    edited->setFocus(Qt::OtherFocusReason);
}

// --- references ---

std::optional<GridTextSpan> GridFormulaAssist::referenceInsertionRange(const QString& text, qsizetype caret)
{
    return GridFormulaReferences::referenceSpan(text, caret, FormulaSuggestions::functionNames());
}

bool GridFormulaAssist::wantsReference() const
{
    const CellEditorField* field = editor();
    return field && referenceInsertionRange(field->text(), field->caretPosition());
}

void GridFormulaAssist::pickReference(
    Qt::KeyboardModifiers modifiers, const QPointF& point, const GridDisplayGeometry& geometry)
{
    // Only a press on a cell picks; anything else while a reference is wanted does nothing.
    const GridLayout& layout = m_grid.layout();
    if (point.x() < layout.rowNumberWidth || point.y() < layout.columnHeaderHeight
        || geometry.isInColumnHeaderBand(point))
        return;
    const CellAddress cell = GridPointerDrag::cellUnder(point, geometry);
    CellAddress anchor = cell;
    if (modifiers & Qt::ShiftModifier) {
        if (m_referenceAnchor)
            anchor = *m_referenceAnchor;
        else if (m_referenceRange)
            anchor = topLeft(*m_referenceRange);
    }
    m_referenceAnchor = anchor;
    updateReference(anchor, cell);
    m_grid.pointerDrag().setState(GridDragState { GridDragState::SelectingFormula { anchor } });
    if (CellEditorField* field = editor())
        field->setFocus(Qt::OtherFocusReason);
    m_grid.updateContent();
}

void GridFormulaAssist::updateReference(const CellAddress& anchor, const CellAddress& cell)
{
    m_referenceRange = CellRange::asWritten(anchor, cell);
    if (!m_referenceAnchor)
        m_referenceAnchor = topLeft(*m_referenceRange);
    CellEditorField* field = editor();
    if (!field)
        return;
    const QString text = field->text();
    const std::optional<GridTextSpan> span = referenceInsertionRange(text, field->caretPosition());
    if (!span)
        return;
    const QString reference = GridFormulaReferences::referenceText(anchor, cell);
    QString replaced = text;
    replaced.replace(span->location, span->length, reference);
    field->setText(replaced);
    const qsizetype caret = span->location + reference.size();
    field->setCaretPosition(caret);
    refreshReferenceHighlight(replaced, caret);
    field->setFocus(Qt::OtherFocusReason);
    m_grid.updateContent();
}

void GridFormulaAssist::refreshReferenceHighlight(const QString& text, qsizetype caret)
{
    CellEditorField* field = editor();
    const std::optional<GridTextSpan> span = referenceInsertionRange(text, caret);
    if (!span) {
        clearReferences();
        if (field)
            field->highlightReference(std::nullopt);
        m_grid.updateContent();
        return;
    }
    const std::optional<CellRange> range = CellRange::fromA1Range(QStringView(text).mid(span->location, span->length));
    if (!range) {
        if (field)
            field->highlightReference(std::nullopt);
        m_grid.updateContent();
        return;
    }
    m_referenceRange = *range;
    m_referenceAnchor = topLeft(*range);
    if (field) {
        const std::optional<GridTextSpan> marked
            = GridFormulaReferences::highlightSpan(text, caret, FormulaSuggestions::functionNames());
        field->highlightReference(marked ? std::optional(std::pair(marked->location, marked->length)) : std::nullopt);
    }
    m_grid.updateContent();
}

void GridFormulaAssist::endEditing()
{
    clearReferences();
    removeSuggestionView();
}

void GridFormulaAssist::clearReferences()
{
    m_referenceAnchor.reset();
    m_referenceRange.reset();
}

} // namespace zavovoz
