/*
 * Answers the grid's questions about the active table, mostly by passing them on to the part of
 * the store that owns the answer. Cell text and attachments take a longer path:
 * tableDataWindowCellLookup() first looks in the loaded rows, and rawValue(), displayValue() and
 * attachments() read the table itself only when it answers noWindow. The grid's own cell reads
 * wrap row and column in a ViewCell and take the same path. No results are kept here, so a
 * repeated call asks again.
 */
#include "Store/Views/StoreGridData.h"

#include "Model/Workbook.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CellRunStates.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreRecords.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

namespace {

// The grid keys what it paints by its own positions.
template <class State> QHash<CellAddress, State> byGridPosition(const QHash<ViewCell, State>& shown)
{
    // Each ViewCell key becomes its plain address, so two keys with the same address would leave a
    // single entry.
    QHash<CellAddress, State> states;
    states.reserve(shown.size());
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        states.insert(it.key().address(), it.value());
    return states;
}

} // namespace

qint64 StoreGridData::dataRevision() const { return m_store.dataRevision(); }
qint64 StoreGridData::viewConfigRevision() const { return m_store.viewConfigRevision(); }
qint64 StoreGridData::navigationRevision() const { return m_store.navigationRevision(); }

const SpreadsheetSheet& StoreGridData::gridTable() const { return m_workbook.activeSheet(); }

const VisibleGridCache& StoreGridData::shownGrid() { return m_areas.visibleGrid().visibleGridCache(); }

QString StoreGridData::gridColumnTitle(qint64 column) const { return m_areas.views().columnTitle(column); }

QString StoreGridData::cellDisplayText(ViewRow row, qint64 column) const { return displayValue(ViewCell(row, column)); }

QString StoreGridData::cellRawText(ViewRow row, qint64 column) const { return rawValue(ViewCell(row, column)); }

QList<FileAttachment> StoreGridData::cellAttachments(ViewRow row, qint64 column) const
{
    return attachments(ViewCell(row, column));
}

QList<SelectOption> StoreGridData::columnSelectOptions(qint64 column) const
{
    return m_areas.records().selectOptions(column);
}

bool StoreGridData::isLinkedRecordCell(ViewRow row, qint64 column) const
{
    // The header row is the first row in every order, so the grid's row answers as it is.
    const SpreadsheetSheet& active = m_workbook.activeSheet();
    // The row test keeps the header cell of a link column from counting as a link cell.
    return row.number() >= active.firstRecordRow() && active.columnType(column) == SheetColumnType::linkedRecord;
}

bool StoreGridData::rowHasData(ViewRow row) const
{
    return m_areas.visibleGrid().rowHasData(row.number(), m_workbook.activeSheet());
}

std::optional<TableCellKey> StoreGridData::cellKey(const CellAddress& address) const
{
    return m_areas.selection().cellKey(ViewCell(address), m_workbook.activeSheet());
}

QHash<CellAddress, AICellRunState> StoreGridData::aiCellRunStates() const
{
    return byGridPosition(m_areas.selection().aiCellRunStates());
}

QHash<CellAddress, CheckURLCellRunState> StoreGridData::checkURLCellRunStates() const
{
    return byGridPosition(m_areas.selection().checkURLCellRunStates());
}

CellAddress StoreGridData::selectedCell() const { return m_areas.selection().selectedCell().address(); }
CellRange StoreGridData::selectedRange() const { return m_areas.selection().selectedRange(); }
bool StoreGridData::canEditGrid() const { return m_areas.editGate().canEditActiveProject(); }
bool StoreGridData::isFilterEditorPresented() const { return m_store.gridSession().isFilterEditorPresented(); }

// --- the cells a view shows ---

StoreGridData::TableDataWindowCellLookup StoreGridData::tableDataWindowCellLookup(const ViewCell& cell) const
{
    const qint64 row = cell.row.number();
    const qint64 column = cell.column;
    const SpreadsheetSheet& sheet = m_workbook.activeSheet();
    const std::optional<TableDataWindow> window = m_store.activeTableDataWindow();
    // A default-made lookup has the kind noWindow, so returning {} sends the caller to the table
    // itself.
    if (row < sheet.firstRecordRow() || !window || window->tableID != sheet.id())
        return {};
    // Column 3 is entry 2 of the table's field list. A column past the end of that list is looked
    // up in the window's own fields, and one in neither is answered as empty.
    QUuid fieldID;
    if (column >= 1 && column <= sheet.fieldIDs().size())
        fieldID = sheet.fieldIDs().at(column - 1);
    else if (column >= 1 && column - 1 < window->fields.size())
        fieldID = window->fields.at(column - 1).id;
    else
        return { TableDataWindowCellLookup::Kind::empty, {} };
    // Places are counted from 0 at the first record row: with that row at 2, row 5 is place 3.
    const qint64 displayIndex = row - sheet.firstRecordRow();
    // Rows are matched by the displayIndex they carry, not by their position in the list, so the
    // window need not start at the first record.
    for (const TableDataRow& shown : window->rows) {
        if (shown.displayIndex != displayIndex)
            continue;
        const auto found = shown.cellsByFieldID.constFind(fieldID);
        // The row is loaded but has nothing for this field: stop searching and answer empty.
        if (found == shown.cellsByFieldID.cend())
            break;
        return { TableDataWindowCellLookup::Kind::cell, *found };
    }
    // A row that is not among the loaded ones also ends here. The answer is empty, not noWindow,
    // so callers show a blank and not the table's own cell.
    return { TableDataWindowCellLookup::Kind::empty, {} };
}

QString StoreGridData::rawValue(const ViewCell& cell) const
{
    const TableDataWindowCellLookup lookup = tableDataWindowCellLookup(cell);
    // Every kind has a case and there is no default, so a compiler that warns about unhandled enum
    // values points here when a kind is added. Only noWindow leaves the switch.
    switch (lookup.kind) {
    case TableDataWindowCellLookup::Kind::cell:
        return lookup.cell.rawValue;
    case TableDataWindowCellLookup::Kind::empty:
        return {};
    case TableDataWindowCellLookup::Kind::noWindow:
        break;
    }
    // Without loaded rows the grid shows the table's own rows.
    return m_workbook.activeSheet().rawValue(cell.row.number(), cell.column);
}

QString StoreGridData::displayValue(const ViewCell& cell) const
{
    const TableDataWindowCellLookup lookup = tableDataWindowCellLookup(cell);
    switch (lookup.kind) {
    case TableDataWindowCellLookup::Kind::cell:
        return lookup.cell.shownText();
    case TableDataWindowCellLookup::Kind::empty:
        return {};
    case TableDataWindowCellLookup::Kind::noWindow:
        break;
    }
    return m_workbook.activeSheet().displayValue(cell.row.number(), cell.column);
}

QList<FileAttachment> StoreGridData::attachments(const ViewCell& cell) const
{
    const TableDataWindowCellLookup lookup = tableDataWindowCellLookup(cell);
    switch (lookup.kind) {
    case TableDataWindowCellLookup::Kind::cell:
        return lookup.cell.attachments().value_or(QList<FileAttachment> {});
    case TableDataWindowCellLookup::Kind::empty:
        return {};
    case TableDataWindowCellLookup::Kind::noWindow:
        break;
    }
    // The cell map is searched directly; a missing cell and a cell without attachments both give
    // an empty list.
    const SheetCells& cells = m_workbook.activeSheet().cells();
    const auto found = cells.constFind(CellAddress(cell.row.number(), cell.column));
    return found == cells.cend() ? QList<FileAttachment> {} : found->attachments().value_or(QList<FileAttachment> {});
}

} // namespace zavovoz
