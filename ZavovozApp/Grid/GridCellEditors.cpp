#include "Grid/GridCellEditors.h"

#include "DesignSystem/FontToken.h"
#include "Grid/CellExpansionEditorView.h"
#include "Grid/CellExpansionTextView.h"
#include "Grid/FormulaSuggestions.h"
#include "Grid/GridFormulaAssist.h"
#include "Grid/GridHeaderLayout.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridMetrics.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/Workbook.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/Logging.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

namespace zavovoz {

namespace {

const QString editorReadOnlyRefusal = QStringLiteral("This shared sheet is read only");

// The editor's text is measured in the cell font: a line wider than the cell less this
// makes the editor taller.
constexpr double editorLineAllowance = 14;
constexpr double editorTextInsets = 10;

bool hasEditorLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar::LineSeparator)
        || text.contains(QChar::ParagraphSeparator);
}

// A formula of a known function gets the parentheses it left open.
QString withClosedParentheses(QString text)
{
    if (FormulaSuggestions::isFormulaWithKnownFunction(text))
        text += QString(FormulaSuggestions::unclosedParenthesisCount(text), u')');
    return text;
}

} // namespace

GridCellEditors::GridCellEditors(SpreadsheetGridView& grid, SpreadsheetStore& store)
    : m_grid(grid)
    , m_store(store)
{
}

GridCellEditors::EditedTable GridCellEditors::activeEditedTable() const
{
    if (!m_grid.hasActiveTable())
        return EditedTable {};
    const SpreadsheetStore& store = m_store;
    return EditedTable { store.workbook().activeSheet().id(), store.activeProjectID() };
}

void GridCellEditors::setCellEditor(CellEditorField* editor, const CellAddress& address)
{
    SpreadsheetStore& store = m_store;
    m_editor = editor;
    m_editingAddress = address;
    m_editingTable = activeEditedTable();
    m_editingCellKey = store.selection().cellKey(ViewCell(address), store.workbook().activeSheet());
    if (editor)
        m_grid.formulaAssist().attach(editor);
}

void GridCellEditors::setHeaderEditor(CellEditorField* editor, qint64 column)
{
    m_headerEditor = editor;
    m_editingHeaderColumn = column;
    m_editingHeaderTable = activeEditedTable();
}

// --- commits ---

bool GridCellEditors::commitTextToEditedCell(const QString& text, const CellAddress& address, const EditedTable& table,
    const std::optional<TableCellKey>& cellKey)
{
    // The host resets after the store has made another table (or project) active; the row and
    // column would then name a cell of that table, so the text is dropped instead.
    if (!m_grid.hasActiveTable() || activeEditedTable() != table) {
        Logging::info("Grid", QStringLiteral("an edit of a table no longer shown was dropped"));
        return false;
    }
    SpreadsheetStore& store = m_store;
    CellAddress target = address;
    // A record keeps its text even when the view's order moved it to another row meanwhile.
    if (cellKey) {
        const std::optional<ViewCell> current = store.selection().cellAddress(cellKey, store.workbook().activeSheet());
        if (!current) {
            Logging::info("Grid", QStringLiteral("an edit of a record no longer in the table was dropped"));
            return false;
        }
        target = current->address();
    }
    store.editing().setCellValue(text, ViewCell(target));
    return true;
}

void GridCellEditors::commitCellEdit(FocusAfterEdit focus)
{
    if (!m_editor)
        return;
    const QString text = withClosedParentheses(m_editor->text());
    const CellAddress address = m_editingAddress.value_or(m_store.selectedCell().address());
    const EditedTable table = m_editingTable.value_or(activeEditedTable());
    const std::optional<TableCellKey> key = m_editingAddress ? m_editingCellKey : std::nullopt;
    // The editor ends first: the store's write may refresh the grid, which must not find it.
    endCellEditing(focus);
    commitTextToEditedCell(text, address, table, key);
}

void GridCellEditors::commitHeaderEdit(const std::optional<QString>& text, FocusAfterEdit focus)
{
    if (!m_headerEditor || !m_editingHeaderColumn)
        return;
    const QString name = text.value_or(m_headerEditor->text());
    const qint64 column = *m_editingHeaderColumn;
    const EditedTable table = m_editingHeaderTable.value_or(activeEditedTable());
    endHeaderEditing(focus);
    if (m_grid.hasActiveTable() && activeEditedTable() == table)
        m_store.views().renameColumn(column, name);
    else
        Logging::info("Grid", QStringLiteral("a column rename of a table no longer shown was dropped"));
    m_grid.updateContent();
}

void GridCellEditors::endCellEditing(FocusAfterEdit focus)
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
    m_grid.formulaAssist().endEditing();
    if (focus == FocusAfterEdit::grid)
        m_grid.takeKeyboardFocus();
}

void GridCellEditors::endHeaderEditing(FocusAfterEdit focus)
{
    if (m_headerEditor) {
        CellEditorField* editor = m_headerEditor;
        m_headerEditor = nullptr;
        editor->hide();
        editor->deleteLater();
    }
    m_editingHeaderColumn.reset();
    m_editingHeaderTable.reset();
    if (focus == FocusAfterEdit::grid)
        m_grid.takeKeyboardFocus();
}

void GridCellEditors::commitAndEnd()
{
    commitCellEdit(FocusAfterEdit::unchanged);
    if (m_editingHeaderColumn && m_headerEditor)
        commitHeaderEdit(std::nullopt, FocusAfterEdit::unchanged);
    else
        endHeaderEditing(FocusAfterEdit::unchanged);
}

// --- the in-cell editor ---

void GridCellEditors::openCellEditor(
    const CellAddress& cell, const std::optional<QString>& initialText, CellInput input)
{
    SpreadsheetStore& store = m_store;
    const SpreadsheetSheet layoutSheet = store.visibleGrid().visibleGridCache().grid.layoutSheet;
    const CellAddress shown = store.visibleGrid().displayPosition(cell.row, cell.column).value_or(CellAddress(1, 1));
    const QString text = initialText.value_or(store.gridData().rawValue(ViewCell(cell)));

    auto* field = new CellEditorField(m_grid.viewport());
    field->setFont(FontToken { 13, QFont::Normal }.font());
    field->inputConstraint = input == CellInput::number ? CellEditorField::InputConstraint::number
                                                        : CellEditorField::InputConstraint::unrestricted;
    field->setText(text);
    connectCellEditor(field);

    // Any earlier editor goes without writing: its edit was committed before.
    if (m_editor)
        endCellEditing(FocusAfterEdit::unchanged);
    setCellEditor(field, cell);
    m_editorDisplayPosition = shown;
    field->setGeometry(viewportRect(cellEditorFrame(shown.row, shown.column, text, layoutSheet)).toAlignedRect());
    field->updateTextLayout();
    field->show();
    m_grid.formulaAssist().refreshReferenceHighlight(text, text.size());
    field->setFocus(Qt::OtherFocusReason);
    field->updateTextLayout();
    if (initialText)
        field->placeCaretAtEnd();
    else
        field->selectAll();
    m_grid.updateContent();
}

// The field's reactions, each for as long as it is the grid's in-cell editor.
void GridCellEditors::connectCellEditor(CellEditorField* field)
{
    QPointer<SpreadsheetGridView> grid(&m_grid);
    QPointer<CellEditorField> weakField(field);
    // Each reaction first checks that this field is still the grid's in-cell editor.
    const auto current = [grid, weakField]() -> GridCellEditors* {
        if (!grid || !weakField || grid->editors().editor() != weakField)
            return nullptr;
        return &grid->editors();
    };
    field->onTextChange = [current](const QString& changed) {
        if (GridCellEditors* editors = current())
            editors->editorTextChanged(changed);
    };
    field->onRejectedInput = [this, grid] {
        if (grid) // the grid owns this part
            m_store.setStatusText(QStringLiteral("Number fields only accept numbers"));
    };
    field->onCommit = [current](const QString&) {
        // The cell the editor was opened on; the selected cell does not move.
        if (GridCellEditors* editors = current()) {
            editors->commitCellEdit(FocusAfterEdit::grid);
            editors->m_grid.updateContent();
        }
    };
    field->onCancel = [current] {
        if (GridCellEditors* editors = current()) {
            editors->endCellEditing(FocusAfterEdit::grid);
            editors->m_grid.updateContent();
        }
    };
    field->onFocusLost = [current] {
        GridCellEditors* editors = current();
        if (editors && !editors->ownsFocus())
            editors->commitCellEdit(FocusAfterEdit::unchanged);
    };
    field->onOpenExpandedEditor = [current](const QString& changed, CellEditorField::TextRange selection) {
        GridCellEditors* editors = current();
        return editors && editors->openExpandedEditorFromEditor(changed, selection);
    };
    // A caret move without a text change reaches formula assistance too.
    QObject::connect(field, &QPlainTextEdit::cursorPositionChanged, &m_grid, [grid, current, weakField] {
        if (current())
            emit grid->editorTextOrCaretChanged(weakField);
    });
}

bool GridCellEditors::ownsFocus() const
{
    const QWidget* focused = QApplication::focusWidget();
    return focused == &m_grid || focused == m_grid.viewport();
}

QRectF GridCellEditors::viewportRect(const QRectF& contentRect) const
{
    return QRectF(m_grid.viewportPoint(contentRect.topLeft()), contentRect.size());
}

QRectF GridCellEditors::cellEditorFrame(
    qint64 displayRow, qint64 displayColumn, const QString& text, const SpreadsheetSheet& layoutSheet)
{
    GridLayout& layout = m_grid.layout();
    const QRectF cell = layout.cellRect(displayRow, displayColumn, layoutSheet).adjusted(1, 1, -1, -1);
    const QFontMetricsF metrics(FontToken { 13, QFont::Normal }.font());
    bool tooWide = false;
    for (const QString& line : text.split(u'\n')) {
        if (metrics.horizontalAdvance(line) > cell.width() - editorLineAllowance) {
            tooWide = true;
            break;
        }
    }
    if (!hasEditorLineBreak(text) && !tooWide)
        return cell;
    // Wrapped as the editor wraps it: at word boundaries, and inside a word too long for a line.
    QTextDocument measured;
    measured.setDocumentMargin(0);
    measured.setDefaultFont(FontToken { 13, QFont::Normal }.font());
    QTextOption wrapping = measured.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measured.setDefaultTextOption(wrapping);
    measured.setPlainText(text);
    measured.setTextWidth(std::max(cell.width() - editorTextInsets, 1.0));
    const double textHeight = std::ceil(measured.size().height());
    const double rowHeight = layout.rowHeight;
    const double height = std::min(
        std::max({ textHeight + editorTextInsets, cell.height(), GridMetrics::expandedEditorRowSpan * rowHeight - 2 }),
        GridMetrics::maximumExpandedEditorRowSpan * rowHeight - 2);
    return QRectF(cell.topLeft(), QSizeF(cell.width(), height));
}

void GridCellEditors::editorTextChanged(const QString& text)
{
    if (!m_editor)
        return;
    const SpreadsheetSheet& layoutSheet = m_grid.renderSnapshot().visibleGrid.layoutSheet;
    const CellAddress shown = m_editorDisplayPosition.value_or(CellAddress(1, 1));
    m_editor->setGeometry(viewportRect(cellEditorFrame(shown.row, shown.column, text, layoutSheet)).toAlignedRect());
    emit m_grid.editorTextOrCaretChanged(m_editor);
    if (m_editor)
        m_grid.formulaAssist().refreshReferenceHighlight(text, m_editor->caretPosition());
}

// --- the column-name editor ---

void GridCellEditors::beginHeaderEditing(qint64 column, const GridRenderSnapshot& snapshot)
{
    SpreadsheetStore& store = m_store;
    if (!store.editGate().canEditActiveProject()) {
        store.setStatusText(editorReadOnlyRefusal);
        m_grid.updateContent();
        return;
    }
    m_grid.popovers().close();
    commitCellEdit(FocusAfterEdit::grid);
    if (m_headerEditor) {
        commitHeaderEdit(std::nullopt, FocusAfterEdit::grid);
        m_grid.updateContent();
    }
    // A column that is not on screen gets no editor.
    const std::optional<QRectF> frame = headerEditorFrame(column, snapshot);
    if (!frame)
        return;

    auto* field = new CellEditorField(m_grid.viewport());
    field->setFont(FontToken { 12, QFont::DemiBold }.font());
    field->setText(store.views().columnTitle(column));
    QPointer<SpreadsheetGridView> grid(&m_grid);
    QPointer<CellEditorField> weakField(field);
    // Each reaction first checks that this field is still the grid's column-name editor.
    const auto current = [grid, weakField]() -> GridCellEditors* {
        if (!grid || !weakField || grid->editors().headerEditor() != weakField)
            return nullptr;
        return &grid->editors();
    };
    field->onTextChange = [current](const QString&) {
        if (GridCellEditors* editors = current())
            editors->headerEditorTextChanged();
    };
    field->onCommit = [current](const QString& text) {
        if (GridCellEditors* editors = current()) {
            editors->commitHeaderEdit(text, FocusAfterEdit::grid);
            editors->m_grid.updateContent();
        }
    };
    field->onCancel = [current] {
        if (GridCellEditors* editors = current()) {
            editors->endHeaderEditing(FocusAfterEdit::grid);
            editors->m_grid.updateContent();
        }
    };
    field->onFocusLost = [current] {
        GridCellEditors* editors = current();
        if (editors && !editors->ownsFocus())
            editors->commitHeaderEdit(std::nullopt, FocusAfterEdit::unchanged);
    };

    setHeaderEditor(field, column);
    field->setGeometry(viewportRect(*frame).toAlignedRect());
    field->updateTextLayout();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->updateTextLayout();
    field->selectAll();
    m_grid.updateContent();
}

void GridCellEditors::headerEditorTextChanged()
{
    if (!m_headerEditor || !m_editingHeaderColumn)
        return;
    if (const std::optional<QRectF> frame = headerEditorFrame(*m_editingHeaderColumn, m_grid.renderSnapshot())) {
        m_headerEditor->setGeometry(viewportRect(*frame).toAlignedRect());
        m_headerEditor->updateTextLayout();
    }
}

std::optional<QRectF> GridCellEditors::headerEditorFrame(qint64 column, const GridRenderSnapshot& snapshot) const
{
    const qint64 displayColumn = snapshot.columnDisplayIndexByActual.value(column, 0);
    if (displayColumn < 1 || displayColumn > snapshot.displayColumnCount())
        return std::nullopt;
    const GridLayout& layout = m_grid.layout();
    const double left = snapshot.columnStarts.at(displayColumn - 1);
    const double width = snapshot.columnWidths.at(displayColumn - 1);
    const double top = m_grid.displayGeometry(snapshot).headerBandTop();
    // The editor covers the title as drawn, which leaves room for the column's indicators.
    const qsizetype indicators
        = GridHeaderLayout::headerIndicators(column, m_store.workbook().activeSheet().activeView()).size();
    const QRectF title = GridHeaderLayout::titleRect(indicators, QRectF(left, top, width, layout.columnHeaderHeight));
    return QRectF(
        title.left() - 5, top + 5, std::max(title.width() + 10, 36.0), std::max(layout.columnHeaderHeight - 10, 22.0));
}

void GridCellEditors::placeHeaderEditor()
{
    if (!m_headerEditor || !m_editingHeaderColumn)
        return;
    const std::optional<QRectF> frame = headerEditorFrame(*m_editingHeaderColumn, m_grid.renderSnapshot());
    if (!frame)
        return;
    m_headerEditor->setGeometry(viewportRect(*frame).toAlignedRect());
    m_headerEditor->updateTextLayout();
}

// --- the expanded editor ---

bool GridCellEditors::canUseExpandedEditor(qint64 row, qint64 column)
{
    if (!m_grid.hasActiveTable())
        return false;
    const GridCellFacts facts = GridCellFacts::fromStore(m_store.gridData());
    return GridHitRegions(m_grid.displayGeometry(m_grid.renderSnapshot()), facts).canExpandCell(row, column);
}

bool GridCellEditors::openExpandedEditorFromEditor(const QString& text, TextRange selection)
{
    if (!m_editor || !m_editingAddress)
        return false;
    const CellAddress cell = *m_editingAddress;
    if (!canUseExpandedEditor(cell.row, cell.column))
        return false;
    // The expanded editor holds the text from here on: nothing is written now.
    endCellEditing(FocusAfterEdit::unchanged);
    openExpandedEditor(cell.row, cell.column, text, selection);
    m_grid.updateContent();
    return true;
}

void GridCellEditors::openExpandedEditor(
    qint64 row, qint64 column, const std::optional<QString>& text, const std::optional<TextRange>& selection)
{
    if (!canUseExpandedEditor(row, column))
        return;
    m_grid.popovers().close();
    SpreadsheetStore& store = m_store;
    const CellAddress cell(row, column);
    m_grid.selectAndShow(cell, cell, cell);
    const QString shown = text.value_or(store.gridData().rawValue(ViewCell(row, column)));

    // The commit goes to the table and record the editor was opened on, whatever is active
    // when the popover closes.
    const EditedTable table = activeEditedTable();
    const std::optional<TableCellKey> key = store.selection().cellKey(ViewCell(cell), store.workbook().activeSheet());
    const QString opened = store.gridData().rawValue(ViewCell(row, column));
    QPointer<SpreadsheetGridView> grid(&m_grid);
    auto* editor
        = new CellExpansionEditorView(shown, selection, [grid, cell, table, key, opened](const QString& committed) {
              if (grid)
                  grid->editors().commitExpandedEditorText(committed, cell, table, key, opened);
          });
    CellExpansionTextView* textView = editor->textView();
    const auto changed = [grid, textView] {
        if (grid)
            emit grid->editorTextOrCaretChanged(textView);
    };
    QObject::connect(textView, &QPlainTextEdit::textChanged, &m_grid, changed);
    QObject::connect(textView, &QPlainTextEdit::cursorPositionChanged, &m_grid, changed);
    m_grid.popovers().present(editor, m_grid.cellAnchorRect(row, column), GridPopoverHost::GridPress::reachesGrid);
    m_grid.updateContent();
}

void GridCellEditors::commitExpandedEditorText(const QString& text, const CellAddress& address,
    const EditedTable& table, const std::optional<TableCellKey>& cellKey, const QString& openedRawText)
{
    const QString closed = withClosedParentheses(text);
    // The editor always hands its draft back, also when it was only opened to read a long
    // text: writing that back would add an undo step, stamp the record as updated and run its
    // update automations for no change, and would undo a change made meanwhile.
    if (closed != openedRawText)
        commitTextToEditedCell(closed, address, table, cellKey);
    m_grid.updateContent();
}

} // namespace zavovoz
