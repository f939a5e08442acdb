#include "Grid/GridDisplayGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavovoz {

GridDisplayGeometry::GridDisplayGeometry(
    const GridLayout& layout, const GridRenderSnapshot& snapshot, const QRectF& visibleArea, bool usesHeaderRow)
    : m_layout(layout)
    , m_snapshot(snapshot)
    , m_visibleArea(visibleArea)
    , m_usesHeaderRow(usesHeaderRow)
{
}

bool GridDisplayGeometry::isUsableRect(const QRectF& rect)
{
    if (rect.isNull() || rect.isEmpty())
        return false;
    return std::isfinite(rect.left()) && std::isfinite(rect.top()) && std::isfinite(rect.right())
        && std::isfinite(rect.bottom()) && std::isfinite(rect.width()) && std::isfinite(rect.height());
}

QRectF GridDisplayGeometry::visibleArea(const QRectF& visibleRect, const QRectF& bounds)
{
    if (isUsableRect(visibleRect) && isUsableRect(bounds)) {
        const QRectF shown = visibleRect.intersected(bounds);
        if (isUsableRect(shown))
            return shown;
    }
    if (isUsableRect(bounds))
        return bounds;
    return QRectF();
}

bool GridDisplayGeometry::contains(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

double GridDisplayGeometry::headerBandTop() const { return std::max(0.0, m_visibleArea.top()); }

QRectF GridDisplayGeometry::headerBandRect() const
{
    return QRectF(m_visibleArea.left(), headerBandTop(), m_visibleArea.width(), m_layout.columnHeaderHeight);
}

bool GridDisplayGeometry::isInColumnHeaderBand(const QPointF& point) const
{
    return point.x() >= m_layout.rowNumberWidth && contains(headerBandRect(), point);
}

bool GridDisplayGeometry::isInRowHeader(const QPointF& point) const
{
    return point.x() < m_layout.rowNumberWidth && point.y() >= m_layout.columnHeaderHeight
        && !contains(headerBandRect(), point);
}

bool GridDisplayGeometry::isInCellArea(const QPointF& point) const
{
    return point.x() >= m_layout.rowNumberWidth && point.y() >= m_layout.columnHeaderHeight
        && !contains(headerBandRect(), point);
}

QRectF GridDisplayGeometry::addColumnStripRect() const
{
    const double width = GridRenderSnapshot::addColumnWidth;
    return QRectF(m_snapshot.contentSize.width() - width, headerBandTop(), width, m_layout.columnHeaderHeight);
}

qint64 GridDisplayGeometry::displayColumn(double x) const
{
    if (!(x >= m_layout.rowNumberWidth))
        return 1;
    return m_snapshot.displayColumnAtX(x);
}

qint64 GridDisplayGeometry::displayRow(double y) const
{
    const double header = m_layout.columnHeaderHeight;
    const double height = m_layout.rowHeight;
    if (!std::isfinite(y) || !std::isfinite(header) || !(y >= header) || !std::isfinite(height) || !(height > 0))
        return 1;
    const double t = (y - header) / height;
    if (t <= 0)
        return 1;
    // Beyond the integer range the greatest integer stands for "below everything".
    if (!(t < double(std::numeric_limits<qint64>::max() - 1)))
        return std::numeric_limits<qint64>::max();
    return qint64(std::floor(t)) + 1;
}

CellAddress GridDisplayGeometry::actualPosition(qint64 displayRow, qint64 displayColumn) const
{
    return CellAddress(actualRow(displayRow, 1).row,
        displayColumn >= 1 && displayColumn <= m_snapshot.visibleGrid.columns.size()
            ? m_snapshot.visibleGrid.columns.at(displayColumn - 1)
            : displayColumn);
}

CellAddress GridDisplayGeometry::actualRow(qint64 displayRow, qint64 column) const
{
    const QList<qint64>& rows = m_snapshot.visibleGrid.rows;
    qint64 row;
    if (displayRow >= 1 && displayRow <= rows.size())
        row = rows.at(displayRow - 1);
    else
        row = m_usesHeaderRow && displayRow < std::numeric_limits<qint64>::max() ? displayRow + 1 : displayRow;
    return CellAddress(row, column);
}

QRectF GridDisplayGeometry::cellRect(qint64 displayRow, qint64 displayColumn) const
{
    const QList<double>& starts = m_snapshot.columnStarts;
    const qint64 count = starts.size();
    const qint64 k = std::min(std::max<qint64>(displayColumn, 1), count) - 1;
    const double x = count > 0 ? starts.at(k) : m_layout.rowNumberWidth;
    const double width
        = k >= 0 && k < m_snapshot.columnWidths.size() ? m_snapshot.columnWidths.at(k) : m_layout.defaultColumnWidth;
    double y = m_layout.columnHeaderHeight;
    if (displayRow >= 2 && m_snapshot.displayRowCount > 0)
        y += double(std::min(displayRow, m_snapshot.displayRowCount) - 1) * m_layout.rowHeight;
    return QRectF(x, y, width, m_layout.rowHeight);
}

QRectF GridDisplayGeometry::rectForDisplayRange(const CellAddress& first, const CellAddress& second) const
{
    const CellRange ordered(first, second);
    const QRectF topLeft = cellRect(ordered.start.row, ordered.start.column);
    const QRectF bottomRight = cellRect(ordered.end.row, ordered.end.column);
    return QRectF(topLeft.topLeft(), bottomRight.bottomRight());
}

std::optional<CellAddress> GridDisplayGeometry::cellAt(const QPointF& point) const
{
    if (!isInCellArea(point))
        return std::nullopt;
    const qint64 row = m_layout.rowAtY(point.y(), m_snapshot.visibleGrid.layoutSheet);
    return actualPosition(row, displayColumn(point.x()));
}

bool GridDisplayGeometry::holdsDisplayColumn(qint64 displayColumn) const
{
    return displayColumn >= 1 && displayColumn <= m_snapshot.visibleGrid.columns.size();
}

std::optional<CellAddress> GridDisplayGeometry::displayPosition(qint64 actualRow, qint64 actualColumn) const
{
    return m_snapshot.displayPosition(actualRow, actualColumn);
}

std::optional<CellRange> GridDisplayGeometry::displayRange(const CellRange& actualRange) const
{
    return m_snapshot.displayRange(actualRange);
}

CellAddress GridDisplayGeometry::referencedDisplayPosition(qint64 actualRow, qint64 actualColumn) const
{
    const auto row = m_snapshot.rowDisplayIndexByActual.constFind(actualRow);
    const auto column = m_snapshot.columnDisplayIndexByActual.constFind(actualColumn);
    const qint64 displayRow = row != m_snapshot.rowDisplayIndexByActual.constEnd()
        ? row.value()
        : std::max<qint64>(actualRow - (m_usesHeaderRow ? 1 : 0), 1);
    const qint64 displayColumn = column != m_snapshot.columnDisplayIndexByActual.constEnd()
        ? column.value()
        : std::clamp<qint64>(actualColumn, 1, std::max<qint64>(m_snapshot.displayColumnCount(), 1));
    return CellAddress(displayRow, displayColumn);
}

qint64 GridDisplayGeometry::lastDataRow() const
{
    const qint64 rows = std::max<qint64>(m_snapshot.displayRowCount, 1);
    return m_usesHeaderRow ? rows + 1 : rows;
}

GridRowSpan GridDisplayGeometry::drawnRows(const QRectF& clip) const
{
    return GridPaging::drawnRows(clip, m_snapshot.displayRowCount, m_layout);
}

GridColumnSpan GridDisplayGeometry::drawnColumns(const QRectF& clip) const
{
    // One column more at the right, so that a column entering the area is drawn whole.
    const qint64 count = std::max<qint64>(m_snapshot.displayColumnCount(), 1);
    const qint64 first = displayColumn(clip.left());
    const qint64 last = displayColumn(clip.right() + m_layout.defaultColumnWidth);
    return { first, std::min(count, std::max(first, last)) };
}

bool GridDisplayGeometry::isSingleCellSelection(const CellRange& selectedRange)
{
    const CellRange ordered(selectedRange.start, selectedRange.end);
    return ordered.start == ordered.end;
}

QList<qint64> GridDisplayGeometry::fullySelectedRows(const CellRange& selectedRange) const
{
    const auto shown = displayRange(selectedRange);
    if (!shown)
        return {};
    const qint64 lastColumn = std::max<qint64>(m_snapshot.visibleGrid.columns.size(), 1);
    if (shown->start.column != 1 || shown->end.column != lastColumn)
        return {};
    QList<qint64> rows;
    rows.reserve(shown->end.row - shown->start.row + 1);
    for (qint64 row = shown->start.row; row <= shown->end.row; ++row)
        rows.append(actualPosition(row, 1).row);
    return rows;
}

QList<qint64> GridDisplayGeometry::fullySelectedColumns(const CellRange& selectedRange) const
{
    const CellRange ordered(selectedRange.start, selectedRange.end);
    if (ordered.start.row != firstDataRow() || ordered.end.row != lastDataRow())
        return {};
    const auto& indexes = m_snapshot.columnDisplayIndexByActual;
    const auto left = indexes.constFind(selectedRange.start.column);
    const auto right = indexes.constFind(selectedRange.end.column);
    if (left == indexes.constEnd() || right == indexes.constEnd())
        return {};
    const qint64 first = std::min(left.value(), right.value());
    const qint64 last = std::max(left.value(), right.value());
    QList<qint64> columns;
    for (qint64 column = first; column <= last; ++column) {
        if (holdsDisplayColumn(column))
            columns.append(m_snapshot.visibleGrid.columns.at(column - 1));
    }
    return columns;
}

} // namespace zavovoz
