// The grid's pending edits, their commit, the reset of its transient state and the loading
// spinner of running button automations.
#include "Grid/CellEditorField.h"
#include "Grid/GridStoreReads.h"
#include "Grid/SpreadsheetGridView.h"

#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreViews.h"
#include "Support/Logging.h"

#include <QTimer>

#include <cmath>

namespace zavovoz {

namespace {

// The spinner of running button automations turns a step this often (milliseconds).
constexpr int loadingSpinnerIntervalMs = 55;

bool isQuote(QChar c) { return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D); }

} // namespace

bool SpreadsheetGridView::isFormulaWithKnownFunction(const QString& text)
{
    const QString upper = text.toUpper();
    if (!upper.startsWith(u'='))
        return false;
    for (const QString& name : rangeFormulaFunctions()) {
        if (upper.contains(name + u'('))
            return true;
    }
    for (const FormulaFunction& function : generalFormulaFunctions()) {
        if (upper.contains(function.name + u'('))
            return true;
    }
    // An AI prompt is a known function too, with or without its dot.
    return upper.contains(QStringLiteral("AI.PROMPT(")) || upper.contains(QStringLiteral("AIPROMPT("));
}

int SpreadsheetGridView::unclosedParenthesisCount(const QString& text)
{
    int open = 0;
    bool quoted = false;
    bool escaped = false;
    for (QChar c : text) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == u'\\') {
            escaped = true;
            continue;
        }
        if (isQuote(c)) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'(')
            ++open;
        else if (c == u')' && open > 0)
            --open;
    }
    return open;
}

// --- editors ---

SpreadsheetGridView::EditedTable SpreadsheetGridView::activeEditedTable() const
{
    if (!hasActiveTable())
        return EditedTable {};
    return EditedTable { m_store.workbook().activeSheet().id(), m_store.activeProjectID() };
}

void SpreadsheetGridView::setCellEditor(CellEditorField* editor, const CellAddress& address)
{
    m_editor = editor;
    m_editingAddress = address;
    m_editingTable = activeEditedTable();
    m_editingCellKey = m_store.selection().cellKey(address, m_store.workbook().activeSheet());
    if (editor)
        attachFormulaSuggestions(editor);
}

void SpreadsheetGridView::setHeaderEditor(CellEditorField* editor, qint64 column)
{
    m_headerEditor = editor;
    m_editingHeaderColumn = column;
    m_editingHeaderTable = activeEditedTable();
}

bool SpreadsheetGridView::commitTextToEditedCell(const QString& text, const CellAddress& address,
    const EditedTable& table, const std::optional<TableCellKey>& cellKey)
{
    // The host resets after the store has made another table (or project) active; the row and
    // column would then name a cell of that table, so the text is dropped instead.
    if (!hasActiveTable() || activeEditedTable() != table) {
        Logging::info("Grid", QStringLiteral("an edit of a table no longer shown was dropped"));
        return false;
    }
    CellAddress target = address;
    // A record keeps its text even when the view's order moved it to another row meanwhile.
    if (cellKey) {
        const std::optional<CellAddress> current
            = m_store.selection().cellAddress(cellKey, m_store.workbook().activeSheet());
        if (!current) {
            Logging::info("Grid", QStringLiteral("an edit of a record no longer in the table was dropped"));
            return false;
        }
        target = *current;
    }
    m_store.editing().setCellValue(text, target.row, target.column);
    return true;
}

void SpreadsheetGridView::commitCellEdit(bool restoreFocus)
{
    if (!m_editor)
        return;
    QString text = m_editor->text();
    if (isFormulaWithKnownFunction(text))
        text += QString(unclosedParenthesisCount(text), u')');
    const CellAddress address = m_editingAddress.value_or(m_store.selectedCell());
    const EditedTable table = m_editingTable.value_or(activeEditedTable());
    const std::optional<TableCellKey> key = m_editingAddress ? m_editingCellKey : std::nullopt;
    // The editor ends first: the store's write may refresh the grid, which must not find it.
    endCellEditing(restoreFocus);
    commitTextToEditedCell(text, address, table, key);
}

void SpreadsheetGridView::commitHeaderEdit(const std::optional<QString>& text, bool restoreFocus)
{
    if (!m_headerEditor || !m_editingHeaderColumn)
        return;
    const QString name = text.value_or(m_headerEditor->text());
    const qint64 column = *m_editingHeaderColumn;
    const EditedTable table = m_editingHeaderTable.value_or(activeEditedTable());
    endHeaderEditing(restoreFocus);
    if (hasActiveTable() && activeEditedTable() == table)
        m_store.views().renameColumn(column, name);
    else
        Logging::info("Grid", QStringLiteral("a column rename of a table no longer shown was dropped"));
    markForDisplay();
}

void SpreadsheetGridView::endCellEditing(bool restoreFocus)
{
    if (m_editor) {
        CellEditorField* editor = m_editor;
        m_editor = nullptr;
        editor->hide();
        editor->deleteLater();
    }
    m_editingAddress.reset();
    m_editingTable.reset();
    m_editingCellKey.reset();
    m_formulaReferenceAnchor.reset();
    m_formulaReferenceRange.reset();
    if (m_suggestionView) {
        QWidget* list = m_suggestionView;
        m_suggestionView = nullptr;
        list->hide();
        list->deleteLater();
    }
    if (restoreFocus)
        makeFirstResponder();
}

void SpreadsheetGridView::endHeaderEditing(bool restoreFocus)
{
    if (m_headerEditor) {
        CellEditorField* editor = m_headerEditor;
        m_headerEditor = nullptr;
        editor->hide();
        editor->deleteLater();
    }
    m_editingHeaderColumn.reset();
    m_editingHeaderTable.reset();
    if (restoreFocus)
        makeFirstResponder();
}

// --- reset ---

void SpreadsheetGridView::resetTransientState()
{
    m_popovers.close();
    commitCellEdit(false);
    if (m_editingHeaderColumn && m_headerEditor)
        commitHeaderEdit(std::nullopt, false);
    else
        endHeaderEditing(false);
    m_dragState.reset();
    m_formulaReferenceAnchor.reset();
    m_formulaReferenceRange.reset();
    m_copiedSelection.reset();
    m_hoveredButtonCell.reset();
    m_hoveredBooleanCell.reset();
    m_isAddColumnHovered = false;
    stopTimer(m_columnDropAnimationTimer);
    stopTimer(m_columnDragActivationTimer);
    stopTimer(m_loadingSpinnerTask);
}

void SpreadsheetGridView::willMoveOutOfWindow() { resetTransientState(); }

void SpreadsheetGridView::appearanceDidChange()
{
    commitCellEdit(true);
    commitHeaderEdit(std::nullopt, true);
    markForDisplay();
}

// --- loading spinner ---

bool SpreadsheetGridView::isLoadingSpinnerRunning() const { return m_loadingSpinnerTask != nullptr; }

void SpreadsheetGridView::updateLoadingSpinner(bool isActive)
{
    if (!isActive) {
        stopTimer(m_loadingSpinnerTask);
        m_loadingSpinnerPhase = 0;
        return;
    }
    if (m_loadingSpinnerTask)
        return;
    auto* timer = new QTimer(this);
    timer->setInterval(loadingSpinnerIntervalMs);
    QPointer<SpreadsheetGridView> view(this);
    connect(timer, &QTimer::timeout, this, [view] {
        if (view)
            view->advanceLoadingSpinner();
    });
    m_loadingSpinnerTask = timer;
    timer->start();
}

void SpreadsheetGridView::advanceLoadingSpinner()
{
    if (GridStoreReads::automationButtonRunStates(m_store).isEmpty()) {
        stopTimer(m_loadingSpinnerTask);
        m_loadingSpinnerPhase = 0;
        return;
    }
    m_loadingSpinnerPhase = std::fmod(m_loadingSpinnerPhase + 22, 360.0);
    markForDisplay();
}

} // namespace zavovoz
