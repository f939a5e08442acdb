#pragma once
// What the grid shows before any press: which button cell, boolean cell and add-column strip
// lie under the pointer, and the cursor rectangles of the visible area (a left-right resize
// arrow over column edges in the header band, a pointing hand over the add-column strip, the
// expand control, the add control of an empty linked-record cell, cell buttons and
// checkboxes). Only the visible rows and columns are visited (plus one row at each end and one
// default column width at the right). Reads only; borrows the geometry, the hit regions and
// the facts. Main thread only.

#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridMetrics.h"
#include "Model/CellAddress.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <Qt>
#include <optional>

namespace zavovoz {

struct GridHover {
    std::optional<CellAddress> buttonCell; // actual cell whose button is under the pointer
    std::optional<CellAddress> booleanCell; // actual boolean data cell under the pointer
    bool isAddColumnHovered = false;

    bool isEmpty() const { return !buttonCell && !booleanCell && !isAddColumnHovered; }
    friend bool operator==(const GridHover&, const GridHover&) = default;
};

struct GridCursorRect {
    QRectF rect;
    Qt::CursorShape shape = Qt::ArrowCursor;
    friend bool operator==(const GridCursorRect&, const GridCursorRect&) = default;
};

class GridHoverRegions {
public:
    // Half of the strip around a column's right edge that resizes it.
    static constexpr double columnEdgeHalfWidth = GridMetrics::columnResizeHitWidth;

    GridHoverRegions(const GridDisplayGeometry& geometry, const GridHitRegions& hitRegions, const GridCellFacts& facts);

    GridHover hoverAt(const QPointF& point) const;
    // In the order they are added; the first that holds a point gives its cursor.
    QList<GridCursorRect> cursorRects() const;
    static Qt::CursorShape cursorAt(const QList<GridCursorRect>& rects, const QPointF& point);

private:
    void addColumnEdges(QList<GridCursorRect>& rects) const;
    void addLinkedRecordAddControl(QList<GridCursorRect>& rects) const;
    void addCellControls(QList<GridCursorRect>& rects) const;
    // Display columns from the one at the visible left edge to the one a default column width
    // past its right edge, within the column starts.
    GridColumnSpan visibleColumns() const;

    const GridDisplayGeometry& m_geometry;
    const GridHitRegions& m_hitRegions;
    const GridCellFacts& m_facts;
};

} // namespace zavovoz
