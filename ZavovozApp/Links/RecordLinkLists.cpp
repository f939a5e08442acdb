/*
 * Reads and rewrites link entries kept in a plain list, where an entry is found by a linear scan
 * for its source record and field. Single-cell reads and writes share that scan, and the inverse
 * sync is built on the two: it reads a target's list, edits it and writes it back. The graph,
 * selection and restore functions walk whole lists instead and return new ones, leaving their
 * arguments as they were.
 */
#include "Links/RecordLinkLists.h"

#include "Support/UuidLists.h"

#include <algorithm>

namespace zavovoz {

namespace {

// The first entry of the pair, or -1.
qsizetype entryIndex(const QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID, const QUuid& sourceFieldID)
{
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (links.at(i).sourceRecordID == sourceRecordID && links.at(i).sourceFieldID == sourceFieldID)
            return i;
    }
    return -1;
}

} // namespace

QList<QUuid> RecordLinkLists::recordLinkTargets(
    const QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID, const QUuid& sourceFieldID)
{
    const qsizetype index = entryIndex(links, sourceRecordID, sourceFieldID);
    return index < 0 ? QList<QUuid>() : links.at(index).targetRecordIDs;
}

void RecordLinkLists::setRecordLinkTargets(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
    const QUuid& sourceFieldID, const QList<QUuid>& targetRecordIDs)
{
    const QList<QUuid> targets = UuidLists::withoutRepeats(targetRecordIDs);
    // An entry that exists is rewritten where it stands; only a new one goes to the end, so the
    // other entries keep their order.
    const qsizetype index = entryIndex(links, sourceRecordID, sourceFieldID);
    if (index >= 0) {
        if (targets.isEmpty())
            links.removeAt(index);
        else
            links[index].targetRecordIDs = targets;
    } else if (!targets.isEmpty()) {
        links.append(WorkbookRecordLink { sourceRecordID, sourceFieldID, targets });
    }
}

void RecordLinkLists::syncInverseRecordLinks(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
    const QUuid& inverseFieldID, const QList<QUuid>& oldTargetIDs, const QList<QUuid>& newTargetIDs)
{
    const QSet<QUuid> oldTargets(oldTargetIDs.cbegin(), oldTargetIDs.cend());
    const QSet<QUuid> newTargets(newTargetIDs.cbegin(), newTargetIDs.cend());
    // With old targets A, B and new targets B, C the two differences are A and C: A loses the
    // source record, C gains it, and B's inverse list is not touched.
    for (const QUuid& removed : oldTargets - newTargets) {
        QList<QUuid> targets = recordLinkTargets(links, removed, inverseFieldID);
        // If the source was the last id here, the list is now empty and the write below removes
        // the whole entry.
        targets.removeAll(sourceRecordID);
        setRecordLinkTargets(links, removed, inverseFieldID, targets);
    }
    for (const QUuid& added : newTargets - oldTargets) {
        QList<QUuid> targets = recordLinkTargets(links, added, inverseFieldID);
        // A source that is already listed keeps its place, so repeating the same sync adds
        // nothing.
        if (!targets.contains(sourceRecordID))
            targets.append(sourceRecordID);
        setRecordLinkTargets(links, added, inverseFieldID, targets);
    }
}

QHash<LinkedRecordTargetEndpoint, QList<QUuid>> RecordLinkLists::linkTargetGraph(const QList<WorkbookRecordLink>& links)
{
    QHash<LinkedRecordTargetEndpoint, QList<QUuid>> graph;
    QHash<LinkedRecordTargetEndpoint, QSet<QUuid>> held;
    for (const WorkbookRecordLink& link : links) {
        const LinkedRecordTargetEndpoint endpoint { link.sourceRecordID, link.sourceFieldID };
        QList<QUuid>& targets = graph[endpoint];
        // The two references point into different hashes, so this lookup, which may insert, cannot
        // invalidate the one above.
        QSet<QUuid>& seen = held[endpoint];
        for (const QUuid& id : link.targetRecordIDs) {
            if (!seen.contains(id)) {
                seen.insert(id);
                targets.append(id);
            }
        }
    }
    return graph;
}

QList<WorkbookRecordLink> RecordLinkLists::linksOfRecords(
    const QList<WorkbookRecordLink>& links, const QSet<QUuid>& recordIDs)
{
    QList<WorkbookRecordLink> touched;
    if (recordIDs.isEmpty())
        return touched;
    for (const WorkbookRecordLink& link : links) {
        if (recordIDs.contains(link.sourceRecordID)
            || std::any_of(link.targetRecordIDs.cbegin(), link.targetRecordIDs.cend(),
                [&](const QUuid& id) { return recordIDs.contains(id); }))
            touched.append(link);
    }
    return touched;
}

QList<WorkbookRecordLink> RecordLinkLists::linksWithRecordsBack(
    const QList<WorkbookRecordLink>& current, const QList<WorkbookRecordLink>& removed, const QSet<QUuid>& recordIDs)
{
    QHash<LinkedRecordTargetEndpoint, qsizetype> positions;
    for (qsizetype i = 0; i < current.size(); ++i)
        positions.insert({ current.at(i).sourceRecordID, current.at(i).sourceFieldID }, i);
    QList<WorkbookRecordLink> restored;
    restored.reserve(removed.size());
    for (const WorkbookRecordLink& was : removed) {
        const auto found = positions.constFind({ was.sourceRecordID, was.sourceFieldID });
        // What other edits did to the list since stays; only the returning records come back.
        QList<QUuid> targets = found == positions.cend() ? QList<QUuid>() : current.at(*found).targetRecordIDs;
        // Returning ids already in the current list are taken out first, so that the loop below
        // can place them at their former index.
        targets.removeIf([&](const QUuid& id) { return recordIDs.contains(id); });
        const bool returning = recordIDs.contains(was.sourceRecordID);
        for (qsizetype i = 0; i < was.targetRecordIDs.size(); ++i) {
            const QUuid& id = was.targetRecordIDs.at(i);
            // The former index is capped at the list's present length. With former A, X, B,
            // current A, B, C and X returning, X goes in at 1 and gives A, X, B, C. With former A,
            // B, X and current A, index 2 is capped to 1 and gives A, X.
            if ((returning || recordIDs.contains(id)) && !targets.contains(id))
                targets.insert(std::min(i, targets.size()), id);
        }
        restored.append({ was.sourceRecordID, was.sourceFieldID, targets });
    }
    return restored;
}

} // namespace zavovoz
