#include "Store/Selection/StoreSelection.h"

#include "Persistence/Window/SheetRecordOrder.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/Context/CellEditValues.h"
#include "Store/Context/DirtyState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/RowWindows.h"
#include "Store/Context/StatusLine.h"
#include "Store/Context/StoreModels.h"
#include "Store/Context/UndoStacks.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/GridSessionModel.h"

#include <QSet>

#include <algorithm>

namespace zavovoz {

namespace {

// The numbers of a view's cell as the grid's session keeps them, taken as they are.
CellAddress kept(const ViewCell& cell) { return CellAddress::unclamped(cell.row.number(), cell.column); }

// The record rows' states by key, seen by address; a key without an address is left out.
template <class State>
QHash<ViewCell, State> statesByAddress(
    const StoreSelection& selection, const QHash<TableCellKey, State>& byKey, const SpreadsheetSheet& table)
{
    QHash<ViewCell, State> result;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        if (const std::optional<ViewCell> address = selection.cellAddress(it.key(), table))
            result.insert(*address, it.value());
    }
    return result;
}

template <class State>
QHash<TableCellKey, State> statesByKey(
    const StoreSelection& selection, const QHash<ViewCell, State>& byAddress, const SpreadsheetSheet& table)
{
    QHash<TableCellKey, State> result;
    for (auto it = byAddress.cbegin(); it != byAddress.cend(); ++it) {
        if (const std::optional<TableCellKey> key = selection.cellKey(it.key(), table))
            result.insert(*key, it.value());
    }
    return result;
}

} // namespace

std::optional<TableDataWindow> StoreSelection::pageOf(const SpreadsheetSheet& table) const
{
    std::optional<TableDataWindow> page = m_rows.activeTableDataWindow();
    if (page && page->tableID != table.id())
        page.reset();
    return page;
}

bool StoreSelection::followsTableOrder(const SpreadsheetSheet& table)
{
    // Without filters and sorts a view's places are the table's rows, also while a page read
    // before a row was moved, deleted or restored is still shown.
    const SheetView& view = table.activeView();
    return view.sorts.isEmpty() && view.activeFilters().isEmpty();
}

const HeldTableRecordOrder* StoreSelection::recordOrder(const SpreadsheetSheet& table) const
{
    m_heldOrder = m_rows.activeTableRecordOrder();
    if (m_heldOrder && m_heldOrder->tableID == table.id())
        return &*m_heldOrder;
    // Between an edit and the next page the data source holds no order; the table in memory
    // gives the same one, computed once for its content.
    const SheetView& view = table.activeView();
    const QList<ViewFilterRule> filters = view.activeFilters();
    if (!m_computedOrder || m_computedOrder->tableID != table.id()
        || m_computedOrder->cellsRevision != table.cellsRevision() || m_computedOrder->recordIDs != table.recordIDs()
        || m_computedOrder->filters != filters || m_computedOrder->sorts != view.sorts) {
        std::optional<std::vector<qint32>> places = SheetRecordOrder::places(table, filters, view.sorts);
        std::optional<HeldTableRecordOrder> order;
        if (places)
            order = HeldTableRecordOrder { table.id(), std::nullopt,
                std::make_shared<const std::vector<qint32>>(std::move(*places)), table.recordIDs() };
        m_computedOrder
            = ComputedOrder { table.id(), table.cellsRevision(), table.recordIDs(), filters, view.sorts, order };
    }
    return m_computedOrder->order ? &*m_computedOrder->order : nullptr;
}

qint64 StoreSelection::newRecordsRow(const TableDataWindow& page, const SpreadsheetSheet& table)
{
    // After every place of the view and after every record holding data, shown or hidden, so
    // that a new record never lands on a record the view filters out.
    const qint64 first = table.firstRecordRow();
    qint64 lastWithData = first - 1;
    for (qint64 row = std::max(table.rowCountHint(), first + qint64(table.recordIDs().size()) - 1); row >= first;
         --row) {
        if (CellEditValues::rowHasData(row, table)) {
            lastWithData = row;
            break;
        }
    }
    return std::max(first + page.totalRowCount, lastWithData + 1);
}

std::optional<TableRow> StoreSelection::tableRow(
    ViewRow shown, const SpreadsheetSheet& table, RecordLookup lookup) const
{
    const qint64 row = shown.number();
    const std::optional<TableDataWindow> page = pageOf(table);
    // A view that neither sorts nor filters shows the table's rows, also the shell's of a
    // project still opening.
    if (!page || row < table.firstRecordRow() || followsTableOrder(table))
        return TableRow(row);
    if (!table.recordsLoaded())
        return std::nullopt;
    const qint64 place = row - table.firstRecordRow();
    if (place >= page->totalRowCount)
        return TableRow(newRecordsRow(*page, table) + (place - page->totalRowCount));
    // What the page shows at the place, else the order the page was cut from.
    std::optional<QUuid> recordID;
    if (!page->rows.isEmpty()) {
        const qint64 index = place - page->rows.first().displayIndex;
        if (index >= 0 && index < page->rows.size() && page->rows.at(index).displayIndex == place)
            recordID = page->rows.at(index).id;
        else
            for (const TableDataRow& loaded : page->rows) {
                if (loaded.displayIndex == place) {
                    recordID = loaded.id;
                    break;
                }
            }
    }
    if (!recordID) {
        const HeldTableRecordOrder* order = lookup == RecordLookup::wholeOrder ? recordOrder(table) : nullptr;
        recordID = order ? order->recordAt(place) : std::nullopt;
        if (!recordID)
            return std::nullopt;
    }
    const std::optional<qint64> tableRow = table.rowForRecordID(*recordID);
    return tableRow ? std::optional<TableRow>(TableRow(*tableRow)) : std::nullopt;
}

std::optional<TableCell> StoreSelection::tableCell(const ViewCell& cell, const SpreadsheetSheet& table) const
{
    const std::optional<TableRow> row = tableRow(cell.row, table);
    if (!row)
        return std::nullopt;
    return TableCell(*row, cell.column);
}

QList<TableRow> StoreSelection::tableRows(const QList<ViewRow>& rows) const
{
    QList<TableRow> found;
    if (m_document.workbook().sheets().isEmpty())
        return found;
    const SpreadsheetSheet& table = m_document.workbook().activeSheet();
    found.reserve(rows.size());
    for (const ViewRow row : rows) {
        if (const std::optional<TableRow> tableRow = this->tableRow(row, table))
            found.append(*tableRow);
    }
    return found;
}

std::optional<TableCell> StoreSelection::tableCell(const ViewCell& cell) const
{
    if (m_document.workbook().sheets().isEmpty())
        return std::nullopt;
    return tableCell(cell, m_document.workbook().activeSheet());
}

std::optional<qint64> StoreSelection::shownRow(
    const std::optional<QUuid>& recordID, qint64 tableRow, const SpreadsheetSheet& table) const
{
    const std::optional<TableDataWindow> page = pageOf(table);
    if (!page || followsTableOrder(table))
        return tableRow;
    const qint64 first = table.firstRecordRow();
    if (recordID) {
        for (const TableDataRow& shown : page->rows) {
            if (shown.id == *recordID)
                return shown.displayIndex + first;
        }
    }
    const qint64 newRecords = newRecordsRow(*page, table);
    if (tableRow >= newRecords)
        return first + page->totalRowCount + (tableRow - newRecords);
    if (const HeldTableRecordOrder* order = recordID ? recordOrder(table) : nullptr)
        if (const std::optional<qsizetype> place = order->positionOf(*recordID))
            return first + *place;
    return std::nullopt;
}

ViewCell StoreSelection::shownCell(const TableCell& cell, const SpreadsheetSheet& table) const
{
    const ViewCell address(cell.address());
    if (address.row.number() < table.firstRecordRow() || !pageOf(table) || !table.recordsLoaded())
        return address;
    const std::optional<qint64> row = shownRow(table.recordID(address.row.number()), address.row.number(), table);
    return row ? ViewCell(CellAddress(*row, address.column)) : address;
}

std::optional<TableCell> StoreSelection::selectedTableCell() const { return tableCell(selectedCell()); }

QString StoreSelection::selectedRawText() const
{
    const std::optional<TableCell> cell = selectedTableCell();
    return cell ? rawTextAt(cell->address()) : QString();
}

std::optional<qint64> StoreSelection::topShownRow(const QList<TableRow>& rows, const SpreadsheetSheet& table) const
{
    if (rows.isEmpty())
        return std::nullopt;
    const TableRow lowest = *std::min_element(rows.cbegin(), rows.cend());
    const std::optional<TableDataWindow> page = pageOf(table);
    if (!page || followsTableOrder(table) || !table.recordsLoaded())
        return shownCell(TableCell(lowest, 1), table).row.number();
    QSet<qint64> wanted;
    for (const TableRow row : rows)
        wanted.insert(row.number());
    // The first place of the view's order that holds one of the rows is the top-most.
    const ShownRowSearch found = firstShownRow(table, [&](TableRow row) { return wanted.contains(row.number()); });
    if (found.row)
        return found.row;
    return shownCell(TableCell(lowest, 1), table).row.number();
}

StoreSelection::ShownRowSearch StoreSelection::firstShownRow(
    const SpreadsheetSheet& table, const std::function<bool(TableRow)>& accepts) const
{
    const std::optional<TableDataWindow> page = pageOf(table);
    if (!page || !table.recordsLoaded())
        return {};
    const qint64 first = table.firstRecordRow();
    // The grid's rows are the table's own, up to the view's last place.
    if (followsTableOrder(table)) {
        const qint64 last = std::max(table.rowCountHint(), first + page->totalRowCount - 1);
        for (qint64 row = first; row <= last; ++row) {
            if (accepts(TableRow(row)))
                return { true, row };
        }
        return { true, std::nullopt };
    }
    const HeldTableRecordOrder* order = recordOrder(table);
    if (!order)
        return {};
    for (qsizetype place = 0; place < order->size(); ++place) {
        const std::optional<QUuid> recordID = order->recordAt(place);
        const std::optional<qint64> row = recordID ? table.rowForRecordID(*recordID) : std::nullopt;
        if (row && accepts(TableRow(*row)))
            return { true, first + place };
    }
    return { true, std::nullopt };
}

void StoreSelection::selectTableCell(const TableCell& cell)
{
    const ViewCell shown = shownCell(cell, m_document.workbook().activeSheet());
    setSelectedCell(shown);
    setSelectedRange(CellRange(kept(shown), kept(shown)));
}

std::optional<TableCellKey> StoreSelection::cellKey(const ViewCell& cell, const SpreadsheetSheet& table) const
{
    const CellAddress address = kept(cell);
    const qint64 headerRows = table.usesHeaderRow() ? 1 : 0;
    if (address.column < 1 || address.row < headerRows + 1 || address.column > table.fieldIDs().size())
        return std::nullopt;
    const QUuid fieldID = table.fieldIDs().at(address.column - 1);
    // A table still opening has no records yet: the page's record at the row's place.
    const std::optional<TableDataWindow> page = pageOf(table);
    if (page && !table.recordsLoaded()) {
        const qint64 position = address.row - headerRows - 1;
        for (const TableDataRow& row : page->rows) {
            if (row.displayIndex == position)
                return TableCellKey { row.id, fieldID };
        }
        return std::nullopt;
    }
    const std::optional<TableRow> row = tableRow(ViewRow(address.row), table);
    const std::optional<QUuid> recordID = row ? table.recordID(row->number()) : std::nullopt;
    if (!recordID)
        return std::nullopt;
    return TableCellKey { *recordID, fieldID };
}

std::optional<ViewCell> StoreSelection::cellAddress(
    const std::optional<TableCellKey>& key, const SpreadsheetSheet& table) const
{
    if (!key)
        return std::nullopt;
    const qsizetype fieldIndex = table.fieldIDs().indexOf(key->fieldID);
    if (fieldIndex < 0)
        return std::nullopt;
    const qint64 headerRows = table.usesHeaderRow() ? 1 : 0;
    const std::optional<TableDataWindow> page = pageOf(table);
    if (page && !table.recordsLoaded()) {
        for (const TableDataRow& row : page->rows) {
            if (row.id == key->recordID)
                return ViewCell(CellAddress(row.displayIndex + headerRows + 1, fieldIndex + 1));
        }
        return std::nullopt;
    }
    const std::optional<qint64> row = table.rowForRecordID(key->recordID);
    if (!row)
        return std::nullopt;
    const std::optional<qint64> shown = shownRow(key->recordID, *row, table);
    if (!shown)
        return std::nullopt;
    return ViewCell(CellAddress(*shown, fieldIndex + 1));
}

ViewCell StoreSelection::selectedCell() const
{
    const GridSessionModel& grid = m_models.gridSession();
    return cellAddress(grid.selectedCellKey(), m_document.workbook().activeSheet())
        .value_or(ViewCell(grid.selectedCellAddress()));
}

void StoreSelection::setSelectedCell(const ViewCell& cell)
{
    GridSessionModel& grid = m_models.gridSession();
    grid.setSelectedCellAddress(kept(cell));
    grid.setSelectedCellKey(cellKey(cell, m_document.workbook().activeSheet()));
}

CellRange StoreSelection::selectedRange() const
{
    const GridSessionModel& grid = m_models.gridSession();
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    const CellRange stored = grid.selectedRangeAddress();
    const auto keptOr
        = [](const std::optional<ViewCell>& cell, const CellAddress& other) { return cell ? kept(*cell) : other; };
    return CellRange::asWritten(keptOr(cellAddress(grid.selectedRangeStartKey(), sheet), stored.start),
        keptOr(cellAddress(grid.selectedRangeEndKey(), sheet), stored.end));
}

void StoreSelection::setSelectedRange(const CellRange& range)
{
    GridSessionModel& grid = m_models.gridSession();
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    grid.setSelectedRangeAddress(range);
    grid.setSelectedRangeStartKey(cellKey(ViewCell(range.start), sheet));
    grid.setSelectedRangeEndKey(cellKey(ViewCell(range.end), sheet));
}

QHash<ViewCell, AICellRunState> StoreSelection::aiCellRunStates() const
{
    return statesByAddress(*this, m_models.aiRun().aiCellRunStatesByCell(), m_document.workbook().activeSheet());
}

void StoreSelection::setAICellRunStates(const QHash<ViewCell, AICellRunState>& states)
{
    m_models.aiRun().setAICellRunStatesByCell(statesByKey(*this, states, m_document.workbook().activeSheet()));
}

QHash<ViewCell, CheckURLCellRunState> StoreSelection::checkURLCellRunStates() const
{
    return statesByAddress(
        *this, m_models.checkURLRun().checkURLCellRunStatesByCell(), m_document.workbook().activeSheet());
}

void StoreSelection::setCheckURLCellRunStates(const QHash<ViewCell, CheckURLCellRunState>& states)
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
    const ViewCell cell = selectedCell();
    return CellAddress::columnLetters(cell.column) + QString::number(cell.row.number());
}

QString StoreSelection::rawTextAt(const CellAddress& address) const
{
    const SpreadsheetSheet& sheet = m_document.workbook().activeSheet();
    const auto found = sheet.cells().constFind(address);
    return found == sheet.cells().cend() ? QString() : found->rawValue;
}

void StoreSelection::selectCell(const ViewCell& anchor, const ViewCell& extent)
{
    const CellRange wanted = CellRange::asWritten(kept(anchor), kept(extent));
    const bool anchorSelected = selectedCell() == anchor;
    if (anchorSelected && selectedRange() == wanted)
        return;
    if (!anchorSelected) {
        setSelectedCell(anchor);
        const std::optional<TableCell> cell = tableCell(anchor);
        m_models.gridSession().setFormulaText(cell ? rawTextAt(cell->address()) : QString());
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
    setSelectedCell(ViewCell(first));
    setSelectedRange(CellRange::asWritten(first, first));
    m_models.gridSession().setFormulaText(rawTextAt(first));
    m_undo.clearUndoHistory();
    m_rows.dropVisibleGridState();
    // A large table whole in memory has the orders of its columns worked out ahead of its
    // views, as the table a project opened on has.
    const SpreadsheetSheet& shown = m_document.workbook().activeSheet();
    if (shown.recordsLoaded() && qint64(shown.recordIDs().size()) >= SheetSortIndexes::largeTableRecords)
        SheetSortIndexes::shared().prepare(shown);
    m_rows.loadFirstTableWindow();
    m_dirty.markViewDirty(std::nullopt, std::nullopt);
    m_status.setStatusText(QStringLiteral("Showing ") + m_document.workbook().activeSheet().name());
}

} // namespace zavovoz
