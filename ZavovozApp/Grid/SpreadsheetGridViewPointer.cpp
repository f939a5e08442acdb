// Pressing, dragging and releasing the pointer in the grid: a press is sorted into the grid's
// regions, selects cells, ranges, whole rows or columns, starts a drag or picks a formula
// reference; the release commits the drag through the store.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/CellEditorField.h"
#include "Grid/GridFormulaReferences.h"
#include "Grid/GridHitRegions.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zavovoz {

namespace {

CellAddress topLeft(const CellRange& range)
{
    return CellAddress(std::min(range.start.row, range.end.row), std::min(range.start.column, range.end.column));
}

} // namespace

// --- press ---

void SpreadsheetGridView::handleMouseDown(Qt::KeyboardModifiers modifiers, int clickCount, const QPointF& point)
{
    const bool doubleClick = clickCount == 2;
    if (m_editor && formulaReferenceInsertionRange(m_editor->text(), m_editor->caretPosition())) {
        const GridRenderSnapshot snapshot = renderSnapshot();
        pickFormulaReference(modifiers, point, displayGeometry(snapshot));
        return;
    }
    makeFirstResponder();
    commitCellEdit(true);
    commitHeaderEdit(std::nullopt, true);
    markForDisplay();

    // Taken after the commits, which may have changed what the grid shows.
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    if (geometry.isInColumnHeaderBand(point)) {
        pressColumnHeader(modifiers, doubleClick, point, geometry);
        return;
    }
    const GridCellFacts facts = GridCellFacts::fromStore(m_store, shownCopiedRange(snapshot));
    const GridHitRegions hits(geometry, facts);
    if (const std::optional<CellAddress> cell = hits.expandControlHit(point)) {
        openExpandedEditor(cell->row, cell->column, std::nullopt, 0, 0, true);
        return;
    }
    if (!hits.selectionIsCopiedRange() && hits.fillHandleHit(point)) {
        pressFillHandle(doubleClick, geometry, facts);
        return;
    }
    if (geometry.isInRowHeader(point)) {
        pressRowNumber(modifiers, point, geometry);
        return;
    }
    pressCell(modifiers, doubleClick, point, geometry, hits);
}

void SpreadsheetGridView::pressColumnHeader(
    Qt::KeyboardModifiers modifiers, bool doubleClick, const QPointF& point, const GridDisplayGeometry& geometry)
{
    if (const std::optional<std::pair<qint64, qint64>> edge = columnResizeTarget(point, geometry)) {
        if (doubleClick) {
            fitColumnWidth(edge->second);
            return;
        }
        m_dragState = DragState { DragState::ResizingColumn {
            edge->second, point.x(), m_store.views().columnWidth(edge->second) } };
        markForDisplay();
        return;
    }
    const QRectF strip = geometry.addColumnStripRect();
    if (GridDisplayGeometry::contains(strip, point)) {
        presentColumnCreation(m_store.workbook().activeSheet().columnCountHint() + 1, strip);
        return;
    }
    const qint64 displayColumn = geometry.displayColumn(point.x());
    const qint64 column = geometry.actualPosition(1, displayColumn).column;
    if (doubleClick) {
        beginHeaderEditing(column, geometry.snapshot());
        return;
    }
    const qint64 firstRow = geometry.firstDataRow();
    const qint64 lastRow = geometry.lastDataRow();
    if (modifiers & Qt::ControlModifier) {
        toggleDiscontiguousColumn(column, firstRow, lastRow, geometry);
        m_dragState.reset();
        markForDisplay();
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
        m_dragState.reset();
        markForDisplay();
        return;
    }
    selectAndShow(CellAddress(firstRow, pressed), CellAddress(firstRow, pressed),
        CellAddress(std::max<qint64>(lastRow, 1), pressed));
    m_dragState = DragState { DragState::MovingColumn { displayColumn, displayColumn, point.x(), false } };
    scheduleColumnDragActivation(displayColumn);
    markForDisplay();
}

void SpreadsheetGridView::pressFillHandle(
    bool doubleClick, const GridDisplayGeometry& geometry, const GridCellFacts& facts)
{
    if (!facts.canEdit)
        return;
    const CellRange selected = m_store.selectedRange();
    const CellRange source = m_store.visibleGrid().selectionCorners(selected.start, selected.end);
    if (doubleClick) {
        if (m_store.ensureCanEdit()) {
            const std::optional<qint64> row = m_store.editing().fillDownTargetRow(
                source.start.row, source.start.column, source.end.row, source.end.column);
            if (!row)
                m_store.setStatusText(QStringLiteral("No adjacent data to fill"));
            else
                m_store.editing().fill(source.start.row, source.start.column, source.end.row, source.end.column, *row);
        }
        markForDisplay();
        return;
    }
    qint64 bottom = source.end.row;
    if (const std::optional<CellRange> shown = geometry.displayRange(source))
        bottom = shown->end.row;
    else if (const std::optional<CellAddress> end
        = m_store.visibleGrid().displayPosition(source.end.row, source.end.column))
        bottom = end->row;
    m_dragState = DragState { DragState::Filling { source, source.end.row, bottom } };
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
        m_dragState.reset();
        markForDisplay();
        return;
    }
    clearDiscontiguousSelection();
    const qint64 last = std::max<qint64>(lastColumn, 1);
    if (modifiers & Qt::ShiftModifier) {
        const CellRange range = m_store.selectedRange();
        const CellAddress selected = m_store.selectedCell();
        std::optional<CellAddress> anchor = geometry.displayPosition(range.start.row, range.start.column);
        if (!anchor)
            anchor = geometry.displayPosition(selected.row, selected.column);
        const qint64 anchorRow = anchor ? anchor->row : displayRow;
        const qint64 low = geometry.actualPosition(std::min(displayRow, anchorRow), 1).row;
        const qint64 high = geometry.actualPosition(std::max(displayRow, anchorRow), 1).row;
        selectAndShow(CellAddress(row, firstColumn), CellAddress(low, firstColumn), CellAddress(high, last));
        m_dragState.reset();
        markForDisplay();
        return;
    }
    selectAndShow(CellAddress(row, firstColumn), CellAddress(row, firstColumn), CellAddress(row, last));
    const SheetView view = m_store.workbook().activeSheet().activeView();
    if (!view.activeFilters().isEmpty() || !view.sorts.isEmpty())
        m_store.setStatusText(QStringLiteral("Clear filters and sorts before moving rows"));
    else
        m_dragState = DragState { DragState::MovingRow { row, row } };
    markForDisplay();
}

void SpreadsheetGridView::pressCell(Qt::KeyboardModifiers modifiers, bool doubleClick, const QPointF& point,
    const GridDisplayGeometry& geometry, const GridHitRegions& hits)
{
    const CellAddress cell = cellUnder(point, geometry);
    clearDiscontiguousSelection();
    if (const std::optional<CellAddress> button = hits.buttonCell(point)) {
        pressButton(button->row, button->column);
        markForDisplay();
        return;
    }
    if (hits.linkedRecordAddControlHit(point)) {
        selectAndShow(cell, cell, cell);
        m_dragState.reset();
        openLinkedRecordPicker(cell.row, cell.column);
        return;
    }
    if (const std::optional<CellAddress> checkbox = hits.checkboxHit(point)) {
        selectAndShow(*checkbox, *checkbox, *checkbox);
        m_dragState.reset();
        toggleBooleanCell(checkbox->row, checkbox->column);
        return;
    }
    CellAddress anchor = cell;
    if (modifiers & Qt::ShiftModifier)
        anchor = topLeft(m_store.selectedRange());
    selectAndShow(anchor, anchor, cell);
    m_dragState = DragState { DragState::Selecting { anchor } };
    markForDisplay();
    if (doubleClick) {
        m_dragState.reset();
        beginEditingSelectedCell(std::nullopt);
    }
}

CellAddress SpreadsheetGridView::cellUnder(const QPointF& point, const GridDisplayGeometry& geometry) const
{
    const qint64 displayRow = m_layout.rowAtY(point.y(), geometry.snapshot().visibleGrid.layoutSheet);
    return geometry.actualPosition(displayRow, geometry.displayColumn(point.x()));
}

void SpreadsheetGridView::selectAndShow(const CellAddress& cell, const CellAddress& from, const CellAddress& to)
{
    m_store.setSelectedCell(cell);
    m_store.setSelectedRange(CellRange::asWritten(from, to));
    m_store.gridSession().setFormulaText(m_store.workbook().activeSheet().rawValue(cell.row, cell.column));
}

void SpreadsheetGridView::pressButton(qint64, qint64)
{
    // The store runs no button automations yet: the press changes nothing.
}

// --- discontiguous rows and columns ---

void SpreadsheetGridView::clearDiscontiguousSelection()
{
    if (m_discontiguousRowSelection.isEmpty() && m_discontiguousColumnSelection.isEmpty())
        return;
    m_discontiguousRowSelection.clear();
    m_discontiguousColumnSelection.clear();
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
    m_discontiguousRowSelection.clear();
    if (m_discontiguousColumnSelection.isEmpty()) {
        const QList<qint64> whole = geometry.fullySelectedColumns(m_store.selectedRange());
        m_discontiguousColumnSelection = QSet<qint64>(whole.cbegin(), whole.cend());
    }
    toggle(m_discontiguousColumnSelection, column);
    const qint64 primary = std::max<qint64>(primaryMember(m_discontiguousColumnSelection, column), 1);
    const qint64 top = std::max<qint64>(firstRow, 1);
    selectAndShow(
        CellAddress(top, primary), CellAddress(top, primary), CellAddress(std::max<qint64>(lastRow, 1), primary));
}

void SpreadsheetGridView::toggleDiscontiguousRow(
    qint64 row, qint64 firstColumn, qint64 lastColumn, const GridDisplayGeometry& geometry)
{
    m_discontiguousColumnSelection.clear();
    if (m_discontiguousRowSelection.isEmpty()) {
        const QList<qint64> whole = geometry.fullySelectedRows(m_store.selectedRange());
        m_discontiguousRowSelection = QSet<qint64>(whole.cbegin(), whole.cend());
    }
    toggle(m_discontiguousRowSelection, row);
    const qint64 primary = std::max<qint64>(primaryMember(m_discontiguousRowSelection, row), 1);
    const qint64 left = std::max<qint64>(firstColumn, 1);
    selectAndShow(
        CellAddress(primary, left), CellAddress(primary, left), CellAddress(primary, std::max<qint64>(lastColumn, 1)));
}

// --- formula references ---

GridFormulaReferences::FunctionNames SpreadsheetGridView::formulaFunctionNames()
{
    static const GridFormulaReferences::FunctionNames names = [] {
        GridFormulaReferences::FunctionNames made;
        made.range = rangeFormulaFunctions();
        for (const FormulaFunction& function : generalFormulaFunctions())
            made.general.append(function.name);
        return made;
    }();
    return names;
}

std::optional<GridTextSpan> SpreadsheetGridView::formulaReferenceInsertionRange(const QString& text, qsizetype caret)
{
    return GridFormulaReferences::referenceSpan(text, caret, formulaFunctionNames());
}

void SpreadsheetGridView::pickFormulaReference(
    Qt::KeyboardModifiers modifiers, const QPointF& point, const GridDisplayGeometry& geometry)
{
    // Only a press on a cell picks; anything else while a reference is wanted does nothing.
    if (point.x() < m_layout.rowNumberWidth || point.y() < m_layout.columnHeaderHeight
        || geometry.isInColumnHeaderBand(point))
        return;
    const CellAddress cell = cellUnder(point, geometry);
    CellAddress anchor = cell;
    if (modifiers & Qt::ShiftModifier) {
        if (m_formulaReferenceAnchor)
            anchor = *m_formulaReferenceAnchor;
        else if (m_formulaReferenceRange)
            anchor = topLeft(*m_formulaReferenceRange);
    }
    m_formulaReferenceAnchor = anchor;
    updateFormulaReference(anchor, cell);
    m_dragState = DragState { DragState::SelectingFormula { anchor } };
    if (m_editor)
        m_editor->setFocus(Qt::OtherFocusReason);
    markForDisplay();
}

void SpreadsheetGridView::updateFormulaReference(const CellAddress& anchor, const CellAddress& cell)
{
    m_formulaReferenceRange = CellRange::asWritten(anchor, cell);
    if (!m_formulaReferenceAnchor)
        m_formulaReferenceAnchor = topLeft(*m_formulaReferenceRange);
    if (!m_editor)
        return;
    const QString text = m_editor->text();
    const std::optional<GridTextSpan> span = formulaReferenceInsertionRange(text, m_editor->caretPosition());
    if (!span)
        return;
    const QString reference = GridFormulaReferences::referenceText(anchor, cell);
    QString replaced = text;
    replaced.replace(span->location, span->length, reference);
    m_editor->setText(replaced);
    const qsizetype caret = span->location + reference.size();
    m_editor->setCaretPosition(caret);
    refreshReferenceHighlight(replaced, caret);
    m_editor->setFocus(Qt::OtherFocusReason);
    markForDisplay();
}

void SpreadsheetGridView::refreshReferenceHighlight(const QString& text, qsizetype caret)
{
    const std::optional<GridTextSpan> span = formulaReferenceInsertionRange(text, caret);
    if (!span) {
        m_formulaReferenceAnchor.reset();
        m_formulaReferenceRange.reset();
        if (m_editor)
            m_editor->highlightReference(std::nullopt);
        markForDisplay();
        return;
    }
    const std::optional<CellRange> range = CellRange::fromA1Range(QStringView(text).mid(span->location, span->length));
    if (!range) {
        if (m_editor)
            m_editor->highlightReference(std::nullopt);
        markForDisplay();
        return;
    }
    m_formulaReferenceRange = *range;
    m_formulaReferenceAnchor = topLeft(*range);
    if (m_editor) {
        const std::optional<GridTextSpan> marked
            = GridFormulaReferences::highlightSpan(text, caret, formulaFunctionNames());
        m_editor->highlightReference(
            marked ? std::optional(std::pair(marked->location, marked->length)) : std::nullopt);
    }
    markForDisplay();
}

// --- drag ---

void SpreadsheetGridView::handleMouseDragged(const QPointF& point, Qt::KeyboardModifiers)
{
    if (!m_dragState)
        return;
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    if (const auto* selecting = m_dragState->as<DragState::Selecting>()) {
        m_store.selection().selectCell(selecting->anchor, cellUnder(point, geometry));
    } else if (const auto* picking = m_dragState->as<DragState::SelectingFormula>()) {
        updateFormulaReference(picking->anchor, cellUnder(point, geometry));
    } else if (const auto* filling = m_dragState->as<DragState::Filling>()) {
        dragFillHandle(*filling, point, geometry);
    } else if (const auto* movingRow = m_dragState->as<DragState::MovingRow>()) {
        dragMovingRow(*movingRow, point, geometry);
    } else if (const auto* movingColumn = m_dragState->as<DragState::MovingColumn>()) {
        dragMovingColumn(*movingColumn, point, geometry);
    } else if (const auto* resizing = m_dragState->as<DragState::ResizingColumn>()) {
        dragResizingColumn(*resizing, point);
    }
    autoscroll(point);
    markForDisplay();
}

void SpreadsheetGridView::dragFillHandle(
    DragState::Filling filling, const QPointF& point, const GridDisplayGeometry& geometry)
{
    const auto [top, bottom] = fillSourceDisplayRows(filling.source, geometry);
    const qint64 pointed = geometry.displayRow(point.y());
    // Above the source the end follows the pointer (a release then fills nothing); from the
    // source's first row on it never ends inside the source.
    const qint64 endDisplayRow = pointed >= top ? std::max(pointed, bottom) : pointed;
    filling.endDisplayRow = endDisplayRow;
    filling.endRow = geometry.actualRow(endDisplayRow, filling.source.end.column).row;
    m_dragState = DragState { filling };
    refreshFromStore();
}

std::pair<qint64, qint64> SpreadsheetGridView::fillSourceDisplayRows(
    const CellRange& source, const GridDisplayGeometry& geometry)
{
    if (const std::optional<CellRange> shown = geometry.displayRange(source))
        return { shown->start.row, shown->end.row };
    const auto shownRow = [this](const CellAddress& corner) {
        const std::optional<CellAddress> position = m_store.visibleGrid().displayPosition(corner.row, corner.column);
        return position ? position->row : corner.row;
    };
    return { shownRow(source.start), shownRow(source.end) };
}

void SpreadsheetGridView::autoscroll(const QPointF& point)
{
    const QPointF shown = viewportPoint(point);
    const QRect area = viewport()->rect();
    const auto overshoot = [](double position, int length) {
        if (position < 0)
            return int(std::floor(position));
        if (position > length)
            return int(std::ceil(position - length));
        return 0;
    };
    if (const int dx = overshoot(shown.x(), area.width()))
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    if (const int dy = overshoot(shown.y(), area.height()))
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

// --- release ---

void SpreadsheetGridView::handleMouseUp()
{
    if (m_dragState) {
        const DragState state = *m_dragState;
        if (const auto* filling = state.as<DragState::Filling>()) {
            const GridRenderSnapshot snapshot = renderSnapshot();
            const auto bottom = fillSourceDisplayRows(filling->source, displayGeometry(snapshot)).second;
            // The fill runs only downwards from the handle.
            if (filling->endDisplayRow > bottom)
                m_store.editing().fill(filling->source.start.row, filling->source.start.column, filling->source.end.row,
                    filling->source.end.column, filling->endRow);
        } else if (const auto* movingRow = state.as<DragState::MovingRow>()) {
            m_store.structure().moveRows(movingRow->source, movingRow->target);
        } else if (const auto* movingColumn = state.as<DragState::MovingColumn>()) {
            m_store.views().moveColumnInActiveView(movingColumn->source, movingColumn->target);
        } else if (const auto* resizing = state.as<DragState::ResizingColumn>()) {
            commitLiveColumnWidth(resizing->column);
        }
    }
    endPointerDrag();
}

void SpreadsheetGridView::endPointerDrag()
{
    m_dragState.reset();
    stopTimer(m_columnDragActivationTimer);
    stopColumnDropAnimation();
    refreshFromStore();
}

} // namespace zavovoz
