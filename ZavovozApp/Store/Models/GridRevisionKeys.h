#pragma once
// The keys under which the store keeps computed grid and record-view states: everything the
// visible grid's rows, and a board, gallery or calendar state, depend on. A cached state is
// reused only while a freshly built key equals the stored one.
// Values, compared over all fields; any thread.

#include "Model/SheetColumnType.h"
#include "Model/SheetViewType.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"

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
    friend bool operator==(const VisibleGridRevision&, const VisibleGridRevision&) = default;
};

struct RecordViewSnapshotRevision {
    qint64 dataRevision = 0;
    qint64 viewConfigRevision = 0;
    qint64 navigationRevision = 0;
    QUuid activeSheetID;
    std::optional<QUuid> activeViewID;
    SheetViewType viewType = SheetViewType::grid;
    std::optional<QUuid> kanbanGroupFieldID;
    QSet<QUuid> kanbanHiddenOptionIDs;
    QList<QUuid> kanbanVisibleFieldIDs;
    std::optional<QUuid> galleryCoverFieldID;
    QList<QUuid> galleryVisibleFieldIDs;
    bool galleryShowsFieldNames = true;
    std::optional<QUuid> calendarStartDateFieldID;
    QList<QUuid> calendarVisibleFieldIDs;
    friend bool operator==(const RecordViewSnapshotRevision&, const RecordViewSnapshotRevision&) = default;
};

} // namespace zavovoz
