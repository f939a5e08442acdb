#include "Grid/GridHoverRegions.h"

#include "Grid/GridCellText.h"

#include <algorithm>

namespace zavovoz {

GridHoverRegions::GridHoverRegions(
    const GridDisplayGeometry& geometry, const GridHitRegions& hitRegions, const GridCellFacts& facts)
    : m_geometry(geometry)
    , m_hitRegions(hitRegions)
    , m_facts(facts)
{
}

GridHover GridHoverRegions::hoverAt(const QPointF& point) const
{
    GridHover hover;
    hover.buttonCell = m_hitRegions.buttonCell(point);
    hover.booleanCell = m_hitRegions.booleanCell(point);
    hover.isAddColumnHovered = GridDisplayGeometry::contains(m_geometry.addColumnStripRect(), point);
    return hover;
}

GridColumnSpan GridHoverRegions::visibleColumns() const
{
    const QRectF visible = m_geometry.visibleArea();
    const qint64 starts = std::max<qint64>(m_geometry.snapshot().displayColumnCount(), 1);
    const qint64 first = std::min(m_geometry.displayColumn(visible.left()), starts);
    const qint64 last
        = std::min(m_geometry.displayColumn(visible.right() + m_geometry.layout().defaultColumnWidth), starts);
    return { first, last };
}

QList<GridCursorRect> GridHoverRegions::cursorRects() const
{
    QList<GridCursorRect> rects;
    addColumnEdges(rects);
    rects.append({ m_geometry.addColumnStripRect(), Qt::PointingHandCursor });
    if (const std::optional<QRectF> expand = m_hitRegions.expandControlRect())
        rects.append({ *expand, Qt::PointingHandCursor });
    addLinkedRecordAddControl(rects);
    addCellControls(rects);
    return rects;
}

Qt::CursorShape GridHoverRegions::cursorAt(const QList<GridCursorRect>& rects, const QPointF& point)
{
    for (const GridCursorRect& rect : rects) {
        if (GridDisplayGeometry::contains(rect.rect, point))
            return rect.shape;
    }
    return Qt::ArrowCursor;
}

void GridHoverRegions::addColumnEdges(QList<GridCursorRect>& rects) const
{
    const GridColumnSpan columns = visibleColumns();
    const qint64 shown = m_geometry.snapshot().visibleGrid.columns.size();
    const double top = m_geometry.headerBandTop();
    const double height = m_geometry.layout().columnHeaderHeight;
    for (qint64 column = columns.first; column <= columns.last && column <= shown; ++column) {
        const double right = m_geometry.cellRect(1, column).right();
        rects.append({ QRectF(right - columnEdgeHalfWidth, top, 2 * columnEdgeHalfWidth, height), Qt::SplitHCursor });
    }
}

void GridHoverRegions::addLinkedRecordAddControl(QList<GridCursorRect>& rects) const
{
    const CellAddress& selected = m_facts.selectedCell;
    if (!m_facts.canEdit || !GridDisplayGeometry::isSingleCellSelection(m_facts.selectedRange))
        return;
    if (selected.row < m_geometry.firstDataRow() || !m_facts.isLinkedRecordCell
        || !m_facts.isLinkedRecordCell(selected.row, selected.column))
        return;
    const QString text = m_facts.displayValue ? m_facts.displayValue(selected.row, selected.column) : QString();
    if (!GridCellText::delimitedValues(text, GridCellText::maximumDelimitedPreviewValues).isEmpty())
        return;
    const std::optional<CellAddress> shown = m_geometry.displayPosition(selected.row, selected.column);
    if (!shown)
        return;
    rects.append({ GridHitRegions::linkedRecordAddControlRect(m_geometry.cellRect(shown->row, shown->column)),
        Qt::PointingHandCursor });
}

void GridHoverRegions::addCellControls(QList<GridCursorRect>& rects) const
{
    const GridRowSpan rows = m_geometry.drawnRows(m_geometry.visibleArea());
    const GridColumnSpan columns = visibleColumns();
    for (qint64 row = rows.first; row <= rows.last; ++row) {
        for (qint64 column = columns.first; column <= columns.last; ++column) {
            if (!m_geometry.holdsDisplayColumn(column))
                continue;
            const CellAddress actual = m_geometry.actualPosition(row, column);
            const QRectF cell = m_geometry.cellRect(row, column);
            if (m_facts.isButtonCell && m_facts.isButtonCell(actual.row, actual.column) && m_facts.rowHasData
                && m_facts.rowHasData(actual.row)) {
                const QString label = m_facts.buttonLabel ? m_facts.buttonLabel(actual.column) : QString();
                rects.append({ m_hitRegions.buttonRect(label, cell), Qt::PointingHandCursor });
                continue;
            }
            if (m_facts.canEdit && actual.row >= m_geometry.firstDataRow() && m_facts.columnType
                && m_facts.columnType(actual.column) == SheetColumnType::boolean) {
                const double outset = GridHitRegions::booleanCheckboxHitOutset;
                rects.append({ GridHitRegions::checkboxRect(cell).adjusted(-outset, -outset, outset, outset),
                    Qt::PointingHandCursor });
            }
        }
    }
}

} // namespace zavovoz
