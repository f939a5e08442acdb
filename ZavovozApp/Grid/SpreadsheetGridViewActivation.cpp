// Activating a cell: the editor, picker or action its field calls for, and the checkbox toggle.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/CellActivation.h"
#include "Grid/GridCellText.h"
#include "Model/Workbook.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"

#include <QPointer>

namespace zavovoz {

namespace {

const QString readOnlyRefusal = QStringLiteral("This shared sheet is read only");

} // namespace

// --- activating the selected cell ---

void SpreadsheetGridView::beginEditingSelectedCell(const std::optional<QString>& initialText)
{
    const CellAddress cell = m_store.selectedCell().address();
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
    m_editors.commitCellEdit(FocusAfterEdit::grid);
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
        updateContent();
        return;
    case CellActivationKind::ignore:
        return;
    case CellActivationKind::refuseReadOnly:
    case CellActivationKind::refuseLookup:
    case CellActivationKind::refuseAutomatic:
    case CellActivationKind::refuseNumber:
        m_store.setStatusText(*CellActivation::refusalText(kind));
        updateContent();
        return;
    case CellActivationKind::textEditor:
        break;
    }
    m_editors.openCellEditor(cell, initialText,
        isDataCell && type == SheetColumnType::number ? GridCellEditors::CellInput::number
                                                      : GridCellEditors::CellInput::anyText);
}

// --- the checkbox ---

void SpreadsheetGridView::toggleBooleanCell(qint64 row, qint64 column)
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    if (!m_store.editGate().canEditActiveProject() || row < table.firstRecordRow()
        || table.columnType(column) != SheetColumnType::boolean)
        return;
    const StoreGridData& shown = m_store.gridData();
    const ViewCell cell(row, column);
    std::optional<bool> current = GridCellText::booleanValue(shown.displayValue(cell));
    if (!current)
        current = GridCellText::booleanValue(shown.rawValue(cell));
    // An unreadable value counts as unchecked.
    const QString next = current.value_or(false) ? QStringLiteral("false") : QStringLiteral("true");
    m_store.editing().setCellValue(next, cell, UndoRecording::record);
}

// --- pickers ---

void SpreadsheetGridView::openLinkedRecordPicker(qint64 row, qint64 column)
{
    presentCellPicker(GridFieldPopovers::CellPicker::linkedRecord, row, column, PickerEnd::closesPopover);
}

void SpreadsheetGridView::openFilePicker(qint64 row, qint64 column)
{
    if (!hasActiveTable() || !m_store.editing().isFileCell(ViewCell(row, column)))
        return;
    // The picker's cell alone is selected, and the formula bar shows its text.
    const CellAddress cell(row, column);
    selectAndShow(cell, cell, cell);
    // The picker stays open while files come and go; the grid redraws after each change.
    presentCellPicker(GridFieldPopovers::CellPicker::file, row, column, PickerEnd::keepsPopover);
}

void SpreadsheetGridView::openSelectOptionPicker(qint64 row, qint64 column)
{
    presentCellPicker(GridFieldPopovers::CellPicker::selectOption, row, column, PickerEnd::closesPopover);
}

void SpreadsheetGridView::openDatePicker(qint64 row, qint64 column)
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    if (!m_store.editGate().canEditActiveProject() || row < table.firstRecordRow()
        || table.columnType(column) != SheetColumnType::date)
        return;
    presentCellPicker(GridFieldPopovers::CellPicker::date, row, column, PickerEnd::closesPopover);
}

void SpreadsheetGridView::presentCellPicker(
    GridFieldPopovers::CellPicker kind, qint64 row, qint64 column, PickerEnd end)
{
    if (!m_fieldPopovers || !hasActiveTable())
        return;
    const std::optional<TableCell> cell = m_store.selection().tableCell(ViewCell(row, column));
    if (!cell) {
        // The rows of a project still opening name no records yet.
        m_store.setStatusText(QStringLiteral("Wait until the project has opened"));
        return;
    }
    m_popovers.close();
    const QRectF anchor = cellAnchorRect(row, column);
    QPointer<SpreadsheetGridView> view(this);
    QWidget* content = m_fieldPopovers->cellPicker(kind, m_store, *cell, [view, end] {
        if (!view)
            return;
        if (end == PickerEnd::closesPopover)
            view->closePopoverAndRefresh();
        else
            view->refreshFromStore();
    });
    if (content)
        m_popovers.present(content, anchor, GridPopoverHost::GridPress::closesPopover);
}

void SpreadsheetGridView::closePopoverAndRefresh()
{
    m_popovers.close();
    refreshFromStore();
    // The closed popover held the focus.
    takeKeyboardFocus();
}

} // namespace zavovoz
