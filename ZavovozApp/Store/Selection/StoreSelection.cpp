#include "Store/Selection/StoreSelection.h"

#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/StatusLine.h"
#include "Store/Context/StoreModels.h"
#include "Store/Context/UndoStacks.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/GridSessionModel.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The record rows' states by key, seen by address; a key without an address is left out.
template <class State>
QHash<CellAddress, State> statesByAddress(
    const StoreSelection& selection, const QHash<TableCellKey, State>& byKey, const SpreadsheetSheet& table)
{
    QHash<CellAddress, State> result;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        if (const std::optional<CellAddress> address = selection.cellAddress(it.key(), table))
            result.insert(*address, it.value());
    }
    return result;
}

template <class State>
QHash<TableCellKey, State> statesByKey(
    const StoreSelection& selection, const QHash<CellAddress, State>& byAddress, const SpreadsheetSheet& table)
{
    QHash<TableCellKey, State> result;
    for (auto it = byAddress.cbegin(); it != byAddress.cend(); ++it) {
        if (const std::optional<TableCellKey> key = selection.cellKey(it.key(), table))
            result.insert(*key, it.value());
    }
    return result;
}

} // namespace

std::optional<TableCellKey> StoreSelection::cellKey(const CellAddress& address, const SpreadsheetSheet& table) const
{
    const qint64 headerRows = table.usesHeaderRow() ? 1 : 0;
    if (address.column < 1 || address.row < headerRows + 1 || address.column > table.fieldIDs().size())
        return std::nullopt;
    const QUuid fieldID = table.fieldIDs().at(address.column - 1);
    // The page's rows stand in view order, which need not be the table's order.
    const std::optional<TableDataWindow>& page = m_rows.activeTableDataWindow();
    if (page && page->tableID == table.id() && !page->rows.isEmpty()) {
        const qint64 position = address.row - headerRows - 1;
        for (const TableDataRow& row : page->rows) {
            if (row.displayIndex == position)
                return TableCellKey { row.id, fieldID };
        }
    }
    const std::optional<QUuid> recordID = table.recordID(address.row);
    if (!recordID)
        return std::nullopt;
    return TableCellKey { *recordID, fieldID };
}

std::optional<CellAddress> StoreSelection::cellAddress(
    const std::optional<TableCellKey>& key, const SpreadsheetSheet& table) const
{
    if (!key)
        return std::nullopt;
    const qsizetype fieldIndex = table.fieldIDs().indexOf(key->fieldID);
    if (fieldIndex < 0)
        return std::nullopt;
    const qint64 headerRows = table.usesHeaderRow() ? 1 : 0;
    const std::optional<TableDataWindow>& page = m_rows.activeTableDataWindow();
    if (page && page->tableID == table.id()) {
        for (const TableDataRow& row : page->rows) {
            if (row.id == key->recordID)
                return CellAddress(row.displayIndex + headerRows + 1, fieldIndex + 1);
        }
    }
    // Outside the page a record keeps the row of its place in the table.
    const std::optional<qint64> row = table.rowForRecordID(key->recordID);
    if (!row)
        return std::nullopt;
    return CellAddress(*row, fieldIndex + 1);
}

CellAddress StoreSelection::selectedCell() const
{
    const GridSessionModel& grid = m_models.gridSession();
    return cellAddress(grid.selectedCellKey(), m_document.workbook().activeSheet())
        .value_or(grid.selectedCellAddress());
}

void StoreSelection::setSelectedCell(const CellAddress& address)
{
    GridSessionModel& grid = m_models.gridSession();
    grid.setSelectedCellAddress(address);
    grid.setSelectedCellKey(cellKey(address, m_document.workbook().activeSheet()));
}

CellRange StoreSelection::selectedRange() const
{
    const GridSessionModel& grid = m_models.gridSession();
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    const CellRange stored = grid.selectedRangeAddress();
    return CellRange::asWritten(cellAddress(grid.selectedRangeStartKey(), sheet).value_or(stored.start),
        cellAddress(grid.selectedRangeEndKey(), sheet).value_or(stored.end));
}

void StoreSelection::setSelectedRange(const CellRange& range)
{
    GridSessionModel& grid = m_models.gridSession();
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    grid.setSelectedRangeAddress(range);
    grid.setSelectedRangeStartKey(cellKey(range.start, sheet));
    grid.setSelectedRangeEndKey(cellKey(range.end, sheet));
}

QHash<CellAddress, AICellRunState> StoreSelection::aiCellRunStates() const
{
    return statesByAddress(*this, m_models.aiRun().aiCellRunStatesByCell(), m_document.workbook().activeSheet());
}

void StoreSelection::setAICellRunStates(const QHash<CellAddress, AICellRunState>& states)
{
    m_models.aiRun().setAICellRunStatesByCell(statesByKey(*this, states, m_document.workbook().activeSheet()));
}

QHash<CellAddress, CheckURLCellRunState> StoreSelection::checkURLCellRunStates() const
{
    return statesByAddress(
        *this, m_models.checkURLRun().checkURLCellRunStatesByCell(), m_document.workbook().activeSheet());
}

void StoreSelection::setCheckURLCellRunStates(const QHash<CellAddress, CheckURLCellRunState>& states)
{
    m_models.checkURLRun().setCheckURLCellRunStatesByCell(
        statesByKey(*this, states, m_document.workbook().activeSheet()));
}

QString StoreSelection::selectionReferenceText() const
{
    const CellRange range = selectedRange();
    const qint64 firstRow = std::max<qint64>(1, std::min(range.start.row, range.end.row));
    const qint64 lastRow = std::max<qint64>(1, std::max(range.start.row, range.end.row));
    const qint64 firstColumn = std::max<qint64>(1, std::min(range.start.column, range.end.column));
    const qint64 lastColumn = std::max<qint64>(1, std::max(range.start.column, range.end.column));
    if (firstRow != lastRow || firstColumn != lastColumn)
        return CellAddress::columnLetters(firstColumn) + QString::number(firstRow) + QLatin1Char(':')
            + CellAddress::columnLetters(lastColumn) + QString::number(lastRow);
    const CellAddress cell = selectedCell();
    return CellAddress::columnLetters(cell.column) + QString::number(cell.row);
}

QString StoreSelection::rawTextAt(const CellAddress& address) const
{
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    const auto found = sheet.cells().constFind(address);
    return found == sheet.cells().cend() ? QString() : found->rawValue;
}

void StoreSelection::selectCell(const CellAddress& anchor, const CellAddress& extent)
{
    const CellRange wanted = CellRange::asWritten(anchor, extent);
    const bool anchorSelected = selectedCell() == anchor;
    if (anchorSelected && selectedRange() == wanted)
        return;
    if (!anchorSelected) {
        setSelectedCell(anchor);
        m_models.gridSession().setFormulaText(rawTextAt(anchor));
    }
    setSelectedRange(wanted);
}

void StoreSelection::selectSheet(qint64 index)
{
    const Workbook& current = m_document.workbook();
    if (index < 0 || index >= current.sheets().size() || index == current.activeSheetIndex())
        return;
    m_document.incrementNavigationRevision();
    // Only navigation: the one-shot flag keeps dataRevision and the record-view caches.
    m_document.setSuppressWorkbookMutationSideEffects(true);
    Workbook workbook = current;
    workbook.setActiveSheetIndex(index);
    m_document.setWorkbook(workbook);

    const CellAddress first(1, 1);
    setSelectedCell(first);
    setSelectedRange(CellRange::asWritten(first, first));
    m_models.gridSession().setFormulaText(rawTextAt(first));
    m_undo.clearUndoHistory();
    m_rows.dropVisibleGridState();
    m_rows.loadFirstTableWindow();
    m_dirty.markViewDirty(std::nullopt, std::nullopt);
    m_status.setStatusText(QStringLiteral("Showing ") + m_document.workbook().activeSheet().name());
}

} // namespace zavovoz
