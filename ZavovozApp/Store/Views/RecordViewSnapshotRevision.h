#pragma once
// The key of the kanban board, gallery and calendar states of the active view: the store's
// counters, the table and view, and the board settings the states are built from.
// A value record; main thread only.

#include "Model/SheetViewType.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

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

    bool operator==(const RecordViewSnapshotRevision&) const = default;
};

} // namespace zavovoz
