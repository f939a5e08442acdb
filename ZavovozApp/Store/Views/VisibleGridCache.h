#pragma once
// The active table as its active view shows it, with the index maps from table rows and
// columns to display positions, and the keys that tell when it and the record-view caches are
// stale. Value records; main thread only.

#include "Model/SheetColumnType.h"
#include "Model/SheetView.h"
#include "Model/VisibleGrid.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct VisibleGridRevision {
    qint64 dataRevision = 0;
    qint64 viewConfigRevision = 0;
    qint64 navigationRevision = 0;
    QUuid activeSheetID;
    std::optional<QUuid> activeViewID;
    qint64 rowCountHint = 0;
    qint64 columnCountHint = 0;
    bool usesHeaderRow = false;
    QList<ViewFilterRule> filters;
    QList<ViewSortRule> sorts;
    QSet<qint64> hiddenColumns;
    QList<qint64> columnOrder;
    QMap<qint64, double> columnWidths;
    QMap<qint64, SheetColumnType> columnTypes;

    bool operator==(const VisibleGridRevision&) const = default;
};

struct VisibleGridCache {
    VisibleGridRevision revision;
    VisibleGrid grid;
    QHash<qint64, qint64> rowDisplayIndexByActual;
    QHash<qint64, qint64> columnDisplayIndexByActual;
    qint64 visibleDataRowCount = 0;
    // visibleDataRowCount is the page's count of records, those without data included: how
    // many hold data is known once the table's records are in memory.
    bool countsRecordsWithoutData = false;
    QSet<qint64> rowsWithData;
    // The grid holds only a row past the records while a large table's view order is worked
    // out: none of its rows stands for a record yet.
    bool awaitsViewOrder = false;
};

} // namespace zavovoz
