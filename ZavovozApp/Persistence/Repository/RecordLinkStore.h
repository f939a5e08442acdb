#pragma once
// The stored record links of a project: the link graph read on load, link lists read and
// replaced outside a full save, the link rows the writers delete and insert, and the
// read-only lookups of records and fields that links need.
// Runs synchronously on the caller's thread (and connection, where one is passed) and throws
// on failure. The repository owns this and must outlive it.

#include "Links/LinkedRecordTargetEndpoint.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/RecordLinks/PreparedLinkedRecordReplacement.h"
#include "Persistence/Stored/StoredField.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class ProjectRepository;
class SpreadsheetSheet;
class SqliteConnection;
class Workbook;

class RecordLinkStore {
public:
    enum class LinkColumns {
        source, // (source_record_id, source_field_id)
        inverse, // (target_record_id, inverse_field_id)
    };
    // What a replacement does to the rows that show the list from the other end (rows whose
    // target is the endpoint's record, through the field as their inverse): a replacement of the
    // whole list removes them; lists put back row for row, as they were stored, leave them.
    enum class InverseRows { replaced, kept };

    explicit RecordLinkStore(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    // --- on load ---
    static LinkedRecordTargetGraph linkedRecordIDsByEndpoint(SqliteConnection& connection);
    // Formulas that read through links, evaluated with every table and the stored links.
    static void refreshLinkedFormulas(QList<SpreadsheetSheet>& sheets, SqliteConnection& connection);

    // --- link lists of a project file ---
    LinkedRecordTargetGraph loadRecordLinks(const QUuid& projectID) const;
    QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID, const QUuid& projectID) const;
    void replaceLinkedRecords(const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID,
        InverseRows inverseRows = InverseRows::replaced) const;
    // The replacement transaction on an open connection whose write gate the caller holds.
    void replaceLinkedRecordsInTransaction(const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID,
        SqliteConnection& connection, const QDateTime& now, InverseRows inverseRows = InverseRows::replaced) const;
    // The replacement inside the caller's transaction, prepared from the database as it is then.
    static void replaceLinkedRecordsWithin(const QList<LinkedRecordReplacement>& replacements,
        SqliteConnection& transaction, const QDateTime& now, InverseRows inverseRows = InverseRows::replaced);
    static QList<PreparedLinkedRecordReplacement> prepareLinkedRecordReplacements(
        const QList<LinkedRecordReplacement>& replacements, SqliteConnection& connection);
    // project_meta on the connection, then the library row in its own transaction.
    void touchProjectUpdatedAt(const QUuid& projectID, SqliteConnection& connection, const QDateTime& now) const;

    // --- link rows, inside the caller's transaction ---
    // Every link row whose source field or inverse field is the field.
    static void deleteLinks(const QUuid& fieldID, SqliteConnection& connection);
    static void deleteLinks(
        const QList<LinkedRecordTargetEndpoint>& endpoints, LinkColumns columns, SqliteConnection& connection);
    static void insertLinkRows(
        const QList<PreparedLinkedRecordReplacement>& replacements, SqliteConnection& connection, const QDateTime& now);

    // --- lookups: read-only, on the caller's connection ---
    // The forward targets, then the inverse sources, each in link order; repeats kept.
    static QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID, SqliteConnection& connection);
    static QHash<QUuid, StoredField> fieldsByID(const QSet<QUuid>& fieldIDs, SqliteConnection& connection);
    static QHash<QUuid, QUuid> recordTableIDs(const QSet<QUuid>& recordIDs, SqliteConnection& connection);
    // `table` and `column` are the program's own names (lower-case letters and "_" only).
    static QSet<QUuid> liveIDs(
        const QString& table, const QString& column, const QSet<QUuid>& ids, SqliteConnection& connection);
    // The 0-based position of an automation trigger's record in its table (the trigger's
    // table and record identifiers), or none when the table or the record is not there.
    static std::optional<qsizetype> recordRowOffset(
        const QUuid& triggerTableID, const QUuid& triggerRecordID, const Workbook& workbook);

private:
    // One link seen from one endpoint, for ordering: the record at the other end, the row's
    // order index and the other record's order index.
    struct Entry {
        QUuid otherID;
        double orderIndex = 0;
        double otherRecordOrder = 0;
    };
    static QList<QUuid> orderedLinkIDs(QList<Entry> entries);

    const ProjectRepository& m_repository;
};

} // namespace zavovoz
