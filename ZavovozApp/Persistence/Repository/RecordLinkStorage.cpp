// Reading and replacing link lists outside a full save. A replacement deletes every row that
// showed the endpoint's old list, from either side, and writes the new list as fresh rows in
// one immediate transaction; the project's time moves with it.

#include "Persistence/Repository/RecordLinkStore.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zavovoz {

namespace {

// Builds ordered id lists from link rows, one list per pair of record and field, and swaps such
// lists for new ones. Reading goes through the query below for the whole graph, or through a
// lookup of one pair once its record and field are known to be live. Writing passes through three
// layers: the outer one takes the write gate and opens the file, the next runs an immediate
// transaction with retries, and the inner one prepares, deletes and inserts. Preparation finishes
// before the first delete, so a request that names a missing record or field throws while the
// stored links are still whole.
const char* const linkGraphQuery
    = "SELECT record_links.source_record_id, record_links.source_field_id, record_links.target_record_id, "
      "record_links.inverse_field_id, record_links.order_index, target_record.order_index, "
      "source_record.order_index FROM record_links LEFT JOIN records AS target_record ON target_record.id = "
      "record_links.target_record_id LEFT JOIN records AS source_record ON source_record.id = "
      "record_links.source_record_id WHERE record_links.deleted_at IS NULL";

} // namespace

QList<QUuid> RecordLinkStore::orderedLinkIDs(QList<Entry> entries)
{
    // Three keys make the result independent of the order in which rows arrive: the link's own
    // order, then the other record's place in its table, then its id text. Entries with (order,
    // record order) of (1, 0), (0, 5) and (0, 2) come out as (0, 2), (0, 5), (1, 0). Entries that
    // tie on all three carry the same id, so their mutual order cannot be seen.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.orderIndex != b.orderIndex)
            return a.orderIndex < b.orderIndex;
        if (a.otherRecordOrder != b.otherRecordOrder)
            return a.otherRecordOrder < b.otherRecordOrder;
        return UuidText::format(a.otherID) < UuidText::format(b.otherID);
    });
    QList<QUuid> ids;
    ids.reserve(entries.size());
    for (const Entry& entry : entries)
        ids.append(entry.otherID);
    return ids;
}

LinkedRecordTargetGraph RecordLinkStore::linkedRecordIDsByEndpoint(SqliteConnection& connection)
{
    // The two directions are gathered apart because an endpoint may have both, and its forward
    // targets must all stand before its inverse sources, whatever their order indexes.
    QHash<LinkedRecordTargetEndpoint, QList<Entry>> forward;
    QHash<LinkedRecordTargetEndpoint, QList<Entry>> inverse;
    // Columns are read by position, so the select list and the indexes here must change together.
    // The outer joins serve only the sort keys: a link stays in the result even if one of its
    // records has no row.
    connection.query(QString::fromLatin1(linkGraphQuery), {}, [&](const SqliteRow& row) {
        const QUuid source = StoredColumnReaders::requiredUuid(row, 0);
        const QUuid field = StoredColumnReaders::requiredUuid(row, 1);
        const QUuid target = StoredColumnReaders::requiredUuid(row, 2);
        const std::optional<QUuid> inverseField = RowReaders::rowUUID(row, 3);
        const double order = RowReaders::rowDouble(row, 4);
        forward[LinkedRecordTargetEndpoint { source, field }].append(
            Entry { target, order, RowReaders::rowDouble(row, 5) });
        // One row can feed two lists. If record A lists B through field F with inverse field G,
        // then (A, F) gains B and (B, G) gains A. Each side sorts by the order of the record at
        // its other end, hence column 5 above and column 6 here.
        if (inverseField)
            inverse[LinkedRecordTargetEndpoint { target, *inverseField }].append(
                Entry { source, order, RowReaders::rowDouble(row, 6) });
    });
    LinkedRecordTargetGraph graph;
    for (auto entry = forward.cbegin(); entry != forward.cend(); ++entry)
        graph.targetIDsByEndpoint.insert(entry.key(), orderedLinkIDs(entry.value()));
    // Appending through operator[] keeps forward targets already stored under the key and starts
    // an empty list where there are none; an insert would replace them. A record linked from both
    // ends appears twice.
    for (auto entry = inverse.cbegin(); entry != inverse.cend(); ++entry)
        graph.targetIDsByEndpoint[entry.key()].append(orderedLinkIDs(entry.value()));
    return graph;
}

LinkedRecordTargetGraph RecordLinkStore::loadRecordLinks(const QUuid& projectID) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    return linkedRecordIDsByEndpoint(database.connection());
}

QList<QUuid> RecordLinkStore::linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID, const QUuid& projectID) const
{
    const ProjectLocation location = m_repository.projectLocation(projectID);
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    SqliteConnection& connection = database.connection();
    const auto exists = [&](const char* sql, const QUuid& id) {
        return connection.queryFirst(
            QString::fromLatin1(sql), { SqlValue(UuidText::format(id)) }, [](const SqliteRow&) {});
    };
    // These checks tell an unknown or deleted record or field, which throws, from a live one
    // without links, which gives an empty list. The record is tested first, so its error wins when
    // both are missing.
    if (!exists("SELECT 1 FROM records WHERE id = ? AND deleted_at IS NULL", recordID))
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::recordNotFound);
    if (!exists("SELECT 1 FROM fields WHERE id = ? AND deleted_at IS NULL", fieldID))
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::fieldNotFound);
    return linkedRecordIDs(recordID, fieldID, connection);
}

QList<PreparedLinkedRecordReplacement> RecordLinkStore::prepareLinkedRecordReplacements(
    const QList<LinkedRecordReplacement>& replacements, SqliteConnection& connection)
{
    // One list per endpoint, at the place of its first replacement, with the last targets.
    QList<LinkedRecordReplacement> merged;
    // Maps an endpoint to its index in the merged list, which stays valid because that list only
    // grows at its end.
    QHash<LinkedRecordTargetEndpoint, qsizetype> positions;
    for (const LinkedRecordReplacement& replacement : replacements) {
        const LinkedRecordTargetEndpoint endpoint { replacement.sourceRecordID, replacement.sourceFieldID };
        const auto found = positions.constFind(endpoint);
        if (found == positions.cend()) {
            positions.insert(endpoint, merged.size());
            merged.append(replacement);
        } else {
            // For (A, F) to [x], (B, F) to [y], (A, F) to [z], the merged list is (A, F) to [z],
            // (B, F) to [y]. Without the merge both lists of (A, F) would be inserted, since all
            // deletes run before the inserts.
            merged[*found].targetRecordIDs = replacement.targetRecordIDs;
        }
    }

    QSet<QUuid> sources;
    QSet<QUuid> fieldIDs;
    for (const LinkedRecordReplacement& replacement : merged) {
        sources.insert(replacement.sourceRecordID);
        fieldIDs.insert(replacement.sourceFieldID);
    }
    // The ids are a set, so comparing sizes is enough: repeats cannot hide a missing record. Three
    // sources with two live ones throw.
    if (liveIDs(QStringLiteral("records"), QStringLiteral("id"), sources, connection).size() < sources.size())
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::recordNotFound);
    const QHash<QUuid, StoredField> fields = fieldsByID(fieldIDs, connection);
    if (fields.size() < fieldIDs.size())
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::fieldNotFound);

    QList<PreparedLinkedRecordReplacement> prepared;
    QSet<QUuid> targets;
    QSet<QUuid> inverseFields;
    for (const LinkedRecordReplacement& replacement : merged) {
        // The size check above guarantees that the field is found here.
        const StoredField& field = fields[replacement.sourceFieldID];
        // A live field of another type is reported just like a missing one.
        if (field.type != SheetColumnType::linkedRecord)
            throw ProjectRepositoryError(ProjectRepositoryError::Kind::fieldNotFound);
        std::optional<LinkedRecordFieldOptions> linkOptions;
        if (field.optionsJSON) {
            try {
                linkOptions = StoredColumnForms::decodeFieldOptions(field.optionsJSON).linkedRecord;
            } catch (const std::exception&) {
                // Unreadable options count as none: every target is kept, with no inverse field.
            }
        }
        QList<QUuid> kept = replacement.targetRecordIDs;
        // A single-link field keeps the first target only: [x, y, z] becomes [x]. The cut comes
        // before targets are collected, so a dropped target need not exist.
        if (linkOptions && !linkOptions->allowsMultiple && kept.size() > 1)
            kept = kept.mid(0, 1);
        targets.unite(QSet<QUuid>(kept.cbegin(), kept.cend()));
        std::optional<QUuid> inverse = linkOptions ? linkOptions->inverseFieldID : std::nullopt;
        if (inverse)
            inverseFields.insert(*inverse);
        prepared.append({ replacement.sourceRecordID, replacement.sourceFieldID, kept, inverse });
    }
    if (liveIDs(QStringLiteral("records"), QStringLiteral("id"), targets, connection).size() < targets.size())
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::recordNotFound);
    // A dead inverse field is no error, unlike a dead target record. It is cleared from the
    // prepared replacement, and the links are then stored with the forward side alone.
    const QSet<QUuid> liveInverse = liveIDs(QStringLiteral("fields"), QStringLiteral("id"), inverseFields, connection);
    for (PreparedLinkedRecordReplacement& replacement : prepared) {
        if (replacement.inverseFieldID && !liveInverse.contains(*replacement.inverseFieldID))
            replacement.inverseFieldID.reset();
    }
    return prepared;
}

void RecordLinkStore::touchProjectUpdatedAt(
    const QUuid& projectID, SqliteConnection& connection, const QDateTime& now) const
{
    const qint64 nowMs = TimeStamps::milliseconds(now);
    const SqlValue id(UuidText::format(projectID));
    connection.execute(QStringLiteral("UPDATE project_meta SET updated_at = ? WHERE id = ?"), { SqlValue(nowMs), id });
    // This runs while the caller's project transaction may still be open, so an exception from the
    // library update passes out through that transaction.
    m_repository.withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("UPDATE projects SET updated_at = ? WHERE id = ?"), { SqlValue(nowMs), id });
    });
}

void RecordLinkStore::replaceLinkedRecordsWithin(const QList<LinkedRecordReplacement>& replacements,
    SqliteConnection& transaction, const QDateTime& now, InverseRows inverseRows)
{
    const QList<PreparedLinkedRecordReplacement> prepared = prepareLinkedRecordReplacements(replacements, transaction);
    QList<LinkedRecordTargetEndpoint> endpoints;
    endpoints.reserve(prepared.size());
    for (const PreparedLinkedRecordReplacement& replacement : prepared)
        endpoints.append({ replacement.sourceRecordID, replacement.sourceFieldID });
    // Deletes must come before the insert: they match by endpoint, and would take the new rows as
    // well.
    deleteLinks(endpoints, LinkColumns::source, transaction);
    // Suppose A lists B through a field whose inverse is G. Replacing the list of (B, G) removes
    // that row of A's, and a new list holding A is stored as a row whose source is B. With the
    // rows kept, the old row would go on showing A beside the new list.
    if (inverseRows == InverseRows::replaced)
        deleteLinks(endpoints, LinkColumns::inverse, transaction);
    insertLinkRows(prepared, transaction, now);
}

void RecordLinkStore::replaceLinkedRecordsInTransaction(const QList<LinkedRecordReplacement>& replacements,
    const QUuid& projectID, SqliteConnection& connection, const QDateTime& now, InverseRows inverseRows) const
{
    // Every attempt prepares again from the database as it is then: nothing of a rolled-back
    // attempt is carried into the next.
    ProjectRepository::withImmediateTransaction(
        connection,
        [&](SqliteConnection& transaction) {
            replaceLinkedRecordsWithin(replacements, transaction, now, inverseRows);
            // Shares the transaction and the time with the link rows, so the project's own stamp
            // and its links are committed together.
            touchProjectUpdatedAt(projectID, transaction, now);
        },
        m_repository.busyRetryPolicy());
}

void RecordLinkStore::replaceLinkedRecords(
    const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID, InverseRows inverseRows) const
{
    // An empty request takes no gate and leaves the project's time as it was.
    if (replacements.isEmpty())
        return;
    const ProjectLocation location = m_repository.projectLocation(projectID);
    // Taken once, outside the retried part, so each attempt writes the same time.
    const QDateTime now = TimeStamps::now();
    // Held before the file is opened, and declared before the database, so that the database
    // object is destroyed first and the gate released last.
    WriteGateLock gate(ProjectWriteGateRegistry::gate(location.dbPath));
    ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
    replaceLinkedRecordsInTransaction(replacements, projectID, database.connection(), now, inverseRows);
}

} // namespace zavovoz
