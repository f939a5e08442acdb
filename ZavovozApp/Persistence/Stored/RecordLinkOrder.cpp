/*
 * Compares two links for sorting: by their own order index, then by that of the record at one end,
 * then by id text. The two public functions differ only in which end they look up.
 */
#include "Persistence/Stored/RecordLinkOrder.h"

#include "Persistence/Stored/StoredRecord.h"
#include "Persistence/Stored/StoredRecordLink.h"
#include "Support/UuidText.h"

#include <limits>

namespace zavovoz {

namespace {

double recordOrder(const QUuid& id, const QHash<QUuid, StoredRecord>& recordsByID)
{
    const auto found = recordsByID.constFind(id);
    // A record missing from the hash sorts after those with a smaller order index; two missing
    // ones tie and fall to the link id.
    return found == recordsByID.constEnd() ? std::numeric_limits<double>::max() : found->orderIndex;
}

bool linkOrder(const StoredRecordLink& a, const StoredRecordLink& b, const QUuid& aOther, const QUuid& bOther,
    const QHash<QUuid, StoredRecord>& recordsByID)
{
    // Unequal or unordered (NaN) order indexes decide by themselves.
    if (!(a.orderIndex == b.orderIndex))
        return a.orderIndex < b.orderIndex;
    const double aRecord = recordOrder(aOther, recordsByID);
    const double bRecord = recordOrder(bOther, recordsByID);
    if (aRecord != bRecord)
        return aRecord < bRecord;
    // Links with different ids never tie here, so equal indexes still give a repeatable order.
    return UuidText::format(a.id) < UuidText::format(b.id);
}

} // namespace

bool linkOrderByTarget(
    const StoredRecordLink& a, const StoredRecordLink& b, const QHash<QUuid, StoredRecord>& recordsByID)
{
    return linkOrder(a, b, a.targetRecordID, b.targetRecordID, recordsByID);
}

bool linkOrderBySource(
    const StoredRecordLink& a, const StoredRecordLink& b, const QHash<QUuid, StoredRecord>& recordsByID)
{
    return linkOrder(a, b, a.sourceRecordID, b.sourceRecordID, recordsByID);
}

} // namespace zavovoz
