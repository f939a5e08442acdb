#include "Grid/GridRenderSnapshot.h"

#include "Store/Views/VisibleGridCache.h"

#include <algorithm>

namespace zavovoz {

GridSnapshotKey GridRenderSnapshot::key() const
{
    return { dataRevision, viewConfigRevision, navigationRevision, liveColumnWidthRevision, activeSheetID, activeViewID,
        columnCountHint, displayRowCount };
}

double GridRenderSnapshot::rowHeight(double density)
{
    if (!(density > 0.85))
        return 30.6;
    return GridLayout::baseRowHeight * std::min(density, 1.45);
}

qint64 GridRenderSnapshot::laidOutRowCount(const VisibleGrid& grid, std::optional<qint64> fillDragEndRow)
{
    qint64 rows = grid.displayRowCount.value_or(grid.layoutSheet.rowCountHint());
    if (fillDragEndRow)
        rows = std::max(rows, *fillDragEndRow);
    return rows;
}

GridRenderSnapshot GridRenderSnapshot::build(const GridSnapshotKey& key, const VisibleGridCache& cache,
    const GridLayout& layout, const QHash<qint64, double>& liveColumnWidthOverrides)
{
    GridRenderSnapshot snapshot;
    snapshot.dataRevision = key.dataRevision;
    snapshot.viewConfigRevision = key.viewConfigRevision;
    snapshot.navigationRevision = key.navigationRevision;
    snapshot.liveColumnWidthRevision = key.liveColumnWidthRevision;
    const SpreadsheetSheet& sheet = cache.grid.layoutSheet;
    snapshot.activeSheetID = sheet.id();
    snapshot.activeViewID = sheet.activeViewID();
    snapshot.columnCountHint = sheet.columnCountHint();
    snapshot.visibleGrid = cache.grid;
    snapshot.rowDisplayIndexByActual = cache.rowDisplayIndexByActual;
    snapshot.columnDisplayIndexByActual = cache.columnDisplayIndexByActual;
    snapshot.displayRowCount = key.displayRowCount;

    const qint64 count = std::max<qint64>(sheet.columnCountHint(), 1);
    const QList<qint64>& columns = cache.grid.columns;
    const QMap<qint64, double>& widths = sheet.columnWidths();
    snapshot.columnStarts.reserve(count);
    snapshot.columnWidths.reserve(count);
    double x = layout.rowNumberWidth;
    for (qint64 display = 1; display <= count; ++display) {
        const qint64 actual = display <= columns.size() ? columns.at(display - 1) : display;
        double width = layout.defaultColumnWidth;
        if (const auto live = liveColumnWidthOverrides.constFind(actual); live != liveColumnWidthOverrides.constEnd())
            width = live.value();
        else if (const auto stored = widths.constFind(display); stored != widths.constEnd())
            width = stored.value();
        snapshot.columnStarts.append(x);
        snapshot.columnWidths.append(width);
        x += width;
    }
    snapshot.contentSize
        = QSizeF(x + addColumnWidth, layout.columnHeaderHeight + double(key.displayRowCount) * layout.rowHeight);
    return snapshot;
}

double GridRenderSnapshot::columnsRightEdge() const
{
    if (columnStarts.isEmpty())
        return 0;
    return columnStarts.constLast() + columnWidths.constLast();
}

std::optional<CellAddress> GridRenderSnapshot::displayPosition(qint64 actualRow, qint64 actualColumn) const
{
    const auto row = rowDisplayIndexByActual.constFind(actualRow);
    const auto column = columnDisplayIndexByActual.constFind(actualColumn);
    if (row == rowDisplayIndexByActual.constEnd() || column == columnDisplayIndexByActual.constEnd())
        return std::nullopt;
    return CellAddress(row.value(), column.value());
}

std::optional<CellRange> GridRenderSnapshot::displayRange(const CellRange& actualRange) const
{
    const auto start = displayPosition(actualRange.start.row, actualRange.start.column);
    const auto end = displayPosition(actualRange.end.row, actualRange.end.column);
    if (!start || !end)
        return std::nullopt;
    return CellRange(*start, *end);
}

qint64 GridRenderSnapshot::displayColumnAtX(double x) const
{
    if (columnStarts.isEmpty())
        return 1;
    // The first start beyond x; the column before it is the one x lies in.
    const auto beyond = std::upper_bound(columnStarts.cbegin(), columnStarts.cend(), x);
    const qint64 column = beyond - columnStarts.cbegin();
    return std::clamp<qint64>(column, 1, columnStarts.size());
}

} // namespace zavovoz
