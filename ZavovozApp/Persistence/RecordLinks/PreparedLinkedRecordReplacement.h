#pragma once
// A link list checked against the project database: the kept targets in order and the live
// inverse field under which the targets show the link back, if any.
// A value; copy freely, any thread.

#include <QList>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct PreparedLinkedRecordReplacement {
    QUuid sourceRecordID;
    QUuid sourceFieldID;
    QList<QUuid> targetRecordIDs;
    std::optional<QUuid> inverseFieldID;

    friend bool operator==(const PreparedLinkedRecordReplacement&, const PreparedLinkedRecordReplacement&) = default;
};

} // namespace zavovoz
