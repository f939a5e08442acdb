#include "Grid/GridSnapshotCache.h"

#include "DesignSystem/FontToken.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/GridData.h"
#include "Store/Views/VisibleGridCache.h"

#include <algorithm>
#include <cmath>

namespace zavovoz {

const QFont& GridSnapshotCache::rowNumberFont()
{
    // The grid palette's row-number font.
    static const QFont font = FontToken { 12, QFont::Normal }.font();
    return font;
}

const GridRenderSnapshot& GridSnapshotCache::snapshot(const GridSnapshotSource& source, GridLayout& layout)
{
    layout.rowHeight = GridRenderSnapshot::rowHeight(source.rowDensity);
    const VisibleGridCache& cache = *source.cache;
    const SpreadsheetSheet& sheet = cache.grid.layoutSheet;
    const GridSnapshotKey key { source.dataRevision, source.viewConfigRevision, source.navigationRevision,
        m_liveWidthRevision, sheet.id(), sheet.activeViewID(), sheet.columnCountHint(),
        GridRenderSnapshot::laidOutRowCount(cache.grid, source.fillDragEndRow) };
    if (m_snapshot && m_snapshot->key() == key)
        return *m_snapshot;
    // Wide enough for the largest record number shown: a loaded row's own, or a display row
    // past the loaded ones (which stands for itself).
    qint64 largest = key.displayRowCount;
    for (const qint64 row : cache.grid.rows)
        largest = std::max(largest, row);
    layout.rowNumberWidth = GridLayout::rowNumberColumnWidth(largest, rowNumberFont());
    m_snapshot = GridRenderSnapshot::build(key, cache, layout, m_liveWidths);
    ++m_builds;
    return *m_snapshot;
}

const GridRenderSnapshot& GridSnapshotCache::snapshot(
    GridData& data, GridLayout& layout, std::optional<qint64> fillDragEndRow)
{
    GridSnapshotSource source;
    source.dataRevision = data.dataRevision();
    source.viewConfigRevision = data.viewConfigRevision();
    source.navigationRevision = data.navigationRevision();
    source.rowDensity = data.gridTable().activeView().rowDensity;
    source.cache = &data.shownGrid();
    source.fillDragEndRow = fillDragEndRow;
    return snapshot(source, layout);
}

bool GridSnapshotCache::setLiveColumnWidth(double width, qint64 column)
{
    if (std::isnan(width))
        return false;
    const double clamped = std::clamp(width, minimumColumnWidth, maximumManualColumnWidth);
    const auto current = m_liveWidths.constFind(column);
    if (current != m_liveWidths.constEnd() && current.value() == clamped)
        return false;
    m_liveWidths.insert(column, clamped);
    ++m_liveWidthRevision;
    m_snapshot.reset();
    return true;
}

std::optional<double> GridSnapshotCache::takeLiveColumnWidth(qint64 column)
{
    const auto found = m_liveWidths.constFind(column);
    if (found == m_liveWidths.constEnd())
        return std::nullopt;
    const double width = found.value();
    m_liveWidths.remove(column);
    ++m_liveWidthRevision;
    m_snapshot.reset();
    return width;
}

} // namespace zavovoz
