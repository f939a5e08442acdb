#include "Store/Selection/StoreSelection.h"

#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/StatusLine.h"
#include "Store/Context/StoreModels.h"
#include "Store/Context/UndoStacks.h"
#include "Store/Models/GridSessionModel.h"

#include <algorithm>

namespace zavovoz {

namespace {

std::optional<TableCellKey> keyOf(const SpreadsheetSheet& sheet, const CellAddress& address)
{
    const std::optional<QUuid> record = sheet.recordID(address.row);
    const std::optional<QUuid> field = sheet.fieldID(address.column);
    if (!record || !field)
        return std::nullopt;
    return TableCellKey { *record, *field };
}

std::optional<CellAddress> addressOf(const SpreadsheetSheet& sheet, const std::optional<TableCellKey>& key)
{
    if (!key)
        return std::nullopt;
    const std::optional<qint64> row = sheet.rowForRecordID(key->recordID);
    const qsizetype fieldIndex = sheet.fieldIDs().indexOf(key->fieldID);
    if (!row || fieldIndex < 0)
        return std::nullopt;
    return CellAddress::unclamped(*row, fieldIndex + 1);
}

} // namespace

CellAddress StoreSelection::selectedCell() const
{
    const GridSessionModel& grid = m_models.gridSession();
    return addressOf(m_document.workbook().activeSheet(), grid.selectedCellKey()).value_or(grid.selectedCellAddress());
}

void StoreSelection::setSelectedCell(const CellAddress& address)
{
    GridSessionModel& grid = m_models.gridSession();
    grid.setSelectedCellAddress(address);
    grid.setSelectedCellKey(keyOf(m_document.workbook().activeSheet(), address));
}

CellRange StoreSelection::selectedRange() const
{
    const GridSessionModel& grid = m_models.gridSession();
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    const CellRange stored = grid.selectedRangeAddress();
    return CellRange::asWritten(addressOf(sheet, grid.selectedRangeStartKey()).value_or(stored.start),
        addressOf(sheet, grid.selectedRangeEndKey()).value_or(stored.end));
}

void StoreSelection::setSelectedRange(const CellRange& range)
{
    GridSessionModel& grid = m_models.gridSession();
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    grid.setSelectedRangeAddress(range);
    grid.setSelectedRangeStartKey(keyOf(sheet, range.start));
    grid.setSelectedRangeEndKey(keyOf(sheet, range.end));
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
