#pragma once
// The parts of a column header cell: the field-type symbol box, the title rectangle (also where
// the field-name editor goes) and the boxes of the filter and sort indicators, which sit at the
// right end, filter first. Pure functions; any thread.

#include "Model/SheetView.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QStringView>

namespace zavovoz {

enum class HeaderActionIndicator { filter, sortAscending, sortDescending };

class GridHeaderLayout {
public:
    static constexpr double typeSymbolLeft = 26;
    static constexpr double typeSymbolSize = 14;
    static constexpr double titleLeft = 49;
    static constexpr double titleGap = 4;
    static constexpr double indicatorSize = 13;
    static constexpr double indicatorSpacing = 3;
    static constexpr double indicatorRightInset = 6;

    // `filter` when the column is filtered, then its sort direction when it is sorted.
    static QList<HeaderActionIndicator> headerIndicators(
        qint64 column, const QSet<qint64>& filteredColumns, const QHash<qint64, ViewSortDirection>& sortDirections);
    // The same from the view's active filters and its sorts (a later sort of a column wins).
    static QList<HeaderActionIndicator> headerIndicators(qint64 column, const SheetView& view);
    static QSet<qint64> filteredColumns(const SheetView& view);
    static QHash<qint64, ViewSortDirection> sortDirections(const SheetView& view);

    static QStringView symbolName(HeaderActionIndicator indicator);

    static QRectF typeSymbolRect(const QRectF& header);
    // From 49 points in to what the indicators leave, less 4; never negative in width.
    static QRectF titleRect(qsizetype indicatorCount, const QRectF& header);
    // Indicator i's 13 × 13 box; they end 6 points before the right edge, 3 apart.
    static QRectF indicatorRect(qsizetype index, qsizetype indicatorCount, const QRectF& header);
};

} // namespace zavovoz
