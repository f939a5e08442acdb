#pragma once
// A (record, field) endpoint of the project's link graph. A value; any thread.

#include <QHash>
#include <QUuid>

namespace zavovoz {

struct LinkedRecordTargetEndpoint {
    QUuid recordID;
    QUuid fieldID;

    bool operator==(const LinkedRecordTargetEndpoint&) const = default;
};

inline size_t qHash(const LinkedRecordTargetEndpoint& endpoint, size_t seed = 0) noexcept
{
    return qHashMulti(seed, endpoint.recordID, endpoint.fieldID);
}

} // namespace zavovoz
