#pragma once
// The grid's cached render snapshot with the live column widths of a divider drag: the
// snapshot is rebuilt only when its key changed or a live width dropped it, so a draw never
// recomputes column geometry. Owned by the grid view; main thread only.

#include "Grid/GridLayout.h"
#include "Grid/GridMetrics.h"
#include "Grid/GridRenderSnapshot.h"

#include <QFont>
#include <QHash>
#include <optional>

namespace zavovoz {

class GridData;
struct VisibleGridCache;

// The store's state a snapshot is taken of.
struct GridSnapshotSource {
    qint64 dataRevision = 0;
    qint64 viewConfigRevision = 0;
    qint64 navigationRevision = 0;
    double rowDensity = 1.0; // of the active table's active view
    const VisibleGridCache* cache = nullptr; // the store's visible-grid cache; must be set
    std::optional<qint64> fillDragEndRow; // the target display row while the fill handle is dragged
};

class GridSnapshotCache {
public:
    static constexpr double minimumColumnWidth = GridMetrics::minimumColumnWidth;
    static constexpr double maximumManualColumnWidth = GridMetrics::maximumManualColumnWidth;

    // Sets the layout's row height from the density first, then reuses or rebuilds; a rebuild
    // also sets the row-number width from the largest record number shown.
    const GridRenderSnapshot& snapshot(const GridSnapshotSource& source, GridLayout& layout);
    // The same from the grid data's active table, its view and its shown grid. The workbook
    // must have an active table.
    const GridRenderSnapshot& snapshot(
        GridData& data, GridLayout& layout, std::optional<qint64> fillDragEndRow = std::nullopt);

    // A divider drag: the width clamped to 56...640 becomes the column's live width (by actual
    // column); false when it already was, true when the snapshot was dropped.
    bool setLiveColumnWidth(double width, qint64 column);
    // The end of the drag: the column's live width, removed, with the snapshot dropped; none
    // when the column had none. The caller writes it to the view.
    std::optional<double> takeLiveColumnWidth(qint64 column);
    // The next call rebuilds.
    void drop() { m_snapshot.reset(); }

    const std::optional<GridRenderSnapshot>& cached() const { return m_snapshot; }
    const QHash<qint64, double>& liveColumnWidthOverrides() const { return m_liveWidths; }
    qint64 liveColumnWidthRevision() const { return m_liveWidthRevision; }
    // How many snapshots were built, so that reuse can be told from a rebuild.
    quint64 buildCount() const { return m_builds; }

private:
    static const QFont& rowNumberFont();

    std::optional<GridRenderSnapshot> m_snapshot;
    QHash<qint64, double> m_liveWidths;
    qint64 m_liveWidthRevision = 0;
    quint64 m_builds = 0;
};

} // namespace zavovoz
