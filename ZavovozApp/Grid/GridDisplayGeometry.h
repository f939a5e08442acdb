#pragma once
// The grid's display-space geometry for one snapshot: the pinned header band, the regions a
// point falls into, the display column and row under a point, the display-to-actual mapping,
// display cell rectangles, and the selection queries that drawing, pointer handling, menus
// and keys share. Points are content positions (origin top left, y downward); display and
// actual rows and columns are 1-based. Reads only; borrows the layout and the snapshot, which
// must outlive it. Main thread only.
//
// Region tests treat rectangles as half-open: a point on the left or top edge is inside, one
// on the right or bottom edge is not.

#include "Grid/GridLayout.h"
#include "Grid/GridPaging.h"
#include "Grid/GridRenderSnapshot.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

namespace zavovoz {

// The display columns a pass draws: first...last, 1-based.
struct GridColumnSpan {
    qint64 first = 1;
    qint64 last = 1;
    friend bool operator==(const GridColumnSpan&, const GridColumnSpan&) = default;
};

class GridDisplayGeometry {
public:
    // `visibleArea` is the shown part of the content (see visibleArea()).
    GridDisplayGeometry(
        const GridLayout& layout, const GridRenderSnapshot& snapshot, const QRectF& visibleArea, bool usesHeaderRow);

    // Not null, not empty, not infinite, and every edge and size finite.
    static bool isUsableRect(const QRectF& rect);
    // The visible rectangle within the bounds when both are usable, else the bounds when
    // usable, else the zero rectangle.
    static QRectF visibleArea(const QRectF& visibleRect, const QRectF& bounds);
    // Half-open containment (left and top edges in, right and bottom out).
    static bool contains(const QRectF& rect, const QPointF& point);

    const GridLayout& layout() const { return m_layout; }
    const GridRenderSnapshot& snapshot() const { return m_snapshot; }
    const QRectF& visibleArea() const { return m_visibleArea; }
    bool usesHeaderRow() const { return m_usesHeaderRow; }

    // --- regions ---
    // max(0, top of the visible area): the column headers stay there while rows scroll.
    double headerBandTop() const;
    QRectF headerBandRect() const;
    bool isInColumnHeaderBand(const QPointF& point) const;
    bool isInRowHeader(const QPointF& point) const;
    bool isInCellArea(const QPointF& point) const;
    // The add-column header right of the last column, in the header band.
    QRectF addColumnStripRect() const;

    // --- display positions ---
    // By binary search of the column starts; 1 left of the row-number width.
    qint64 displayColumn(double x) const;
    // Not limited by the row count; 1 above the first row and for unusable metrics.
    qint64 displayRow(double y) const;
    // The actual (row, column) of a display cell: the visible grid's entries where they exist,
    // else the display numbers (rows past the loaded ones offset by the header row).
    CellAddress actualPosition(qint64 displayRow, qint64 displayColumn) const;
    // The display row mapped, the actual column passed through (at least 1).
    CellAddress actualRow(qint64 displayRow, qint64 column) const;
    // A display row past displayRowCount lies on the last row; columns beyond the starts take
    // the last start.
    QRectF cellRect(qint64 displayRow, qint64 displayColumn) const;
    // From the top-left cell's origin to the bottom-right cell's far corner (numbers below 1
    // read as 1).
    QRectF rectForDisplayRange(const CellAddress& first, const CellAddress& second) const;
    // The actual cell under a point of the cell area, row by the layout sheet's rows.
    std::optional<CellAddress> cellAt(const QPointF& point) const;
    // Whether the display column is one the visible grid holds.
    bool holdsDisplayColumn(qint64 displayColumn) const;
    // The display position of an actual cell, or of an actual range, through the snapshot.
    std::optional<CellAddress> displayPosition(qint64 actualRow, qint64 actualColumn) const;
    std::optional<CellRange> displayRange(const CellRange& actualRange) const;
    // Where a cell a formula names is drawn, shown or not: through the snapshot when shown;
    // else a row at its number less the header row (as rows past the loaded ones stand for
    // themselves) and a column at its number within the displayed ones, both at least 1.
    CellAddress referencedDisplayPosition(qint64 actualRow, qint64 actualColumn) const;

    // --- rows and selections ---
    qint64 firstDataRow() const { return m_usesHeaderRow ? 2 : 1; }
    // max(displayRowCount, 1), plus 1 with a header row.
    qint64 lastDataRow() const;
    // The display rows and columns a pass draws for a clip: a row more above and below, the
    // columns up to the one a default width past the right edge.
    GridRowSpan drawnRows(const QRectF& clip) const;
    GridColumnSpan drawnColumns(const QRectF& clip) const;
    // The range's corners ordered and clamped to at least 1 make one cell.
    static bool isSingleCellSelection(const CellRange& selectedRange);
    // The actual rows of a selection that spans every displayed column, top to bottom; else
    // empty.
    QList<qint64> fullySelectedRows(const CellRange& selectedRange) const;
    // The actual columns of a selection that runs from the first data row to the last one,
    // left to right; else empty.
    QList<qint64> fullySelectedColumns(const CellRange& selectedRange) const;

private:
    const GridLayout& m_layout;
    const GridRenderSnapshot& m_snapshot;
    QRectF m_visibleArea;
    bool m_usesHeaderRow;
};

} // namespace zavovoz
