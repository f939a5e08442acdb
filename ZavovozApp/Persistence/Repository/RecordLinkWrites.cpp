// The statements that delete and insert rows of record_links. The reverse side of a link is
// never a row of its own: it is the same row read through its inverse field.

#include "Persistence/Repository/RecordLinkStore.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Persistence/Sqlite/BatchStatementCache.h"
#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

// Removes and adds link rows in batches of bounded size. Deletion takes either one field, matched
// on both sides of a link, or a list of record and field pairs matched on the side the caller
// names; insertion spreads each prepared list into one row per target. A full batch binds at most
// 900 values: 450 pairs of 2 make 900, and 112 rows of 8 make 896.
constexpr qsizetype endpointPairsPerStatement = 450;
constexpr qsizetype linkRowsPerStatement = 112;

QString linkInsertSql(qsizetype rows)
{
    return QStringLiteral("INSERT INTO record_links ( id, source_field_id, source_record_id, target_record_id, "
                          "inverse_field_id, order_index, created_at, updated_at, deleted_at ) VALUES ")
        + SqlPlaceholders::repeated(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, NULL)"), rows);
}

} // namespace

void RecordLinkStore::deleteLinks(const QUuid& fieldID, SqliteConnection& connection)
{
    const QList<SqlValue> field { SqlValue(UuidText::format(fieldID)) };
    connection.execute(QStringLiteral("DELETE FROM record_links WHERE source_field_id = ?"), field);
    connection.execute(QStringLiteral("DELETE FROM record_links WHERE inverse_field_id = ?"), field);
}

void RecordLinkStore::deleteLinks(
    const QList<LinkedRecordTargetEndpoint>& endpoints, LinkColumns columns, SqliteConnection& connection)
{
    if (endpoints.isEmpty())
        return;
    // Only these two constant pairs of column names ever reach the statement text.
    const QString group = columns == LinkColumns::source
        ? QStringLiteral("(source_record_id = ? AND source_field_id = ?)")
        : QStringLiteral("(target_record_id = ? AND inverse_field_id = ?)");
    // A thousand endpoints give batches of 450, 450 and 100, so the statement text is built for
    // the size of each batch.
    for (const QList<LinkedRecordTargetEndpoint>& batch :
        SqlPlaceholders::chunks(endpoints, endpointPairsPerStatement)) {
        QList<SqlValue> values;
        values.reserve(batch.size() * 2);
        for (const LinkedRecordTargetEndpoint& endpoint : batch) {
            // Record first, then field: both column pairs above have their placeholders in this
            // order.
            values.append(SqlValue(UuidText::format(endpoint.recordID)));
            values.append(SqlValue(UuidText::format(endpoint.fieldID)));
        }
        connection.execute(QStringLiteral("DELETE FROM record_links WHERE ")
                + SqlPlaceholders::repeated(group, batch.size(), QStringLiteral(" OR ")),
            values);
    }
}

void RecordLinkStore::insertLinkRows(
    const QList<PreparedLinkedRecordReplacement>& replacements, SqliteConnection& connection, const QDateTime& now)
{
    const qint64 nowMs = TimeStamps::milliseconds(now);
    BatchStatementCache statements(connection, linkInsertSql);
    QList<SqlValue> values;
    values.reserve(linkRowsPerStatement * 8);
    qsizetype rows = 0;
    // The buffer runs on across replacements, so one statement may hold rows of several lists.
    // Lists of 100 and 30 targets give one statement of 112 rows and a last one of 18.
    for (const PreparedLinkedRecordReplacement& replacement : replacements) {
        const SqlValue field(UuidText::format(replacement.sourceFieldID));
        const SqlValue record(UuidText::format(replacement.sourceRecordID));
        const SqlValue inverse = SqlValue::optionalUuid(replacement.inverseFieldID);
        for (qsizetype position = 0; position < replacement.targetRecordIDs.size(); ++position) {
            // The eight values follow the column order of the insert; deleted_at is a literal
            // there. A fresh id per row lets a repeated target have a row of its own.
            values.append(SqlValue(UuidText::createOrderedText()));
            values.append(field);
            values.append(record);
            values.append(SqlValue(UuidText::format(replacement.targetRecordIDs.at(position))));
            values.append(inverse);
            // Positions restart at 0 for each list: targets [x, y] are stored with 0 and 1.
            values.append(SqlValue(double(position)));
            values.append(SqlValue(nowMs));
            values.append(SqlValue(nowMs));
            if (++rows == linkRowsPerStatement) {
                statements.run(rows, values);
                values.clear();
                rows = 0;
            }
        }
    }
    // Writes the remainder. With no rows left the statement would have an empty VALUES list, which
    // is not valid SQL.
    if (rows > 0)
        statements.run(rows, values);
}

} // namespace zavovoz
