// Moving rows and columns and resizing columns: the grab zone of a column edge, live widths
// stored only at the release, the automatic fit, and the column move whose preview shows
// after a short hold and whose drop line glides to its place.
#include "Grid/SpreadsheetGridView.h"

#include "DesignSystem/FontToken.h"
#include "Grid/GridCellText.h"
#include "Grid/GridMetrics.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreViews.h"

#include <QFontMetricsF>
#include <QTimer>

#include <cmath>

namespace zavovoz {

namespace {

// What a fit adds to a measured text: room for the header's type symbol, and the cell's
// padding.
constexpr double titleFitPadding = 41;
constexpr double cellFitPadding = 18;
constexpr double dropGlideFactor = 0.32;
constexpr double dropSnapDistance = 0.5;
// A held column header starts its move preview after this long.
constexpr int columnDragPreviewDelayMs = 300;
constexpr int columnDropAnimationIntervalMs = 1000 / 60;

} // namespace

// --- resizing ---

std::optional<std::pair<qint64, qint64>> SpreadsheetGridView::columnResizeTarget(
    const QPointF& point, const GridDisplayGeometry& geometry) const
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

void SpreadsheetGridView::dragResizingColumn(const DragState::ResizingColumn& resizing, const QPointF& point)
{
    // The snapshot cache keeps the width within the metrics' limits.
    setLiveColumnWidth(point.x() + resizing.startWidth - resizing.startX, resizing.column);
    refreshFromStore();
}

void SpreadsheetGridView::setLiveColumnWidth(double width, qint64 column)
{
    if (m_snapshotCache.setLiveColumnWidth(width, column))
        markForDisplay();
}

void SpreadsheetGridView::commitLiveColumnWidth(qint64 column)
{
    // A press on an edge without a drag stores nothing.
    const std::optional<double> width = m_snapshotCache.takeLiveColumnWidth(column);
    if (!width)
        return;
    // The width belongs to the active view, not to the table.
    m_store.views().resizeColumn(column, *width);
}

void SpreadsheetGridView::fitColumnWidth(qint64 column)
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    if (column < 1 || column > table.columnCountHint())
        return;
    const QFontMetricsF headerMetrics(FontToken { 12, QFont::Normal }.font());
    const QFontMetricsF cellMetrics(FontToken { 13, QFont::Normal }.font());
    const QString title = m_store.views().columnTitle(column);
    double wanted = headerMetrics.horizontalAdvance(GridCellText::singleLinePreview(title)) + titleFitPadding;
    const CellEditing& editing = m_store.editing();
    for (qint64 row = 1; row <= table.rowCountHint(); ++row) {
        const CellEditing::TableDataWindowCellLookup lookup = editing.tableDataWindowCellLookup(row, column);
        QString text;
        if (lookup.kind == CellEditing::TableDataWindowCellLookup::Kind::cell)
            text = lookup.cell.computedValue().value_or(lookup.cell.rawValue);
        else if (lookup.kind == CellEditing::TableDataWindowCellLookup::Kind::noWindow)
            text = table.displayValue(row, column);
        if (text.isEmpty())
            continue;
        wanted
            = std::max(wanted, cellMetrics.horizontalAdvance(GridCellText::singleLinePreview(text)) + cellFitPadding);
    }
    const double current = m_store.views().columnWidth(column);
    const double target = std::min(GridMetrics::maximumFittedColumnWidth, std::max(current, std::ceil(wanted)));
    // A fit never narrows a column.
    if (current < target) {
        m_store.views().resizeColumn(column, target);
        refreshFromStore();
    } else {
        m_store.setStatusText(title + QStringLiteral(" already fits"));
    }
}

// --- moving rows ---

void SpreadsheetGridView::dragMovingRow(
    const DragState::MovingRow& moving, const QPointF& point, const GridDisplayGeometry& geometry)
{
    const qint64 displayRow = m_layout.rowAtY(point.y(), geometry.snapshot().visibleGrid.layoutSheet);
    m_dragState = DragState { DragState::MovingRow { moving.source, geometry.actualPosition(displayRow, 1).row } };
}

// --- moving columns ---

void SpreadsheetGridView::dragMovingColumn(
    const DragState::MovingColumn& moving, const QPointF& point, const GridDisplayGeometry& geometry)
{
    const qint64 target = geometry.displayColumn(point.x());
    m_dragState = DragState { DragState::MovingColumn { moving.source, target, point.x(), moving.isPreviewVisible } };
    if (moving.isPreviewVisible)
        updateColumnDropTarget(target, geometry.snapshot().visibleGrid.layoutSheet, false);
}

void SpreadsheetGridView::scheduleColumnDragActivation(qint64 sourceColumn)
{
    stopTimer(m_columnDragActivationTimer);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(columnDragPreviewDelayMs);
    QPointer<SpreadsheetGridView> view(this);
    connect(timer, &QTimer::timeout, this, [view, sourceColumn] {
        if (view)
            view->activateColumnDragPreview(sourceColumn);
    });
    m_columnDragActivationTimer = timer;
    timer->start();
}

void SpreadsheetGridView::activateColumnDragPreview(qint64 sourceColumn)
{
    if (!m_dragState)
        return;
    const auto* moving = m_dragState->as<DragState::MovingColumn>();
    if (!moving || moving->source != sourceColumn || moving->isPreviewVisible)
        return;
    DragState::MovingColumn shown = *moving;
    shown.isPreviewVisible = true;
    m_dragState = DragState { shown };
    const SpreadsheetSheet& layoutSheet = renderSnapshot().visibleGrid.layoutSheet;
    const qint64 count = std::max<qint64>(layoutSheet.columnCountHint(), 1);
    const double x = m_layout.leftEdge(std::clamp<qint64>(shown.target, 1, count), layoutSheet);
    m_targetColumnDropX = x;
    m_animatedColumnDropX = x;
    markForDisplay();
}

void SpreadsheetGridView::updateColumnDropTarget(
    qint64 displayColumn, const SpreadsheetSheet& layoutSheet, bool immediately)
{
    const qint64 count = layoutSheet.columnCountHint();
    const qint64 column = count > 0 ? std::clamp<qint64>(displayColumn, 1, count) : 1;
    const double x = m_layout.cellRect(1, column, layoutSheet).left();
    m_targetColumnDropX = x;
    if (immediately || !m_animatedColumnDropX) {
        m_animatedColumnDropX = x;
        markForDisplay();
        return;
    }
    if (m_columnDropAnimationTimer)
        return;
    auto* timer = new QTimer(this);
    timer->setInterval(columnDropAnimationIntervalMs);
    QPointer<SpreadsheetGridView> view(this);
    connect(timer, &QTimer::timeout, this, [view] {
        if (view)
            view->stepColumnDropAnimation();
    });
    m_columnDropAnimationTimer = timer;
    timer->start();
}

void SpreadsheetGridView::stepColumnDropAnimation()
{
    const auto* moving = m_dragState ? m_dragState->as<DragState::MovingColumn>() : nullptr;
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
    markForDisplay();
}

void SpreadsheetGridView::stopColumnDropAnimation()
{
    stopTimer(m_columnDropAnimationTimer);
    m_animatedColumnDropX.reset();
    m_targetColumnDropX.reset();
}

} // namespace zavovoz
