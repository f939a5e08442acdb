#include "Grid/GridPointerDrag.h"

#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridFormulaAssist.h"
#include "Grid/GridMetrics.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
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

constexpr double dropGlideFactor = 0.32;
constexpr double dropSnapDistance = 0.5;
// A held column header starts its move preview after this long.
constexpr int columnDragPreviewDelayMs = 300;
constexpr int columnDropAnimationIntervalMs = 1000 / 60;

} // namespace

GridPointerDrag::GridPointerDrag(SpreadsheetGridView& grid, SpreadsheetStore& store)
    : m_grid(grid)
    , m_store(store)
{
}

std::optional<qint64> GridPointerDrag::fillDragEndDisplayRow() const
{
    if (m_state) {
        if (const auto* filling = m_state->as<GridDragState::Filling>())
            return filling->endDisplayRow;
    }
    return std::nullopt;
}

CellAddress GridPointerDrag::cellUnder(const QPointF& point, const GridDisplayGeometry& geometry)
{
    const qint64 displayRow = geometry.layout().rowAtY(point.y(), geometry.snapshot().visibleGrid.layoutSheet);
    return geometry.actualPosition(displayRow, geometry.displayColumn(point.x()));
}

// --- moves of the pointer ---

void GridPointerDrag::dragTo(const QPointF& point)
{
    if (!m_state)
        return;
    const GridRenderSnapshot snapshot = m_grid.renderSnapshot();
    const GridDisplayGeometry geometry = m_grid.displayGeometry(snapshot);
    if (const auto* selecting = m_state->as<GridDragState::Selecting>()) {
        m_store.selection().selectCell(ViewCell(selecting->anchor), ViewCell(cellUnder(point, geometry)));
    } else if (const auto* picking = m_state->as<GridDragState::SelectingFormula>()) {
        m_grid.formulaAssist().updateReference(picking->anchor, cellUnder(point, geometry));
    } else if (const auto* filling = m_state->as<GridDragState::Filling>()) {
        dragFillHandle(*filling, point, geometry);
    } else if (const auto* movingRow = m_state->as<GridDragState::MovingRow>()) {
        dragMovingRow(*movingRow, point, geometry);
    } else if (const auto* movingColumn = m_state->as<GridDragState::MovingColumn>()) {
        dragMovingColumn(*movingColumn, point, geometry);
    } else if (const auto* resizing = m_state->as<GridDragState::ResizingColumn>()) {
        dragResizingColumn(*resizing, point);
    }
    autoscroll(point);
    m_grid.updateContent();
}

void GridPointerDrag::dragFillHandle(
    GridDragState::Filling filling, const QPointF& point, const GridDisplayGeometry& geometry)
{
    const auto [top, bottom] = fillSourceDisplayRows(filling.source, geometry);
    const qint64 pointed = geometry.displayRow(point.y());
    // Above the source the end follows the pointer (a release then fills nothing); from the
    // source's first row on it never ends inside the source.
    const qint64 endDisplayRow = pointed >= top ? std::max(pointed, bottom) : pointed;
    filling.endDisplayRow = endDisplayRow;
    filling.endRow = geometry.actualRow(endDisplayRow, filling.source.end.column).row;
    m_state = GridDragState { filling };
    m_grid.refreshFromStore();
}

std::pair<qint64, qint64> GridPointerDrag::fillSourceDisplayRows(
    const CellRange& source, const GridDisplayGeometry& geometry)
{
    if (const std::optional<CellRange> shown = geometry.displayRange(source))
        return { shown->start.row, shown->end.row };
    StoreVisibleGrid& shownGrid = m_store.visibleGrid();
    const auto shownRow = [&shownGrid](const CellAddress& corner) {
        const std::optional<CellAddress> position = shownGrid.displayPosition(corner.row, corner.column);
        return position ? position->row : corner.row;
    };
    return { shownRow(source.start), shownRow(source.end) };
}

void GridPointerDrag::dragMovingRow(
    const GridDragState::MovingRow& moving, const QPointF& point, const GridDisplayGeometry& geometry)
{
    const qint64 displayRow = m_grid.layout().rowAtY(point.y(), geometry.snapshot().visibleGrid.layoutSheet);
    m_state = GridDragState { GridDragState::MovingRow { moving.source, geometry.actualPosition(displayRow, 1).row } };
}

void GridPointerDrag::dragMovingColumn(
    const GridDragState::MovingColumn& moving, const QPointF& point, const GridDisplayGeometry& geometry)
{
    const qint64 target = geometry.displayColumn(point.x());
    m_state
        = GridDragState { GridDragState::MovingColumn { moving.source, target, point.x(), moving.isPreviewVisible } };
    if (moving.isPreviewVisible)
        updateColumnDropTarget(target, geometry.snapshot().visibleGrid.layoutSheet, DropLineMotion::glides);
}

void GridPointerDrag::dragResizingColumn(const GridDragState::ResizingColumn& resizing, const QPointF& point)
{
    // The snapshot cache keeps the width within the metrics' limits.
    if (m_grid.snapshotCache().setLiveColumnWidth(point.x() + resizing.startWidth - resizing.startX, resizing.column))
        m_grid.updateContent();
    m_grid.refreshFromStore();
}

void GridPointerDrag::autoscroll(const QPointF& point)
{
    const QPointF shown = m_grid.viewportPoint(point);
    const QRect area = m_grid.viewport()->rect();
    const auto overshoot = [](double position, int length) {
        if (position < 0)
            return int(std::floor(position));
        if (position > length)
            return int(std::ceil(position - length));
        return 0;
    };
    if (const int dx = overshoot(shown.x(), area.width()))
        m_grid.horizontalScrollBar()->setValue(m_grid.horizontalScrollBar()->value() + dx);
    if (const int dy = overshoot(shown.y(), area.height()))
        m_grid.verticalScrollBar()->setValue(m_grid.verticalScrollBar()->value() + dy);
}

// --- release ---

void GridPointerDrag::release()
{
    if (m_state) {
        const GridDragState state = *m_state;
        SpreadsheetStore& store = m_store;
        if (const auto* filling = state.as<GridDragState::Filling>()) {
            const GridRenderSnapshot snapshot = m_grid.renderSnapshot();
            const auto bottom = fillSourceDisplayRows(filling->source, m_grid.displayGeometry(snapshot)).second;
            // The fill runs only downwards from the handle.
            if (filling->endDisplayRow > bottom)
                store.editing().fill(
                    ViewCell(filling->source.start), ViewCell(filling->source.end), ViewRow(filling->endRow));
        } else if (const auto* movingRow = state.as<GridDragState::MovingRow>()) {
            const SpreadsheetSheet& table = store.workbook().activeSheet();
            const std::optional<TableRow> from = store.selection().tableRow(ViewRow(movingRow->source), table);
            const std::optional<TableRow> to = store.selection().tableRow(ViewRow(movingRow->target), table);
            if (from && to)
                store.structure().moveRows(*from, *to);
        } else if (const auto* movingColumn = state.as<GridDragState::MovingColumn>()) {
            store.views().moveColumnInActiveView(movingColumn->source, movingColumn->target);
        } else if (const auto* resizing = state.as<GridDragState::ResizingColumn>()) {
            commitLiveColumnWidth(resizing->column);
        }
    }
    end();
}

void GridPointerDrag::commitLiveColumnWidth(qint64 column)
{
    // A press on an edge without a drag stores nothing.
    const std::optional<double> width = m_grid.snapshotCache().takeLiveColumnWidth(column);
    if (!width)
        return;
    // The width belongs to the active view, not to the table.
    m_store.views().resizeColumn(column, *width);
}

void GridPointerDrag::end()
{
    m_state.reset();
    stopTimer(m_columnDragActivationTimer);
    stopColumnDropAnimation();
    m_grid.refreshFromStore();
}

void GridPointerDrag::reset()
{
    m_state.reset();
    stopTimer(m_columnDropAnimationTimer);
    stopTimer(m_columnDragActivationTimer);
}

// --- resizing ---

std::optional<std::pair<qint64, qint64>> GridPointerDrag::columnResizeTarget(
    const QPointF& point, const GridDisplayGeometry& geometry)
{
    const GridRenderSnapshot& snapshot = geometry.snapshot();
    const qint64 count = snapshot.visibleGrid.layoutSheet.columnCountHint();
    if (count <= 0)
        return std::nullopt;
    const QList<qint64>& shown = snapshot.visibleGrid.columns;
    const auto grabs = [&](qint64 displayColumn) {
        return displayColumn >= 1 && displayColumn <= count && displayColumn <= shown.size()
            && std::abs(point.x() - geometry.cellRect(1, displayColumn).right()) <= GridMetrics::columnResizeHitWidth;
    };
    const qint64 under = geometry.displayColumn(point.x());
    // Where two grab zones meet, the column under the pointer wins.
    for (const qint64 candidate : { under, under - 1 }) {
        if (candidate >= 1 && grabs(candidate))
            return std::pair(candidate, shown.at(candidate - 1));
    }
    return std::nullopt;
}

// --- moving columns ---

void GridPointerDrag::scheduleColumnDragActivation(qint64 sourceColumn)
{
    stopTimer(m_columnDragActivationTimer);
    auto* timer = new QTimer(&m_grid);
    timer->setSingleShot(true);
    timer->setInterval(columnDragPreviewDelayMs);
    QPointer<SpreadsheetGridView> grid(&m_grid);
    QObject::connect(timer, &QTimer::timeout, &m_grid, [grid, sourceColumn] {
        if (grid)
            grid->pointerDrag().activateColumnDragPreview(sourceColumn);
    });
    m_columnDragActivationTimer = timer;
    timer->start();
}

bool GridPointerDrag::isColumnDragPreviewPending() const
{
    return m_columnDragActivationTimer && m_columnDragActivationTimer->isActive();
}

void GridPointerDrag::activateColumnDragPreview(qint64 sourceColumn)
{
    if (!m_state)
        return;
    const auto* moving = m_state->as<GridDragState::MovingColumn>();
    if (!moving || moving->source != sourceColumn || moving->isPreviewVisible)
        return;
    GridDragState::MovingColumn shown = *moving;
    shown.isPreviewVisible = true;
    m_state = GridDragState { shown };
    const SpreadsheetSheet& layoutSheet = m_grid.renderSnapshot().visibleGrid.layoutSheet;
    const qint64 count = std::max<qint64>(layoutSheet.columnCountHint(), 1);
    const double x = m_grid.layout().leftEdge(std::clamp<qint64>(shown.target, 1, count), layoutSheet);
    m_targetColumnDropX = x;
    m_animatedColumnDropX = x;
    m_grid.updateContent();
}

void GridPointerDrag::updateColumnDropTarget(
    qint64 displayColumn, const SpreadsheetSheet& layoutSheet, DropLineMotion motion)
{
    const qint64 count = layoutSheet.columnCountHint();
    const qint64 column = count > 0 ? std::clamp<qint64>(displayColumn, 1, count) : 1;
    const double x = m_grid.layout().cellRect(1, column, layoutSheet).left();
    m_targetColumnDropX = x;
    if (motion == DropLineMotion::jumps || !m_animatedColumnDropX) {
        m_animatedColumnDropX = x;
        m_grid.updateContent();
        return;
    }
    if (m_columnDropAnimationTimer)
        return;
    auto* timer = new QTimer(&m_grid);
    timer->setInterval(columnDropAnimationIntervalMs);
    QPointer<SpreadsheetGridView> grid(&m_grid);
    QObject::connect(timer, &QTimer::timeout, &m_grid, [grid] {
        if (grid)
            grid->pointerDrag().stepColumnDropAnimation();
    });
    m_columnDropAnimationTimer = timer;
    timer->start();
}

void GridPointerDrag::stepColumnDropAnimation()
{
    const auto* moving = m_state ? m_state->as<GridDragState::MovingColumn>() : nullptr;
    if (!moving || !moving->isPreviewVisible || !m_animatedColumnDropX || !m_targetColumnDropX) {
        stopColumnDropAnimation();
        return;
    }
    // The timer keeps ticking once the line has landed, until the drag ends.
    const double remaining = *m_targetColumnDropX - *m_animatedColumnDropX;
    if (std::abs(remaining) < dropSnapDistance)
        m_animatedColumnDropX = *m_targetColumnDropX;
    else
        m_animatedColumnDropX = *m_animatedColumnDropX + remaining * dropGlideFactor;
    m_grid.updateContent();
}

void GridPointerDrag::stopColumnDropAnimation()
{
    stopTimer(m_columnDropAnimationTimer);
    m_animatedColumnDropX.reset();
    m_targetColumnDropX.reset();
}

void GridPointerDrag::stopTimer(QPointer<QTimer>& timer)
{
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = nullptr;
}

} // namespace zavovoz
