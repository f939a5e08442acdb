// The link lists of record cells: where a cell's targets are read, how link text splits into
// record names, which column names a record, and the arithmetic of a workbook's link lists.
#include "Store/Links/StoreLinks.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Support/TextServices.h"
#include "Support/UuidLists.h"

#include <QSet>

namespace zavovoz {

namespace {

// The first entry of the pair, or -1.
qsizetype entryIndex(const QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID, const QUuid& sourceFieldID)
{
    // A linear scan, so if the same pair is held twice, reads and writes both act on the earlier
    // entry.
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (links.at(i).sourceRecordID == sourceRecordID && links.at(i).sourceFieldID == sourceFieldID)
            return i;
    }
    return -1;
}

} // namespace

QList<QUuid> StoreLinks::linkedTargetRecordIDs(const QUuid& recordID, const QUuid& fieldID) const
{
    // An active project ID decides first: its lists come from the database. The workbook's own
    // lists answer for a cloud project without such an ID, and with neither the cell counts as
    // unlinked.
    if (const std::optional<QUuid>& projectID = m_store.activeProjectID()) {
        // A cell whose list cannot be read shows as unlinked; the reader reports nothing.
        try {
            return m_store.projectRepository().linkedRecordIDs(recordID, fieldID, *projectID);
        } catch (const std::exception&) {
            return {};
        }
    }
    if (m_store.cloudSession().activeZavovozCloudProject())
        return recordLinkTargets(m_store.workbook().recordLinks(), recordID, fieldID);
    return {};
}

// The split drops pieces with no characters, and the check after trimming drops those of blanks
// alone: "Ann, ,Bob" gives Ann and Bob, or just Ann when one link is allowed. A comma inside a
// record name splits it in two.
QStringList StoreLinks::linkedRecordNames(const QString& text, bool allowsMultiple)
{
    QStringList names;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = TextServices::trimmed(piece);
        if (!name.isEmpty())
            names.append(name);
    }
    if (!allowsMultiple && names.size() > 1)
        names = names.mid(0, 1);
    return names;
}

// Columns count from 1 and field positions from 0, so a display field at position 2 gives column
// 3. With no display field, or one the table no longer has, the first column names the record.
qint64 StoreLinks::displayColumn(const LinkedRecordFieldOptions& options, const SpreadsheetSheet& sheet)
{
    if (!options.displayFieldID)
        return 1;
    const qsizetype position = sheet.fieldIDs().indexOf(*options.displayFieldID);
    return position < 0 ? 1 : position + 1;
}

// A pair without an entry and an entry with no targets both read as an empty list.
QList<QUuid> StoreLinks::recordLinkTargets(
    const QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID, const QUuid& sourceFieldID)
{
    const qsizetype index = entryIndex(links, sourceRecordID, sourceFieldID);
    return index < 0 ? QList<QUuid>() : links.at(index).targetRecordIDs;
}

void StoreLinks::setRecordLinkTargets(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
    const QUuid& sourceFieldID, const QList<QUuid>& targetRecordIDs)
{
    // Repeats go before the emptiness test and the write, so a stored list names a target once.
    const QList<QUuid> targets = UuidLists::withoutRepeats(targetRecordIDs);
    const qsizetype index = entryIndex(links, sourceRecordID, sourceFieldID);
    if (index >= 0) {
        // An emptied list takes its entry with it, so clearing a cell leaves no entry without
        // targets behind.
        if (targets.isEmpty())
            links.removeAt(index);
        else
            links[index].targetRecordIDs = targets;
    } else if (!targets.isEmpty()) {
        links.append(WorkbookRecordLink { sourceRecordID, sourceFieldID, targets });
    }
}

// Works on the difference alone. With old targets A, B and new targets B, C, the inverse list of A
// loses the source, that of C gains it and that of B is not touched. Sets have no fixed order, so
// new entries may be appended to the links in any order.
void StoreLinks::syncInverseRecordLinks(QList<WorkbookRecordLink>& links, const QUuid& sourceRecordID,
    const QUuid& inverseFieldID, const QList<QUuid>& oldTargetIDs, const QList<QUuid>& newTargetIDs)
{
    const QSet<QUuid> oldTargets(oldTargetIDs.cbegin(), oldTargetIDs.cend());
    const QSet<QUuid> newTargets(newTargetIDs.cbegin(), newTargetIDs.cend());
    for (const QUuid& removed : oldTargets - newTargets) {
        QList<QUuid> targets = recordLinkTargets(links, removed, inverseFieldID);
        targets.removeAll(sourceRecordID);
        // If the source was the last record in this inverse list, the list is now empty and the
        // call removes its entry.
        setRecordLinkTargets(links, removed, inverseFieldID, targets);
    }
    for (const QUuid& added : newTargets - oldTargets) {
        QList<QUuid> targets = recordLinkTargets(links, added, inverseFieldID);
        // The other end may already name the source; without this test it would be listed twice.
        if (!targets.contains(sourceRecordID))
            targets.append(sourceRecordID);
        setRecordLinkTargets(links, added, inverseFieldID, targets);
    }
}

// Entries for the same record and field are merged in order of first appearance: A, B followed by
// B, C gives A, B, C. An entry without targets still gets a key, with an empty list.
QHash<LinkedRecordTargetEndpoint, QList<QUuid>> StoreLinks::linkTargetGraph(const QList<WorkbookRecordLink>& links)
{
    QHash<LinkedRecordTargetEndpoint, QList<QUuid>> graph;
    QHash<LinkedRecordTargetEndpoint, QSet<QUuid>> held;
    for (const WorkbookRecordLink& link : links) {
        const LinkedRecordTargetEndpoint endpoint { link.sourceRecordID, link.sourceFieldID };
        // Both references point into hashes that gain no key until the next link, so they stay
        // valid through the inner loop.
        QList<QUuid>& targets = graph[endpoint];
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

// The table index counts from 0 and the column from 1: the third field of the first table gives 0
// and 3. An ID found in no table gives nullopt.
std::optional<StoreLinks::FieldLocation> StoreLinks::locateField(const QUuid& id) const
{
    const QList<SpreadsheetSheet>& tables = m_store.workbook().sheets();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const qsizetype position = tables.at(i).fieldIDs().indexOf(id);
        if (position >= 0)
            return FieldLocation { i, position + 1, tables.at(i) };
    }
    return std::nullopt;
}

} // namespace zavovoz
