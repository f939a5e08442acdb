#include "Grid/GridPaging.h"

#include "Grid/GridDisplayGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavovoz {

qint64 GridPaging::displayRowIndex(double y, qint64 rowCount, const GridLayout& layout)
{
    const qint64 n = std::max<qint64>(rowCount, 0);
    if (!std::isfinite(layout.columnHeaderHeight) || !std::isfinite(layout.rowHeight) || !(layout.rowHeight > 0))
        return 0;
    const double t = (y - layout.columnHeaderHeight) / layout.rowHeight;
    if (std::isnan(t) || t == -std::numeric_limits<double>::infinity())
        return 0;
    if (t == std::numeric_limits<double>::infinity())
        return n;
    const double whole = std::floor(t);
    if (whole <= 0)
        return 0;
    if (whole >= double(n))
        return n;
    return qint64(whole);
}

std::optional<GridRowRequest> GridPaging::rowsToRequest(
    const QRectF& rect, qint64 displayRowCount, const GridLayout& layout)
{
    if (!GridDisplayGeometry::isUsableRect(rect))
        return std::nullopt;
    const qint64 n = std::max<qint64>(displayRowCount, 1);
    const qint64 r0 = displayRowIndex(rect.top(), n, layout);
    const qint64 r1 = displayRowIndex(rect.bottom(), n, layout);
    const qint64 first = std::min(std::max<qint64>(r0, 1), n);
    const qint64 end = std::min(std::max(first, r1 + 2), n);
    return GridRowRequest { first - 1, end };
}

GridRowSpan GridPaging::drawnRows(const QRectF& clip, qint64 rowCount, const GridLayout& layout)
{
    const qint64 n = std::max<qint64>(rowCount, 1);
    const qint64 first = std::min(std::max<qint64>(displayRowIndex(clip.top(), n, layout), 1), n);
    const qint64 last = std::min(std::max(first, displayRowIndex(clip.bottom(), n, layout) + 2), n);
    return { first, last };
}

} // namespace zavovoz
