#pragma once
// The linked record ids of every endpoint that has links, in link order. An endpoint
// without links has no entry. A value on an implicitly shared map; any thread.

#include "Links/LinkedRecordTargetEndpoint.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace zavovoz {

struct LinkedRecordTargetGraph {
    QHash<LinkedRecordTargetEndpoint, QList<QUuid>> targetIDsByEndpoint;

    // The endpoint's list, or the empty list.
    QList<QUuid> targetIDs(const QUuid& recordID, const QUuid& fieldID) const
    {
        return targetIDsByEndpoint.value(LinkedRecordTargetEndpoint { recordID, fieldID });
    }
};

} // namespace zavovoz
