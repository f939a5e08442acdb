#pragma once
// The wanted link list of one (record, link field): the records it should point to, in order.
// A value; copy freely, any thread.

#include <QList>
#include <QUuid>

namespace zavovoz {

struct LinkedRecordReplacement {
    QUuid sourceRecordID;
    QUuid sourceFieldID;
    QList<QUuid> targetRecordIDs;

    friend bool operator==(const LinkedRecordReplacement&, const LinkedRecordReplacement&) = default;
};

} // namespace zavovoz
