#pragma once
// Formula assistance in the in-cell editor: the list of functions offered for the name typed at
// the caret (it follows every change of the editor's text and caret, the editor's Up and Down
// move its highlight, Tab and Return take the highlighted entry, a click takes the clicked one),
// and the cell references picked by pressing cells while a formula wants one, with the
// reference at the caret marked in the editor and on the grid. The editor keeps the focus
// throughout. Owned by the grid view, which must outlive it; main thread only.

#include "Grid/FormulaSuggestions.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <Qt>
#include <optional>

class QWidget;

namespace zavovoz {

class CellEditorField;
class FormulaSuggestionListView;
class GridDisplayGeometry;
class SpreadsheetGridView;

class GridFormulaAssist {
public:
    explicit GridFormulaAssist(SpreadsheetGridView& grid);

    // --- the suggestion list ---
    // Follows the in-cell editor's text and caret, and answers its suggestion keys.
    void attach(CellEditorField* editor);
    // Shows, refreshes or removes the list for the editor's text and caret.
    void updateSuggestions(const QString& text, qsizetype caret);
    // Tab or Return: takes the highlighted entry; false (the key goes on) when none is offered.
    bool acceptSelectedSuggestion();
    // Down (+1) or Up (-1): moves the highlight, wrapping; false when none is offered.
    bool moveSuggestionSelection(int delta);
    // Puts the entry into the formula in place of the name being typed.
    void acceptSuggestion(const FormulaSuggestion& suggestion);
    FormulaSuggestionListView* suggestionView() const;
    int selectedSuggestionIndex() const { return m_selectedSuggestionIndex; }
    // The location of the editor's selection, as the suggestions and references count it.
    static qsizetype editorCaret(const CellEditorField& editor);

    // --- references ---
    // Where a picked reference goes in the text; none when the text is no such formula.
    static std::optional<GridTextSpan> referenceInsertionRange(const QString& text, qsizetype caret);
    // The in-cell editor is open on a formula that takes a reference at its caret.
    bool wantsReference() const;
    // A press while the formula wants a reference: the pressed cell (with Shift the range from
    // the last anchor) is written into the formula and a reference drag starts; the selection
    // stays.
    void pickReference(Qt::KeyboardModifiers modifiers, const QPointF& point, const GridDisplayGeometry& geometry);
    // The reference range from the anchor to the cell, written over the reference at the caret.
    void updateReference(const CellAddress& anchor, const CellAddress& cell);
    // Reads the reference at the caret into referenceRange() and marks it in the editor.
    void refreshReferenceHighlight(const QString& text, qsizetype caret);
    const std::optional<CellAddress>& referenceAnchor() const { return m_referenceAnchor; }
    const std::optional<CellRange>& referenceRange() const { return m_referenceRange; }

    // The in-cell editor ended: the references clear and the list goes.
    void endEditing();
    void clearReferences();

private:
    CellEditorField* editor() const;
    void removeSuggestionView();

    SpreadsheetGridView& m_grid;
    QPointer<QWidget> m_suggestionView; // a FormulaSuggestionListView
    int m_selectedSuggestionIndex = 0;
    bool m_isAcceptingSuggestion = false;
    std::optional<CellAddress> m_referenceAnchor;
    std::optional<CellRange> m_referenceRange;
};

} // namespace zavovoz
