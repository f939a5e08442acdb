#include "Grid/GridLayout.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavovoz {

double GridLayout::rowNumberColumnWidth(qint64 largestNumber, const QFont& font)
{
    const QFontMetricsF metrics(font);
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    const qsizetype digits = QString::number(std::max<qint64>(largestNumber, 1)).size();
    // Four points of room on each side of the widest number.
    return std::max(minimumRowNumberWidth, std::ceil(double(digits) * digit + 8));
}

double GridLayout::columnWidth(qint64 column, const SpreadsheetSheet& sheet) const
{
    const auto& widths = sheet.columnWidths();
    const auto found = widths.constFind(column);
    return found == widths.constEnd() ? defaultColumnWidth : found.value();
}

QSizeF GridLayout::contentSize(const SpreadsheetSheet& sheet) const
{
    double width = rowNumberWidth;
    for (qint64 column = 1; column <= sheet.columnCountHint(); ++column)
        width += columnWidth(column, sheet);
    return QSizeF(width, columnHeaderHeight + double(sheet.rowCountHint()) * rowHeight);
}

QRectF GridLayout::cellRect(qint64 row, qint64 column, const SpreadsheetSheet& sheet)
{
    const double x = leftEdge(column, sheet);
    const double y = columnHeaderHeight + double(row - 1) * rowHeight;
    return QRectF(x, y, columnWidth(column, sheet), rowHeight);
}

double GridLayout::leftEdge(qint64 column, const SpreadsheetSheet& sheet)
{
    if (column < 2)
        return rowNumberWidth;
    refreshColumnEdgeCache(sheet);
    const qint64 entries = m_cumulativeLeftEdges.size();
    if (column < entries)
        return m_cumulativeLeftEdges.at(column);
    double edge = m_cumulativeLeftEdges.constLast();
    for (qint64 c = entries - 1; c <= column - 1; ++c)
        edge += columnWidth(c, sheet);
    return edge;
}

bool GridLayout::columnEdgeCacheIsValid(const SpreadsheetSheet& sheet) const
{
    return m_cachedColumnCount == sheet.columnCountHint() && m_cachedDefaultColumnWidth == defaultColumnWidth
        && m_cachedRowNumberWidth == rowNumberWidth && m_cachedColumnWidths == sheet.columnWidths();
}

void GridLayout::refreshColumnEdgeCache(const SpreadsheetSheet& sheet)
{
    if (columnEdgeCacheIsValid(sheet)) {
        // An equal map in other storage is adopted, so that the next checks compare pointers.
        m_cachedColumnWidths = sheet.columnWidths();
        return;
    }
    const qint64 n = std::max<qint64>(sheet.columnCountHint(), 1);
    QList<double> edges;
    edges.reserve(n + 2);
    edges.append(0);
    edges.append(rowNumberWidth);
    double running = rowNumberWidth;
    for (qint64 column = 1; column <= n; ++column) {
        running += columnWidth(column, sheet);
        edges.append(running);
    }
    m_cumulativeLeftEdges = std::move(edges);
    m_cachedColumnCount = sheet.columnCountHint();
    m_cachedDefaultColumnWidth = defaultColumnWidth;
    m_cachedRowNumberWidth = rowNumberWidth;
    m_cachedColumnWidths = sheet.columnWidths();
    ++m_cacheBuilds;
}

qint64 GridLayout::columnAtX(double x, const SpreadsheetSheet& sheet) const
{
    if (!(x >= rowNumberWidth))
        return 1;
    double right = rowNumberWidth;
    for (qint64 column = 1; column <= sheet.columnCountHint(); ++column) {
        right += columnWidth(column, sheet);
        if (right > x)
            return column;
    }
    return sheet.columnCountHint();
}

qint64 GridLayout::rowAtY(double y, const SpreadsheetSheet& sheet) const
{
    const qint64 n = std::max<qint64>(sheet.rowCountHint(), 1);
    if (!std::isfinite(y) || !std::isfinite(columnHeaderHeight) || y < columnHeaderHeight || !std::isfinite(rowHeight)
        || !(rowHeight > 0))
        return 1;
    const double t = (y - columnHeaderHeight) / rowHeight;
    if (std::isnan(t))
        return 1;
    if (t == std::numeric_limits<double>::infinity())
        return n;
    if (t <= 0)
        return 1;
    if (sheet.rowCountHint() < 2 || t >= double(n - 1))
        return n;
    return qint64(std::floor(t)) + 1;
}

} // namespace zavovoz
