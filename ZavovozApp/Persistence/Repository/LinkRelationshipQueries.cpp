// Small lookups of rows the repository does not hold in memory: link lists, fields, record
// tables and live identifiers. They run on the caller's connection and never write.

#include "Persistence/Repository/RecordLinkStore.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Model/Workbook.h"

#include "Persistence/Sqlite/SqlPlaceholders.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredField.h"
#include "Support/UuidText.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace zavovoz {

namespace {

// SQLite caps the bound parameters of a statement, at 999 by default in older builds. Each
// identifier takes one, so 900 stays below that.
constexpr qsizetype maximumIdentifiersPerStatement = 900;

// Runs `statementFor(placeholders)` once per batch of at most 900 identifiers.
template <class OnRow>
void queryInBatches(const QSet<QUuid>& ids, const std::function<QString(const QString&)>& statementFor,
    SqliteConnection& connection, OnRow&& onRow)
{
    // The copy gives the set positions to cut batches from: 2000 identifiers run as 900, 900 and
    // 200. An empty set runs no statement at all, so callers get an empty result without a check
    // of their own.
    const QList<QUuid> list(ids.cbegin(), ids.cend());
    for (qsizetype start = 0; start < list.size(); start += maximumIdentifiersPerStatement) {
        const qsizetype count = std::min(maximumIdentifiersPerStatement, list.size() - start);
        QList<SqlValue> arguments;
        arguments.reserve(count);
        for (qsizetype i = start; i < start + count; ++i)
            arguments.append(SqlValue::uuid(list[i]));
        // The number of placeholders must equal the number of arguments, so both come from the
        // same count. Rows of all batches reach one callback in no overall order, which is why
        // callers collect them into hashes and sets.
        connection.query(statementFor(SqlPlaceholders::list(count)), arguments, onRow);
    }
}

// Table and column names cannot be bound as parameters, so liveIDs joins them into its SQL text.
// An empty name, or one with a space, quote, digit or upper-case letter, throws before any
// statement is built.
void requireSqlName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_]+$"));
    if (!pattern.match(name).hasMatch())
        throw std::invalid_argument("not a table or column name of the project schema");
}

} // namespace

// A link is one row that can be read from either end: the record and field are matched first as
// its source, then as its target with the inverse field. If the record links to A and B and is
// itself the target of a link from C, the result is A, B, C. Each half keeps its own order; the
// two are neither merged nor cleared of duplicates.
QList<QUuid> RecordLinkStore::linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID, SqliteConnection& connection)
{
    // The join only supplies a sort key. As a LEFT JOIN it keeps links whose target has no records
    // row; their NULL order sorts first among links of equal order_index. The target id settles
    // remaining ties, so repeated reads give the same order.
    static const QString forward = QStringLiteral(
        "SELECT record_links.target_record_id\nFROM record_links\n"
        "LEFT JOIN records ON records.id = record_links.target_record_id\n"
        "WHERE record_links.source_record_id = ?\n  AND record_links.source_field_id = ?\n"
        "  AND record_links.deleted_at IS NULL\n"
        "ORDER BY record_links.order_index ASC, records.order_index ASC, record_links.target_record_id ASC");
    static const QString inverse = QStringLiteral(
        "SELECT record_links.source_record_id\nFROM record_links\n"
        "LEFT JOIN records ON records.id = record_links.source_record_id\n"
        "WHERE record_links.target_record_id = ?\n  AND record_links.inverse_field_id = ?\n"
        "  AND record_links.deleted_at IS NULL\n"
        "ORDER BY record_links.order_index ASC, records.order_index ASC, record_links.source_record_id ASC");
    const QList<SqlValue> arguments { SqlValue::uuid(recordID), SqlValue::uuid(fieldID) };
    QList<QUuid> ids;
    const auto collect = [&ids](const SqliteRow& row) { ids.append(RowReaders::storedUUID(row, 0)); };
    connection.query(forward, arguments, collect);
    connection.query(inverse, arguments, collect);
    return ids;
}

// Unknown and deleted fields simply have no entry, so a caller must look up each id rather than
// expect as many fields as it asked for.
QHash<QUuid, StoredField> RecordLinkStore::fieldsByID(const QSet<QUuid>& fieldIDs, SqliteConnection& connection)
{
    QHash<QUuid, StoredField> fields;
    queryInBatches(
        fieldIDs,
        [](const QString& marks) {
            return QStringLiteral("SELECT id, table_id, name, field_type, order_index, width, options_json\n"
                                  "FROM fields\nWHERE id IN (")
                + marks + QStringLiteral(") AND deleted_at IS NULL");
        },
        connection,
        [&fields](const SqliteRow& row) {
            StoredField field = StoredField::fromRow(row);
            fields.insert(field.id, field);
        });
    return fields;
}

QHash<QUuid, QUuid> RecordLinkStore::recordTableIDs(const QSet<QUuid>& recordIDs, SqliteConnection& connection)
{
    QHash<QUuid, QUuid> tables;
    queryInBatches(
        recordIDs,
        [](const QString& marks) {
            return QStringLiteral("SELECT id, table_id\nFROM records\nWHERE id IN (") + marks
                + QStringLiteral(") AND deleted_at IS NULL");
        },
        connection,
        [&tables](
            const SqliteRow& row) { tables.insert(RowReaders::storedUUID(row, 0), RowReaders::storedUUID(row, 1)); });
    return tables;
}

// Returns the subset of ids found in the column on rows not marked deleted. The column need not be
// unique, since the set folds repeated values, but the table must have a deleted_at column.
QSet<QUuid> RecordLinkStore::liveIDs(
    const QString& table, const QString& column, const QSet<QUuid>& ids, SqliteConnection& connection)
{
    requireSqlName(table);
    requireSqlName(column);
    QSet<QUuid> live;
    queryInBatches(
        ids,
        [&](const QString& marks) {
            return QStringLiteral("SELECT ") + column + QStringLiteral("\nFROM ") + table + QStringLiteral("\nWHERE ")
                + column + QStringLiteral(" IN (") + marks + QStringLiteral(") AND deleted_at IS NULL");
        },
        connection, [&live](const SqliteRow& row) { live.insert(RowReaders::storedUUID(row, 0)); });
    return live;
}

// Works on the workbook in memory, not on the database. The offset is zero-based within the
// sheet's record order, so the third record gives 2.
std::optional<qsizetype> RecordLinkStore::recordRowOffset(
    const QUuid& triggerTableID, const QUuid& triggerRecordID, const Workbook& workbook)
{
    for (const SpreadsheetSheet& sheet : workbook.sheets()) {
        if (sheet.id() != triggerTableID)
            continue;
        // Identifiers match one sheet at most, so a record missing here ends the search with no
        // offset instead of trying other sheets.
        const qsizetype position = sheet.recordIDs().indexOf(triggerRecordID);
        return position < 0 ? std::nullopt : std::optional<qsizetype>(position);
    }
    return std::nullopt;
}

} // namespace zavovoz
