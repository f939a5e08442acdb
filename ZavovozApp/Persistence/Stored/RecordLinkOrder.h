#pragma once
// The in-memory order of a record's link rows: by the row's order index, then by the
// other-end record's order index (a record not found counts as the greatest finite double,
// so it comes last), then by the link's identifier text. Forward links compare their target
// records, inverse links their source records. Pure functions, any thread.

#include <QHash>
#include <QUuid>

namespace zavovoz {

struct StoredRecord;
struct StoredRecordLink;

// True when `a` is listed before `b`.
bool linkOrderByTarget(
    const StoredRecordLink& a, const StoredRecordLink& b, const QHash<QUuid, StoredRecord>& recordsByID);
bool linkOrderBySource(
    const StoredRecordLink& a, const StoredRecordLink& b, const QHash<QUuid, StoredRecord>& recordsByID);

} // namespace zavovoz
