/*
 * Works out which indicators a column header shows and where its symbol, title and indicators are
 * placed. The indicator list is built from a view's filters and sorts; its size is the count that
 * titleRect and indicatorRect both need. The two must be given the same count, or the title can
 * run under the indicators.
 */
#include "Grid/GridHeaderLayout.h"

#include <algorithm>

namespace zavovoz {

QList<HeaderActionIndicator> GridHeaderLayout::headerIndicators(
    qint64 column, const QSet<qint64>& filteredColumns, const QHash<qint64, ViewSortDirection>& sortDirections)
{
    QList<HeaderActionIndicator> indicators;
    if (filteredColumns.contains(column))
        indicators.append(HeaderActionIndicator::filter);
    const auto sort = sortDirections.constFind(column);
    if (sort != sortDirections.cend())
        indicators.append(*sort == ViewSortDirection::descending ? HeaderActionIndicator::sortDescending
                                                                 : HeaderActionIndicator::sortAscending);
    return indicators;
}

QList<HeaderActionIndicator> GridHeaderLayout::headerIndicators(qint64 column, const SheetView& view)
{
    // Both collections are rebuilt on every call. To lay out many columns, build them once and use
    // the other overload.
    return headerIndicators(column, filteredColumns(view), sortDirections(view));
}

QSet<qint64> GridHeaderLayout::filteredColumns(const SheetView& view)
{
    QSet<qint64> columns;
    // Several active filters on one column collapse into one entry, so the column shows a single
    // filter indicator.
    for (const ViewFilterRule& rule : view.activeFilters())
        columns.insert(rule.column);
    return columns;
}

QHash<qint64, ViewSortDirection> GridHeaderLayout::sortDirections(const SheetView& view)
{
    QHash<qint64, ViewSortDirection> directions;
    for (const ViewSortRule& sort : view.sorts)
        directions.insert(sort.column, sort.direction);
    return directions;
}

QStringView GridHeaderLayout::symbolName(HeaderActionIndicator indicator)
{
    switch (indicator) {
    case HeaderActionIndicator::filter:
        return u"line.3.horizontal.decrease.circle";
    case HeaderActionIndicator::sortAscending:
        return u"arrow.up";
    case HeaderActionIndicator::sortDescending:
        break;
    }
    return u"arrow.down";
}

QRectF GridHeaderLayout::typeSymbolRect(const QRectF& header)
{
    return QRectF(
        header.left() + typeSymbolLeft, header.center().y() - typeSymbolSize / 2, typeSymbolSize, typeSymbolSize);
}

QRectF GridHeaderLayout::titleRect(qsizetype indicatorCount, const QRectF& header)
{
    const double left = header.left() + titleLeft;
    const double n = double(indicatorCount);
    // Without indicators the spacing term would be negative, so that case reserves nothing. In a
    // header from 0 to 200, two indicators reserve 26 + 3 + 7 = 36, and the title spans 49 to 160.
    const double indicators = indicatorCount > 0 ? indicatorSize * n + indicatorSpacing * (n - 1) + 7 : 0;
    const double width = std::max(header.right() - left - indicators - titleGap, 0.0);
    return QRectF(left, header.top(), width, header.height());
}

QRectF GridHeaderLayout::indicatorRect(qsizetype index, qsizetype indicatorCount, const QRectF& header)
{
    const double n = double(indicatorCount);
    // Positions are counted back from the right edge. For two indicators in a header ending at
    // 200, the first starts at 165 and the second at 181, ending at 194. Nothing is clamped to the
    // left edge, so a very narrow header lets them extend beyond it.
    const double first = header.right() - indicatorSize * n - indicatorSpacing * (n - 1) - indicatorRightInset;
    return QRectF(first + double(index) * (indicatorSize + indicatorSpacing), header.center().y() - indicatorSize / 2,
        indicatorSize, indicatorSize);
}

} // namespace zavovoz
