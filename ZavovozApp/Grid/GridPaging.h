#pragma once
// Which display rows the grid asks the store to page in for a rectangle being drawn or just
// scrolled into view: one row of margin above and below, clamped to the display rows. Which
// pages are fetched, kept or cancelled is the store's business. Pure functions.

#include "Grid/GridLayout.h"

#include <QRectF>
#include <optional>

namespace zavovoz {

// 0-based display rows `from` up to `to` (exclusive), as the store's row window takes them.
struct GridRowRequest {
    qint64 from = 0;
    qint64 to = 0;
    friend bool operator==(const GridRowRequest&, const GridRowRequest&) = default;
};

// The display rows a pass draws for a clip: first...last, 1-based.
struct GridRowSpan {
    qint64 first = 1;
    qint64 last = 0;
    friend bool operator==(const GridRowSpan&, const GridRowSpan&) = default;
};

class GridPaging {
public:
    // The 0-based display row index under y, clamped to 0...rowCount (below 0 counts as 0): 0
    // for unusable metrics, NaN or -infinity, rowCount for +infinity.
    static qint64 displayRowIndex(double y, qint64 rowCount, const GridLayout& layout);
    // None for an unusable rectangle.
    static std::optional<GridRowRequest> rowsToRequest(
        const QRectF& rect, qint64 displayRowCount, const GridLayout& layout);
    // With n = max(rowCount, 1): min(max(index at the top, 1), n) to min(max(first, index at
    // the bottom + 2), n), one row more on either side of the clip.
    static GridRowSpan drawnRows(const QRectF& clip, qint64 rowCount, const GridLayout& layout);
};

} // namespace zavovoz
