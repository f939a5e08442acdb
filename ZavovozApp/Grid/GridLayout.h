#pragma once
// The grid's metrics: turns 1-based display row and column numbers of the layout sheet into
// rectangles of the grid's content space (origin top left, y downward) and back. The header
// band lies at y = 0, the row-number column at x = 0; column 1 starts at rowNumberWidth and
// row 1 at columnHeaderHeight.
//
// Left edges come from a cumulative cache rebuilt only when one of its inputs changed; the
// width map is compared by value, which is a pointer comparison while the sheet and the cache
// share the map's data (an equal map in other storage is adopted on the first check).

#include "Grid/GridMetrics.h"
#include "Model/SpreadsheetSheet.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>

namespace zavovoz {

class GridLayout {
public:
    static constexpr double baseRowHeight = GridMetrics::rowHeight;
    static constexpr double minimumRowNumberWidth = GridMetrics::minimumRowNumberWidth;

    // The row-number column's width for record numbers up to `largestNumber` in `font`: the
    // minimum, or wider when that many digits and a little room on each side need more.
    static double rowNumberColumnWidth(qint64 largestNumber, const QFont& font);

    double rowHeight = baseRowHeight;
    double columnHeaderHeight = GridMetrics::columnHeaderHeight;
    double rowNumberWidth = GridMetrics::minimumRowNumberWidth;
    double defaultColumnWidth = GridMetrics::defaultColumnWidth;

    // The sheet's width of column c, or defaultColumnWidth when it has none.
    double columnWidth(qint64 column, const SpreadsheetSheet& sheet) const;
    // Row-number width plus the widths of columns 1...columnCountHint; header plus all rows.
    QSizeF contentSize(const SpreadsheetSheet& sheet) const;
    // Unclamped: rows and columns past the sheet are measured by the same rules.
    QRectF cellRect(qint64 row, qint64 column, const SpreadsheetSheet& sheet);
    double leftEdge(qint64 column, const SpreadsheetSheet& sheet);
    void refreshColumnEdgeCache(const SpreadsheetSheet& sheet);
    // A point on a boundary belongs to the column on the right; left of column 1 (or NaN)
    // gives 1, past the last column gives columnCountHint. A linear walk for single hit tests.
    qint64 columnAtX(double x, const SpreadsheetSheet& sheet) const;
    // A point on a boundary belongs to the row below; always within 1...max(rowCountHint, 1).
    qint64 rowAtY(double y, const SpreadsheetSheet& sheet) const;

    // The edge cache, exposed for checks: n + 2 entries for n = max(columnCountHint, 1).
    bool columnEdgeCacheIsValid(const SpreadsheetSheet& sheet) const;
    const QList<double>& cumulativeLeftEdges() const { return m_cumulativeLeftEdges; }
    // How often the cache was rebuilt, so that callers can tell a rebuild from a hit.
    quint64 columnEdgeCacheBuildCount() const { return m_cacheBuilds; }

private:
    QMap<qint64, double> m_cachedColumnWidths;
    qint64 m_cachedColumnCount = -1;
    double m_cachedDefaultColumnWidth = -1;
    double m_cachedRowNumberWidth = -1;
    QList<double> m_cumulativeLeftEdges;
    quint64 m_cacheBuilds = 0;
};

} // namespace zavovoz
