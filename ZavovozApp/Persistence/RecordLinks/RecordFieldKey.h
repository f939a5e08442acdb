#pragma once
// A (record, field) pair: the key of one endpoint's link list. A value; any thread.

#include <QHash>
#include <QUuid>

namespace zavovoz {

struct RecordFieldKey {
    QUuid recordID;
    QUuid fieldID;

    bool operator==(const RecordFieldKey&) const = default;
};

inline size_t qHash(const RecordFieldKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.recordID, key.fieldID);
}

} // namespace zavovoz
