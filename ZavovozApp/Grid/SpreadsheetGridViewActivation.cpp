// Activating a cell: the editor, picker or action its field calls for, the in-cell editor and
// the column-name editor the grid lays over the table, and the checkbox toggle.
#include "Grid/SpreadsheetGridView.h"

#include "DesignSystem/FontToken.h"
#include "Grid/CellActivation.h"
#include "Grid/CellEditorField.h"
#include "Grid/GridCellText.h"
#include "Model/Workbook.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

namespace zavovoz {

namespace {

const QString readOnlyRefusal = QStringLiteral("This shared sheet is read only");

// The editor's text is measured in the cell font: a line wider than the cell less this
// makes the editor taller.
constexpr double editorLineAllowance = 14;
constexpr double editorTextInsets = 10;

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar::LineSeparator)
        || text.contains(QChar::ParagraphSeparator);
}

} // namespace

// --- activating the selected cell ---

void SpreadsheetGridView::beginEditingSelectedCell(const std::optional<QString>& initialText)
{
    const CellAddress cell = m_store.selectedCell();
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const bool isDataCell = cell.row >= table.firstRecordRow();
    const SheetColumnType type = table.columnType(cell.column);
    const CellActivationKind kind
        = CellActivation::decide(m_store.editGate().canEditActiveProject(), isDataCell, type, initialText);
    if (kind == CellActivationKind::refuseReadOnly) {
        m_store.setStatusText(readOnlyRefusal);
        return;
    }
    // The commit may replace the workbook: nothing read from the table above is used after it.
    commitCellEdit(true);
    switch (kind) {
    case CellActivationKind::linkedRecordPicker:
        openLinkedRecordPicker(cell.row, cell.column);
        return;
    case CellActivationKind::filePicker:
        openFilePicker(cell.row, cell.column);
        return;
    case CellActivationKind::selectOptionPicker:
        openSelectOptionPicker(cell.row, cell.column);
        return;
    case CellActivationKind::datePicker:
        openDatePicker(cell.row, cell.column);
        return;
    case CellActivationKind::pressButton:
        pressButton(cell.row, cell.column);
        return;
    case CellActivationKind::toggleCheckbox:
        toggleBooleanCell(cell.row, cell.column);
        markForDisplay();
        return;
    case CellActivationKind::ignore:
        return;
    case CellActivationKind::refuseReadOnly:
    case CellActivationKind::refuseLookup:
    case CellActivationKind::refuseAutomatic:
    case CellActivationKind::refuseNumber:
        m_store.setStatusText(*CellActivation::refusalText(kind));
        markForDisplay();
        return;
    case CellActivationKind::textEditor:
        break;
    }
    openCellEditor(cell, initialText, isDataCell && type == SheetColumnType::number);
}

void SpreadsheetGridView::openCellEditor(
    const CellAddress& cell, const std::optional<QString>& initialText, bool number)
{
    const SpreadsheetSheet layoutSheet = m_store.visibleGrid().visibleGridCache().grid.layoutSheet;
    const CellAddress shown = m_store.visibleGrid().displayPosition(cell.row, cell.column).value_or(CellAddress(1, 1));
    const QString text = initialText.value_or(m_store.editing().rawValue(cell.row, cell.column));

    auto* field = new CellEditorField(viewport());
    field->setFont(FontToken { 13, QFont::Normal }.font());
    field->inputConstraint
        = number ? CellEditorField::InputConstraint::number : CellEditorField::InputConstraint::unrestricted;
    field->setText(text);
    QPointer<SpreadsheetGridView> view(this);
    QPointer<CellEditorField> weakField(field);
    field->onTextChange = [view, weakField](const QString& changed) {
        if (view && weakField && view->m_editor == weakField)
            view->editorTextDidChange(changed);
    };
    field->onRejectedInput = [view] {
        if (view)
            view->rejectEditorInput();
    };
    field->onCommit = [view, weakField](const QString&) {
        if (view && weakField && view->m_editor == weakField)
            view->commitEditorText();
    };
    field->onCancel = [view, weakField] {
        if (view && weakField && view->m_editor == weakField)
            view->cancelEditing();
    };
    field->onFocusLost = [view, weakField] {
        if (view && weakField && view->m_editor == weakField && !view->ownsFocus())
            view->commitCellEdit(false);
    };
    field->onOpenExpandedEditor = [view, weakField](const QString& changed, CellEditorField::TextRange selection) {
        return view && weakField && view->m_editor == weakField
            && view->openExpandedEditorFromEditor(changed, selection);
    };
    // A caret move without a text change reaches formula assistance too.
    connect(field, &QPlainTextEdit::cursorPositionChanged, this, [view, weakField] {
        if (view && weakField && view->m_editor == weakField)
            emit view->editorTextOrCaretChanged(weakField);
    });

    // Any earlier editor goes without writing: its edit was committed above.
    if (m_editor)
        endCellEditing(false);
    setCellEditor(field, cell);
    m_editorDisplayPosition = shown;
    field->setGeometry(viewportRect(cellEditorFrame(shown.row, shown.column, text, layoutSheet)).toAlignedRect());
    field->updateTextLayout();
    field->show();
    refreshReferenceHighlight(text, text.size());
    field->setFocus(Qt::OtherFocusReason);
    field->updateTextLayout();
    if (initialText)
        field->placeCaretAtEnd();
    else
        field->selectAll();
    markForDisplay();
}

bool SpreadsheetGridView::ownsFocus() const
{
    const QWidget* focused = QApplication::focusWidget();
    return focused == this || focused == viewport();
}

QRectF SpreadsheetGridView::viewportRect(const QRectF& contentRect) const
{
    return QRectF(viewportPoint(contentRect.topLeft()), contentRect.size());
}

QRectF SpreadsheetGridView::cellEditorFrame(
    qint64 displayRow, qint64 displayColumn, const QString& text, const SpreadsheetSheet& layoutSheet)
{
    const QRectF cell = m_layout.cellRect(displayRow, displayColumn, layoutSheet).adjusted(1, 1, -1, -1);
    const QFontMetricsF metrics(FontToken { 13, QFont::Normal }.font());
    bool tooWide = false;
    for (const QString& line : text.split(u'\n')) {
        if (metrics.horizontalAdvance(line) > cell.width() - editorLineAllowance) {
            tooWide = true;
            break;
        }
    }
    if (!hasLineBreak(text) && !tooWide)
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
    const double rowHeight = m_layout.rowHeight;
    const double height
        = std::min(std::max({ textHeight + editorTextInsets, cell.height(), expandedEditorRowSpan * rowHeight - 2 }),
            maximumExpandedEditorRowSpan * rowHeight - 2);
    return QRectF(cell.topLeft(), QSizeF(cell.width(), height));
}

void SpreadsheetGridView::editorTextDidChange(const QString& text)
{
    if (!m_editor)
        return;
    const SpreadsheetSheet& layoutSheet = renderSnapshot().visibleGrid.layoutSheet;
    const CellAddress shown = m_editorDisplayPosition.value_or(CellAddress(1, 1));
    m_editor->setGeometry(viewportRect(cellEditorFrame(shown.row, shown.column, text, layoutSheet)).toAlignedRect());
    emit editorTextOrCaretChanged(m_editor);
    if (m_editor)
        refreshReferenceHighlight(text, m_editor->caretPosition());
}

void SpreadsheetGridView::commitEditorText()
{
    // The cell the editor was opened on; the selected cell does not move.
    commitCellEdit(true);
    markForDisplay();
}

void SpreadsheetGridView::cancelEditing()
{
    endCellEditing(true);
    markForDisplay();
}

void SpreadsheetGridView::rejectEditorInput()
{
    m_store.setStatusText(QStringLiteral("Number fields only accept numbers"));
}

// --- the column-name editor ---

void SpreadsheetGridView::beginHeaderEditing(qint64 column, const GridRenderSnapshot& snapshot)
{
    if (!m_store.editGate().canEditActiveProject()) {
        m_store.setStatusText(readOnlyRefusal);
        markForDisplay();
        return;
    }
    closePopover();
    commitCellEdit(true);
    if (m_headerEditor) {
        commitHeaderEdit(std::nullopt, true);
        markForDisplay();
    }
    // A column that is not on screen gets no editor.
    const std::optional<QRectF> frame = headerEditorFrame(column, snapshot);
    if (!frame)
        return;

    auto* field = new CellEditorField(viewport());
    field->setFont(FontToken { 12, QFont::DemiBold }.font());
    field->setText(m_store.views().columnTitle(column));
    QPointer<SpreadsheetGridView> view(this);
    QPointer<CellEditorField> weakField(field);
    field->onTextChange = [view, weakField](const QString&) {
        if (view && weakField && view->m_headerEditor == weakField)
            view->headerEditorTextDidChange();
    };
    field->onCommit = [view, weakField](const QString& text) {
        if (view && weakField && view->m_headerEditor == weakField)
            view->commitHeaderEditorText(text);
    };
    field->onCancel = [view, weakField] {
        if (view && weakField && view->m_headerEditor == weakField)
            view->cancelHeaderEditing();
    };
    field->onFocusLost = [view, weakField] {
        if (view && weakField && view->m_headerEditor == weakField && !view->ownsFocus())
            view->commitHeaderEdit(std::nullopt, false);
    };

    setHeaderEditor(field, column);
    field->setGeometry(viewportRect(*frame).toAlignedRect());
    field->updateTextLayout();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->updateTextLayout();
    field->selectAll();
    markForDisplay();
}

void SpreadsheetGridView::headerEditorTextDidChange()
{
    if (!m_headerEditor || !m_editingHeaderColumn)
        return;
    if (const std::optional<QRectF> frame = headerEditorFrame(*m_editingHeaderColumn, renderSnapshot())) {
        m_headerEditor->setGeometry(viewportRect(*frame).toAlignedRect());
        m_headerEditor->updateTextLayout();
    }
}

void SpreadsheetGridView::commitHeaderEditorText(const QString& text)
{
    commitHeaderEdit(text, true);
    markForDisplay();
}

void SpreadsheetGridView::cancelHeaderEditing()
{
    endHeaderEditing(true);
    markForDisplay();
}

// --- the checkbox ---

void SpreadsheetGridView::toggleBooleanCell(qint64 row, qint64 column)
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    if (!m_store.editGate().canEditActiveProject() || row < table.firstRecordRow()
        || table.columnType(column) != SheetColumnType::boolean)
        return;
    const CellEditing& editing = m_store.editing();
    std::optional<bool> current = GridCellText::booleanValue(editing.displayValue(row, column));
    if (!current)
        current = GridCellText::booleanValue(editing.rawValue(row, column));
    // An unreadable value counts as unchecked.
    const QString next = current.value_or(false) ? QStringLiteral("false") : QStringLiteral("true");
    m_store.editing().setCellValue(next, row, column, UndoRecording::record);
}

// --- pickers that have no view yet ---
// Each is where its popover opens; until the view exists the request ends here, leaving the
// selection and any running edit as they are.

void SpreadsheetGridView::openLinkedRecordPicker(qint64, qint64) { }

void SpreadsheetGridView::openFilePicker(qint64, qint64) { }

void SpreadsheetGridView::openSelectOptionPicker(qint64, qint64) { }

void SpreadsheetGridView::openDatePicker(qint64, qint64) { }

} // namespace zavovoz
