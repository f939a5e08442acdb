#pragma once
// The geometry of one state of the store as the grid draws it: which rows and columns are
// shown and in which order, where each display column starts, how wide it is and how large
// the whole content is. One draw, one hit test or one refresh uses one snapshot. A value
// record on implicitly shared containers: copies are cheap. Main thread only.

#include "Grid/GridLayout.h"
#include "Grid/GridMetrics.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/VisibleGrid.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct VisibleGridCache;

// What decides whether a stored snapshot still holds.
struct GridSnapshotKey {
    qint64 dataRevision = 0;
    qint64 viewConfigRevision = 0;
    qint64 navigationRevision = 0;
    qint64 liveColumnWidthRevision = 0;
    QUuid activeSheetID;
    std::optional<QUuid> activeViewID;
    qint64 columnCountHint = 0;
    qint64 displayRowCount = 0;

    friend bool operator==(const GridSnapshotKey&, const GridSnapshotKey&) = default;
};

struct GridRenderSnapshot {
    // The strip right of the last column that holds the add-column header.
    static constexpr double addColumnWidth = GridMetrics::addColumnWidth;

    qint64 dataRevision = 0;
    qint64 viewConfigRevision = 0;
    qint64 navigationRevision = 0;
    qint64 liveColumnWidthRevision = 0;
    QUuid activeSheetID;
    std::optional<QUuid> activeViewID;
    qint64 columnCountHint = 0;
    VisibleGrid visibleGrid;
    QHash<qint64, qint64> rowDisplayIndexByActual; // actual row to 1-based display row
    QHash<qint64, qint64> columnDisplayIndexByActual; // actual column to 1-based display column
    // One entry per display column, max(columnCountHint, 1) of them; each start is the previous
    // start plus the previous width, the first is the row-number width.
    QList<double> columnStarts;
    QList<double> columnWidths;
    QSizeF contentSize;
    qint64 displayRowCount = 0;

    GridSnapshotKey key() const;

    // The row height of a view's density: 30.6 up to 0.85, else 36 × min(density, 1.45).
    static double rowHeight(double density);
    // The visible grid's displayRowCount, else its layout sheet's rowCountHint; raised to the
    // target row of a fill-handle drag that runs below it.
    static qint64 laidOutRowCount(const VisibleGrid& grid, std::optional<qint64> fillDragEndRow = std::nullopt);
    // A snapshot of the cache's grid: widths from the live overrides (by actual column), else
    // the layout sheet's widths (by display column), else the layout's default.
    static GridRenderSnapshot build(const GridSnapshotKey& key, const VisibleGridCache& cache, const GridLayout& layout,
        const QHash<qint64, double>& liveColumnWidthOverrides = {});

    qint64 displayColumnCount() const { return columnStarts.size(); }
    // Right edge of the last display column (the add-column strip's left edge).
    double columnsRightEdge() const;
    // The display position of an actual cell, none when its row or column is not shown.
    std::optional<CellAddress> displayPosition(qint64 actualRow, qint64 actualColumn) const;
    // Both corners mapped and ordered; none when either is not shown.
    std::optional<CellRange> displayRange(const CellRange& actualRange) const;
    // The display column whose start is the last at or before x, by binary search; 1 left of
    // the first start (or with no columns), the last column right of the last one.
    qint64 displayColumnAtX(double x) const;
};

} // namespace zavovoz
