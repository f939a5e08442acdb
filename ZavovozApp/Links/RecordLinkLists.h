#pragma once
// The arithmetic of a workbook's link lists (WorkbookRecordLink): reading and writing one
// cell's targets, mirroring a change onto the inverse field, the lists by (record, field),
// and the lists a set of records holds or is named in, taken out and put back. An entry is
// the first one of its (source record, source field); a written list is never empty.
// Pure functions on their arguments; any thread.

#include "Links/LinkedRecordTargetEndpoint.h"
#include "Model/WorkbookRecordLink.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

namespace zavovoz {

class RecordLinkLists {
public:
    RecordLinkLists() = delete;

    static QList<QUuid> recordLinkTargets(
        const QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID, const QUuid& sourceFieldID);
    // The targets without repeats, in order; an empty list removes the entry.
    static void setRecordLinkTargets(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
        const QUuid& sourceFieldID, const QList<QUuid>& targetRecordIDs);
    // Mirrors one cell's change onto the inverse field of the targets it lost and gained.
    static void syncInverseRecordLinks(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
        const QUuid& inverseFieldID, const QList<QUuid>& oldTargetIDs, const QList<QUuid>& newTargetIDs);
    // Every entry's targets by (record, field), repeats of an endpoint merged without repeats.
    static QHash<LinkedRecordTargetEndpoint, QList<QUuid>> linkTargetGraph(const QList<WorkbookRecordLink>& links);
    // The lists of `links` that one of `recordIDs` holds or names, whole.
    static QList<WorkbookRecordLink> linksOfRecords(
        const QList<WorkbookRecordLink>& links, const QSet<QUuid>& recordIDs);
    // The lists that bring `recordIDs` back into `current`, one for each of `removed` (as
    // linksOfRecords took them): a returning record's own list as it was, another record's
    // list as it is now with the returning records at their former places.
    static QList<WorkbookRecordLink> linksWithRecordsBack(const QList<WorkbookRecordLink>& current,
        const QList<WorkbookRecordLink>& removed, const QSet<QUuid>& recordIDs);
};

} // namespace zavovoz
