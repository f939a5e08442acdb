// Pressing the pointer in the grid: a press is sorted into the grid's regions, selects cells,
// ranges, whole rows or columns, starts a drag or picks a formula reference; a double-click on
// a column's edge fits its width.
#include "Grid/SpreadsheetGridView.h"

#include "Store/AutomationManagement/StoreButtonRuns.h"

#include "DesignSystem/FontToken.h"
#include "Grid/GridCellText.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridMetrics.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace zavovoz {

namespace {

// What a fit adds to a measured text: room for the header's type symbol, and the cell's
// padding.
constexpr double titleFitPadding = 41;
constexpr double cellFitPadding = 18;

CellAddress rangeTopLeft(const CellRange& range)
{
    return CellAddress(std::min(range.start.row, range.end.row), std::min(range.start.column, range.end.column));
}

} // namespace

// --- press ---

void SpreadsheetGridView::pressAt(Qt::KeyboardModifiers modifiers, int clickCount, const QPointF& point)
{
    const Clicks clicks = clickCount == 2 ? Clicks::twice : Clicks::single;
    if (m_formulaAssist.wantsReference()) {
        const GridRenderSnapshot snapshot = renderSnapshot();
        m_formulaAssist.pickReference(modifiers, point, displayGeometry(snapshot));
        return;
    }
    takeKeyboardFocus();
    m_editors.commitCellEdit(FocusAfterEdit::grid);
    m_editors.commitHeaderEdit(std::nullopt, FocusAfterEdit::grid);
    updateContent();

    // Taken after the commits, which may have changed what the grid shows.
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    if (geometry.isInColumnHeaderBand(point)) {
        pressColumnHeader(modifiers, clicks, point, geometry);
        return;
    }
    const GridCellFacts facts = GridCellFacts::fromStore(m_store.gridData(), shownCopiedRange(snapshot));
    const GridHitRegions hits(geometry, facts);
    if (const std::optional<CellAddress> cell = hits.expandControlHit(point)) {
        m_editors.openExpandedEditor(cell->row, cell->column, std::nullopt, std::nullopt);
        return;
    }
    if (!hits.selectionIsCopiedRange() && hits.fillHandleHit(point)) {
        pressFillHandle(clicks, geometry, facts);
        return;
    }
    if (geometry.isInRowHeader(point)) {
        pressRowNumber(modifiers, point, geometry);
        return;
    }
    pressCell(modifiers, clicks, point, geometry, hits);
}

void SpreadsheetGridView::pressColumnHeader(
    Qt::KeyboardModifiers modifiers, Clicks clicks, const QPointF& point, const GridDisplayGeometry& geometry)
{
    if (const std::optional<std::pair<qint64, qint64>> edge = GridPointerDrag::columnResizeTarget(point, geometry)) {
        if (clicks == Clicks::twice) {
            fitColumnWidth(edge->second);
            return;
        }
        m_pointerDrag.setState(GridDragState {
            GridDragState::ResizingColumn { edge->second, point.x(), m_store.views().columnWidth(edge->second) } });
        updateContent();
        return;
    }
    const QRectF strip = geometry.addColumnStripRect();
    if (GridDisplayGeometry::contains(strip, point)) {
        presentColumnCreation(m_store.workbook().activeSheet().columnCountHint() + 1, strip);
        return;
    }
    const qint64 displayColumn = geometry.displayColumn(point.x());
    const qint64 column = geometry.actualPosition(1, displayColumn).column;
    if (clicks == Clicks::twice) {
        m_editors.beginHeaderEditing(column, geometry.snapshot());
        return;
    }
    const qint64 firstRow = geometry.firstDataRow();
    const qint64 lastRow = geometry.lastDataRow();
    if (modifiers & Qt::ControlModifier) {
        toggleDiscontiguousColumn(column, firstRow, lastRow, geometry);
        m_pointerDrag.setState(std::nullopt);
        updateContent();
        return;
    }
    clearDiscontiguousSelection();
    const qint64 pressed = std::max<qint64>(column, 1);
    if (modifiers & Qt::ShiftModifier) {
        const CellRange range = m_store.selectedRange();
        const qint64 held = std::max<qint64>(1, std::min(range.start.column, range.end.column));
        selectAndShow(CellAddress(firstRow, pressed),
            CellAddress(firstRow, std::max<qint64>(1, std::min(column, held))),
            CellAddress(std::max<qint64>(lastRow, 1), std::max(column, held)));
        m_pointerDrag.setState(std::nullopt);
        updateContent();
        return;
    }
    selectAndShow(CellAddress(firstRow, pressed), CellAddress(firstRow, pressed),
        CellAddress(std::max<qint64>(lastRow, 1), pressed));
    m_pointerDrag.setState(
        GridDragState { GridDragState::MovingColumn { displayColumn, displayColumn, point.x(), false } });
    m_pointerDrag.scheduleColumnDragActivation(displayColumn);
    updateContent();
}

void SpreadsheetGridView::pressFillHandle(
    Clicks clicks, const GridDisplayGeometry& geometry, const GridCellFacts& facts)
{
    if (!facts.canEdit)
        return;
    const CellRange selected = m_store.selectedRange();
    const CellRange source = m_store.visibleGrid().selectionCorners(selected.start, selected.end);
    if (clicks == Clicks::twice) {
        if (m_store.ensureCanEdit()) {
            const ViewCell start(source.start);
            const ViewCell end(source.end);
            const std::optional<ViewRow> row = m_store.editing().fillDownTargetRow(start, end);
            if (!row)
                m_store.setStatusText(QStringLiteral("No adjacent data to fill"));
            else
                m_store.editing().fill(start, end, *row);
        }
        updateContent();
        return;
    }
    qint64 bottom = source.end.row;
    if (const std::optional<CellRange> shown = geometry.displayRange(source))
        bottom = shown->end.row;
    else if (const std::optional<CellAddress> end
        = m_store.visibleGrid().displayPosition(source.end.row, source.end.column))
        bottom = end->row;
    m_pointerDrag.setState(GridDragState { GridDragState::Filling { source, source.end.row, bottom } });
}

void SpreadsheetGridView::pressRowNumber(
    Qt::KeyboardModifiers modifiers, const QPointF& point, const GridDisplayGeometry& geometry)
{
    const GridRenderSnapshot& snapshot = geometry.snapshot();
    const qint64 displayRow = m_layout.rowAtY(point.y(), snapshot.visibleGrid.layoutSheet);
    const qint64 row = geometry.actualPosition(displayRow, 1).row;
    const QList<qint64>& columns = snapshot.visibleGrid.columns;
    const qint64 firstColumn = columns.isEmpty() ? 1 : columns.first();
    const qint64 lastColumn = columns.isEmpty() ? m_store.workbook().activeSheet().columnCountHint() : columns.last();
    if (modifiers & Qt::ControlModifier) {
        toggleDiscontiguousRow(row, firstColumn, lastColumn, geometry);
        m_pointerDrag.setState(std::nullopt);
        updateContent();
        return;
    }
    clearDiscontiguousSelection();
    const qint64 last = std::max<qint64>(lastColumn, 1);
    if (modifiers & Qt::ShiftModifier) {
        const CellRange range = m_store.selectedRange();
        const CellAddress selected = m_store.selectedCell().address();
        std::optional<CellAddress> anchor = geometry.displayPosition(range.start.row, range.start.column);
        if (!anchor)
            anchor = geometry.displayPosition(selected.row, selected.column);
        const qint64 anchorRow = anchor ? anchor->row : displayRow;
        const qint64 low = geometry.actualPosition(std::min(displayRow, anchorRow), 1).row;
        const qint64 high = geometry.actualPosition(std::max(displayRow, anchorRow), 1).row;
        selectAndShow(CellAddress(row, firstColumn), CellAddress(low, firstColumn), CellAddress(high, last));
        m_pointerDrag.setState(std::nullopt);
        updateContent();
        return;
    }
    selectAndShow(CellAddress(row, firstColumn), CellAddress(row, firstColumn), CellAddress(row, last));
    const SheetView view = m_store.workbook().activeSheet().activeView();
    if (!view.activeFilters().isEmpty() || !view.sorts.isEmpty())
        m_store.setStatusText(QStringLiteral("Clear filters and sorts before moving rows"));
    else
        m_pointerDrag.setState(GridDragState { GridDragState::MovingRow { row, row } });
    updateContent();
}

void SpreadsheetGridView::pressCell(Qt::KeyboardModifiers modifiers, Clicks clicks, const QPointF& point,
    const GridDisplayGeometry& geometry, const GridHitRegions& hits)
{
    const CellAddress cell = GridPointerDrag::cellUnder(point, geometry);
    clearDiscontiguousSelection();
    if (const std::optional<CellAddress> button = hits.buttonCell(point)) {
        pressButton(button->row, button->column);
        updateContent();
        return;
    }
    if (hits.linkedRecordAddControlHit(point)) {
        selectAndShow(cell, cell, cell);
        m_pointerDrag.setState(std::nullopt);
        openLinkedRecordPicker(cell.row, cell.column);
        return;
    }
    if (const std::optional<CellAddress> checkbox = hits.checkboxHit(point)) {
        selectAndShow(*checkbox, *checkbox, *checkbox);
        m_pointerDrag.setState(std::nullopt);
        toggleBooleanCell(checkbox->row, checkbox->column);
        return;
    }
    CellAddress anchor = cell;
    if (modifiers & Qt::ShiftModifier)
        anchor = rangeTopLeft(m_store.selectedRange());
    selectAndShow(anchor, anchor, cell);
    m_pointerDrag.setState(GridDragState { GridDragState::Selecting { anchor } });
    updateContent();
    if (clicks == Clicks::twice) {
        m_pointerDrag.setState(std::nullopt);
        beginEditingSelectedCell(std::nullopt);
    }
}

void SpreadsheetGridView::selectAndShow(const CellAddress& cell, const CellAddress& from, const CellAddress& to)
{
    m_store.selection().setSelectedCell(ViewCell(cell));
    m_store.selection().setSelectedRange(CellRange::asWritten(from, to));
    // The raw text of the record the row shows.
    m_store.gridSession().setFormulaText(m_store.selection().selectedRawText());
}

void SpreadsheetGridView::pressButton(qint64 row, qint64 column)
{
    // The button of the record the row shows.
    if (const std::optional<TableCell> cell = m_store.selection().tableCell(ViewCell(row, column)))
        m_store.buttonRuns().pressButton(*cell);
}

// --- discontiguous rows and columns ---

void SpreadsheetGridView::clearDiscontiguousSelection()
{
    if (m_discontiguous.rows.isEmpty() && m_discontiguous.columns.isEmpty())
        return;
    m_discontiguous.rows.clear();
    m_discontiguous.columns.clear();
}

namespace {

// The member that stays the primary selection after a toggle of `toggled`.
qint64 primaryMember(const QSet<qint64>& members, qint64 toggled)
{
    if (members.contains(toggled) || members.isEmpty())
        return toggled;
    return *std::max_element(members.cbegin(), members.cend());
}

void toggle(QSet<qint64>& members, qint64 value)
{
    if (!members.remove(value))
        members.insert(value);
}

} // namespace

void SpreadsheetGridView::toggleDiscontiguousColumn(
    qint64 column, qint64 firstRow, qint64 lastRow, const GridDisplayGeometry& geometry)
{
    m_discontiguous.rows.clear();
    if (m_discontiguous.columns.isEmpty()) {
        const QList<qint64> whole = geometry.fullySelectedColumns(m_store.selectedRange());
        m_discontiguous.columns = QSet<qint64>(whole.cbegin(), whole.cend());
    }
    toggle(m_discontiguous.columns, column);
    const qint64 primary = std::max<qint64>(primaryMember(m_discontiguous.columns, column), 1);
    const qint64 top = std::max<qint64>(firstRow, 1);
    selectAndShow(
        CellAddress(top, primary), CellAddress(top, primary), CellAddress(std::max<qint64>(lastRow, 1), primary));
}

void SpreadsheetGridView::toggleDiscontiguousRow(
    qint64 row, qint64 firstColumn, qint64 lastColumn, const GridDisplayGeometry& geometry)
{
    m_discontiguous.columns.clear();
    if (m_discontiguous.rows.isEmpty()) {
        const QList<qint64> whole = geometry.fullySelectedRows(m_store.selectedRange());
        m_discontiguous.rows = QSet<qint64>(whole.cbegin(), whole.cend());
    }
    toggle(m_discontiguous.rows, row);
    const qint64 primary = std::max<qint64>(primaryMember(m_discontiguous.rows, row), 1);
    const qint64 left = std::max<qint64>(firstColumn, 1);
    selectAndShow(
        CellAddress(primary, left), CellAddress(primary, left), CellAddress(primary, std::max<qint64>(lastColumn, 1)));
}

// --- fitting a column ---

void SpreadsheetGridView::fitColumnWidth(qint64 column)
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    if (column < 1 || column > table.columnCountHint())
        return;
    const QFontMetricsF headerMetrics(FontToken { 12, QFont::Normal }.font());
    const QFontMetricsF cellMetrics(FontToken { 13, QFont::Normal }.font());
    const QString title = m_store.views().columnTitle(column);
    double wanted = headerMetrics.horizontalAdvance(GridCellText::singleLinePreview(title)) + titleFitPadding;
    const StoreGridData& shown = m_store.gridData();
    // A table whole in memory holds every record, the ones past the loaded rows too; a table
    // still opening has only the loaded rows to measure.
    const bool wholeTable = table.recordsLoaded();
    for (qint64 row = 1; row <= table.rowCountHint(); ++row) {
        QString text;
        if (wholeTable) {
            text = table.displayValue(row, column);
        } else {
            const StoreGridData::TableDataWindowCellLookup lookup
                = shown.tableDataWindowCellLookup(ViewCell(row, column));
            if (lookup.kind == StoreGridData::TableDataWindowCellLookup::Kind::cell)
                text = lookup.cell.shownText();
            else if (lookup.kind == StoreGridData::TableDataWindowCellLookup::Kind::noWindow)
                text = table.displayValue(row, column);
        }
        if (text.isEmpty())
            continue;
        wanted
            = std::max(wanted, cellMetrics.horizontalAdvance(GridCellText::singleLinePreview(text)) + cellFitPadding);
    }
    const double current = m_store.views().columnWidth(column);
    const double target = std::min(GridMetrics::maximumExpandedColumnWidth, std::max(current, std::ceil(wanted)));
    // A fit never narrows a column.
    if (current < target) {
        m_store.views().resizeColumn(column, target);
        refreshFromStore();
    } else {
        m_store.setStatusText(title + QStringLiteral(" already fits"));
    }
}

} // namespace zavovoz
