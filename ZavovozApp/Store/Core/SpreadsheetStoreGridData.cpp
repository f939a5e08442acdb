// The grid's reads of the active table, each answered by the area that owns it.
#include "Store/Core/SpreadsheetStore.h"

#include "Model/FileAttachment.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStoreParts.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CellRunStates.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreRecords.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

// Hands each of the grid's questions to an area in m_parts or to the active sheet, keeping no
// state of its own. Cell positions go to the editing area wrapped as ViewCell, while plain row and
// column numbers go to the other areas as they are. Whether a cell holds linked records is decided
// here, from the workbook. The areas that need the table are given the active sheet on each call,
// so an answer follows a switch of table at once.
const SpreadsheetSheet& SpreadsheetStore::gridTable() const { return m_workbook.activeSheet(); }

const VisibleGridCache& SpreadsheetStore::shownGrid() { return m_parts->visibleGrid->visibleGridCache(); }

QString SpreadsheetStore::gridColumnTitle(qint64 column) const { return m_parts->views->columnTitle(column); }

QString SpreadsheetStore::cellDisplayText(qint64 row, qint64 column) const
{
    return m_parts->editing->displayValue(ViewCell(row, column));
}

QString SpreadsheetStore::cellRawText(qint64 row, qint64 column) const
{
    return m_parts->editing->rawValue(ViewCell(row, column));
}

QList<FileAttachment> SpreadsheetStore::cellAttachments(qint64 row, qint64 column) const
{
    return m_parts->editing->attachments(ViewCell(row, column));
}

QList<SelectOption> SpreadsheetStore::columnSelectOptions(qint64 column) const
{
    return m_parts->records->selectOptions(column);
}

bool SpreadsheetStore::isLinkedRecordCell(qint64 row, qint64 column) const
{
    // The header row is the first row in every order, so the grid's row answers as it is.
    const SpreadsheetSheet& active = m_workbook.activeSheet();
    // The row is tested first, so the header cell of a link column answers false. If
    // firstRecordRow() is 1, row 0 is refused whatever its column's type, and row 1 depends on the
    // type alone.
    return row >= active.firstRecordRow() && active.columnType(column) == SheetColumnType::linkedRecord;
}

bool SpreadsheetStore::rowHasData(qint64 row) const
{
    return m_parts->visibleGrid->rowHasData(row, m_workbook.activeSheet());
}

std::optional<TableCellKey> SpreadsheetStore::cellKey(const CellAddress& address) const
{
    // A key names the cell by record and field instead of by position, so it still means the same
    // cell after rows have moved.
    return m_parts->selection->cellKey(address, m_workbook.activeSheet());
}

QHash<CellAddress, AICellRunState> SpreadsheetStore::aiCellRunStates() const
{
    return m_parts->selection->aiCellRunStates();
}

QHash<CellAddress, CheckURLCellRunState> SpreadsheetStore::checkURLCellRunStates() const
{
    return m_parts->selection->checkURLCellRunStates();
}

// Asks the edit gate alone. ensureCanEdit() also asks the opening area first, so this can answer
// true while a change would still be refused during loading.
bool SpreadsheetStore::canEditGrid() const { return m_parts->editGate->canEditActiveProject(); }

bool SpreadsheetStore::isFilterEditorPresented() const { return m_parts->gridSession->isFilterEditorPresented(); }

} // namespace zavovoz
