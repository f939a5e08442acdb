#pragma once
// One link list before and after a bulk edit replaced it. A value; copy freely, any thread.

#include <QList>
#include <QUuid>

namespace zavovoz {

struct TableEditRelationshipChange {
    QUuid sourceRecordID;
    QUuid sourceFieldID;
    QList<QUuid> oldTargetIDs;
    QList<QUuid> newTargetIDs;

    friend bool operator==(const TableEditRelationshipChange&, const TableEditRelationshipChange&) = default;
};

} // namespace zavovoz
