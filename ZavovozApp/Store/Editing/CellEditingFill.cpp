// Fill: a block repeated down or up the active view with its formulas' references shifted,
// written through the paste; and the row a double-click fill reaches.
#include "Store/Editing/CellEditing.h"

#include "Formula/FormulaReferenceAdjuster.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/Logging.h"
#include "Support/TextServices.h"

namespace zavovoz {

namespace {

// The actual cell a display cell of the grid stands for; past its rows and columns the
// display numbers stand for themselves (rows plus the header row).
CellAddress actualCell(const VisibleGrid& grid, const SpreadsheetSheet& sheet, qint64 row, qint64 column)
{
    const qint64 actualRow
        = row >= 1 && row <= grid.rows.size() ? grid.rows.at(row - 1) : row + (sheet.usesHeaderRow() ? 1 : 0);
    const qint64 actualColumn = column >= 1 && column <= grid.columns.size() ? grid.columns.at(column - 1) : column;
    return CellAddress(actualRow, actualColumn);
}

// Display rows of the fill with the block row each repeats: downwards from the row below the
// block, upwards so that the row right above it repeats the block's last row; none when the
// target is inside the block.
QList<QPair<qint64, qsizetype>> fillRows(qint64 shownTop, qint64 shownBottom, qint64 shownTarget, qint64 height)
{
    QList<QPair<qint64, qsizetype>> rows;
    if (shownTarget > shownBottom) {
        for (qint64 row = shownBottom + 1; row <= shownTarget; ++row)
            rows.append({ row, (row - shownBottom - 1) % height });
    } else if (shownTarget < shownTop) {
        for (qint64 row = shownTarget; row < shownTop; ++row)
            rows.append({ row, (height - ((shownTop - row) % height)) % height });
    }
    return rows;
}

} // namespace

QString CellEditing::fillRefusedText() { return QStringLiteral("These cells could not be filled"); }

void CellEditing::fill(const ViewCell& start, const ViewCell& end, ViewRow target)
{
    if (!m_store.admitChange([this, start, end, target] { fill(start, end, target); }) || !m_store.ensureCanEdit())
        return;
    const qint64 targetRow = target.number();
    StoreVisibleGrid& positions = m_areas.visibleGrid();
    const CellRange corners = positions.selectionCorners(start.address(), end.address());
    const qint64 top = corners.start.row;
    const qint64 left = corners.start.column;
    const qint64 bottom = corners.end.row;
    const qint64 right = corners.end.column;
    const std::optional<CellAddress> first = positions.displayPosition(top, left);
    const std::optional<CellAddress> second = positions.displayPosition(bottom, right);
    // A fill that cannot be placed says so: the person let go of the handle expecting one.
    if (!first || !second) {
        m_store.setStatusText(fillRefusedText());
        return;
    }
    const qint64 shownTop = std::max<qint64>(1, std::min(first->row, second->row));
    const qint64 shownBottom = std::max<qint64>(1, std::max(first->row, second->row));
    const qint64 shownLeft = std::max<qint64>(1, std::min(first->column, second->column));
    const std::optional<CellAddress> shownTarget = positions.extendedDisplayPosition(targetRow, right);
    if (!shownTarget) {
        m_store.setStatusText(fillRefusedText());
        return;
    }
    const QList<QList<CellAddress>> source = positions.cellAddresses(corners.start, corners.end);
    if (source.isEmpty() || source.first().isEmpty()) {
        m_store.setStatusText(fillRefusedText());
        return;
    }
    const QList<QPair<qint64, qsizetype>> rows = fillRows(shownTop, shownBottom, shownTarget->row, source.size());
    if (rows.isEmpty())
        return;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    // Written at the grid's row instead, the fill would start from another record.
    const std::optional<TableRow> anchorRow = m_areas.selection().tableRow(ViewRow(top), active);
    if (!anchorRow) {
        Logging::info("Editing", QStringLiteral("a fill from a row whose record is not known was dropped"));
        m_store.setStatusText(fillRefusedText());
        return;
    }
    QList<TableCell> written;
    std::optional<PasteInput> placed = fillPasteInput(rows, source, shownLeft, active, written);
    // Part of a fill is no fill: a record of the block or of the rows it reaches is not known.
    if (!placed) {
        Logging::info("Editing", QStringLiteral("a fill over rows whose records are not known was dropped"));
        m_store.setStatusText(fillRefusedText());
        return;
    }
    PasteInput& input = *placed;
    const QString status = QStringLiteral("Filled ") + CellAddress::columnLetters(left) + QString::number(top)
        + QLatin1Char(':') + CellAddress::columnLetters(std::max<qint64>(1, right))
        + QString::number(std::max<qint64>(1, targetRow));
    input.anchorRow = *anchorRow;
    input.anchorColumn = left;
    input.statusText = status;
    input.headerRowSwitch = HeaderRowSwitch::never;
    if (!pasteText(input))
        return;

    m_store.setSelectedRange(
        CellRange(CellAddress(std::max<qint64>(1, std::min(targetRow, top)), std::max<qint64>(1, left)),
            CellAddress(std::max<qint64>(1, std::max(bottom, targetRow)), std::max<qint64>(1, right))));
    m_store.setSelectedCell(ViewCell(top, left));
    resetFormulaBar();
    // The paste's skip notes give way to the fill's own text.
    m_store.setStatusText(status);
    startCellRuns(written);
}

std::optional<PasteInput> CellEditing::fillPasteInput(const QList<QPair<qint64, qsizetype>>& rows,
    const QList<QList<CellAddress>>& block, qint64 shownLeft, const SpreadsheetSheet& active, QList<TableCell>& written)
{
    StoreVisibleGrid& positions = m_areas.visibleGrid();
    const StoreSelection& selection = m_areas.selection();
    PasteInput input;
    for (const auto& [row, sourceRow] : std::as_const(rows)) {
        QStringList texts;
        QList<TableCell> targets;
        const QList<CellAddress>& from = block.at(sourceRow);
        for (qsizetype j = 0; j < from.size(); ++j) {
            // The grid's cells name the records it shows; the table's own cells are read and
            // written, and references shift by the table's rows, as in a view held in memory.
            const std::optional<TableCell> read = selection.tableCell(ViewCell(from.at(j)), active);
            const std::optional<TableCell> to
                = selection.tableCell(ViewCell(positions.actualCellAddress(row, shownLeft + j)), active);
            if (!read || !to)
                return std::nullopt;
            const CellAddress source = read->address();
            const CellAddress into = to->address();
            texts.append(FormulaReferenceAdjuster::shiftReferences(
                active.rawValue(source.row, source.column), into.row - source.row, into.column - source.column));
            targets.append(*to);
            written.append(*to);
        }
        input.rows.append(texts);
        input.targets.append(targets);
    }
    return input;
}

void CellEditing::startCellRuns(const QList<TableCell>& written)
{
    CellRunServices& runs = m_store.cellRunServices();
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    QList<TableCell> prompts;
    QList<TableCell> checks;
    for (const TableCell& cell : written) {
        const CellAddress address = cell.address();
        const QString raw = active.rawValue(address.row, address.column);
        if (runs.parsesAIPrompt(raw))
            prompts.append(cell);
        if (runs.parsesCheckURL(raw))
            checks.append(cell);
    }
    if (!prompts.isEmpty())
        runs.startLocalAIRun(prompts, finishAIPromptText());
    if (!checks.isEmpty())
        runs.startCheckURLRun(checks, finishCheckURLText());
}

std::optional<ViewRow> CellEditing::fillDownTargetRow(const ViewCell& start, const ViewCell& end)
{
    StoreVisibleGrid& positions = m_areas.visibleGrid();
    const std::optional<CellAddress> first = positions.displayPosition(start.row.number(), start.column);
    const std::optional<CellAddress> second = positions.displayPosition(end.row.number(), end.column);
    if (!first || !second)
        return std::nullopt;
    const qint64 top = std::max<qint64>(1, std::min(first->row, second->row));
    const qint64 bottom = std::max<qint64>(1, std::max(first->row, second->row));
    const qint64 left = std::max<qint64>(1, std::min(first->column, second->column));
    const qint64 right = std::max<qint64>(1, std::max(first->column, second->column));
    const VisibleGrid grid = positions.visibleGridCache().grid;
    const qint64 columns = grid.columns.size();
    QList<qint64> neighbours;
    if (left >= 2 && left - 1 <= columns)
        neighbours.append(left - 1);
    if (right + 1 <= columns)
        neighbours.append(right + 1);
    const SpreadsheetSheet active = m_store.workbook().activeSheet();
    for (const qint64 neighbour : std::as_const(neighbours)) {
        if (const std::optional<qint64> row = lastDataRowBeside(top, bottom, neighbour, grid, active))
            return ViewRow(positions.actualCellAddress(*row, right).row);
    }
    return std::nullopt;
}

std::optional<qint64> CellEditing::lastDataRowBeside(qint64 topDisplayRow, qint64 bottomDisplayRow,
    qint64 neighbourDisplayColumn, const VisibleGrid& grid, const SpreadsheetSheet& sheet)
{
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    const bool paged = window && window->tableID == sheet.id();
    if (paged && sheet.recordsLoaded())
        return lastRecordWithDataBeside(bottomDisplayRow, neighbourDisplayColumn, grid, sheet);
    // The shell of a project still opening knows only its loaded page: with the table in its
    // own order the fill goes to its last record once the neighbour has data beside the block.
    if (paged && sheet.activeView().activeFilters().isEmpty() && sheet.activeView().sorts.isEmpty()
        && bottomDisplayRow < window->totalRowCount
        && neighbourHasDataBeside(topDisplayRow, bottomDisplayRow, neighbourDisplayColumn, grid))
        return window->totalRowCount;
    const qint64 rowCount = grid.rows.size();
    const qint64 limit = paged ? rowCount : std::max(grid.displayRowCount.value_or(rowCount), rowCount);
    if (bottomDisplayRow >= limit)
        return std::nullopt;
    std::optional<qint64> last;
    for (qint64 row = bottomDisplayRow + 1; row <= limit; ++row) {
        if (holdsData(actualCell(grid, sheet, row, neighbourDisplayColumn)))
            last = row;
    }
    return last;
}

std::optional<qint64> CellEditing::lastRecordWithDataBeside(
    qint64 bottomDisplayRow, qint64 neighbourDisplayColumn, const VisibleGrid& grid, const SpreadsheetSheet& sheet)
{
    // The grid counts every record of the view's order, also those past the rows it has
    // loaded, and the whole table is in memory: the records are read at their places, from the
    // last one up, so that a neighbour full to the end answers at once.
    const qint64 rowCount = grid.rows.size();
    const qint64 limit = std::max(grid.displayRowCount.value_or(rowCount), rowCount);
    const qint64 column = actualCell(grid, sheet, 1, neighbourDisplayColumn).column;
    const StoreSelection& selection = m_areas.selection();
    for (qint64 row = limit; row > bottomDisplayRow; --row) {
        const std::optional<TableRow> record
            = selection.tableRow(ViewRow(actualCell(grid, sheet, row, neighbourDisplayColumn).row), sheet);
        if (!record)
            continue;
        const qint64 tableRow = record->number();
        if (!TextServices::trimmed(sheet.rawValue(tableRow, column)).isEmpty()
            || !TextServices::trimmed(sheet.displayValue(tableRow, column)).isEmpty())
            return row;
    }
    return std::nullopt;
}

bool CellEditing::neighbourHasDataBeside(
    qint64 topDisplayRow, qint64 bottomDisplayRow, qint64 neighbourDisplayColumn, const VisibleGrid& grid)
{
    const qint64 rowCount = grid.rows.size();
    if (bottomDisplayRow < topDisplayRow || rowCount < topDisplayRow)
        return false;
    const SpreadsheetSheet& active = m_store.workbook().activeSheet();
    for (qint64 row = topDisplayRow; row <= std::min(bottomDisplayRow, rowCount); ++row) {
        if (holdsData(actualCell(grid, active, row, neighbourDisplayColumn)))
            return true;
    }
    return false;
}

bool CellEditing::holdsData(const CellAddress& address) const
{
    const ViewCell shown(address);
    const StoreGridData& grid = m_areas.gridData();
    return !TextServices::trimmed(grid.rawValue(shown)).isEmpty()
        || !TextServices::trimmed(grid.displayValue(shown)).isEmpty();
}

} // namespace zavovoz
