/*
 * Works out the text a window shows for a cell from the file, following links from record to
 * record. A linked record or lookup field gathers the ids of its linked records and asks
 * cellDisplayText for one field of each; that field may be a link or lookup itself, so the calls
 * recurse, with `depth` growing until maximumDepth cuts them off. Statements, fields, options,
 * first fields and finished texts are kept in the object, so later calls do not see changes made
 * to the file after a value was read.
 */
#include "Persistence/Window/WindowTextResolver.h"

#include "Persistence/Comparison/StoredTimeText.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredCell.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredRecord.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QStringList>

namespace zavovoz {

namespace {

// Stands in for a linked record with no text to show, so that each link still has an entry in the
// list.
const QString unnamedRecord = QStringLiteral("Unnamed record");

// The outer join keeps a link whose target has no row in records; its order index is then NULL,
// which SQLite sorts first. The target id comes last in the order so that ties always fall the
// same way.
const QString forwardLinksStatement = QStringLiteral(
    "SELECT record_links.target_record_id\nFROM record_links\n"
    "LEFT JOIN records ON records.id = record_links.target_record_id\n"
    "WHERE record_links.source_record_id = ?\n  AND record_links.source_field_id = ?\n"
    "  AND record_links.deleted_at IS NULL\n"
    "ORDER BY record_links.order_index ASC, records.order_index ASC, record_links.target_record_id ASC");
// The same links read from the other end: the record is the target, the field is the inverse one,
// and the sources are returned.
const QString inverseLinksStatement = QStringLiteral(
    "SELECT record_links.source_record_id\nFROM record_links\n"
    "LEFT JOIN records ON records.id = record_links.source_record_id\n"
    "WHERE record_links.target_record_id = ?\n  AND record_links.inverse_field_id = ?\n"
    "  AND record_links.deleted_at IS NULL\n"
    "ORDER BY record_links.order_index ASC, records.order_index ASC, record_links.source_record_id ASC");
// The live field with the lowest order index, the id deciding between equals. A deleted record
// gives no row, nor does a table without live fields.
const QString firstFieldStatement
    = QStringLiteral("SELECT fields.id\nFROM records\nJOIN fields ON fields.table_id = records.table_id\n"
                     "WHERE records.id = ?\n  AND records.deleted_at IS NULL\n  AND fields.deleted_at IS NULL\n"
                     "ORDER BY fields.order_index ASC, fields.id ASC\nLIMIT 1");
const QString oneCellStatement
    = QStringLiteral("SELECT id, table_id, record_id, field_id, raw_value, typed_value_json,\n"
                     "       computed_value, ai_result_json, error_value, version\n"
                     "FROM cells\nWHERE record_id = ? AND field_id = ? AND deleted_at IS NULL\nLIMIT 1");
const QString createdAtStatement = QStringLiteral("SELECT created_at FROM records WHERE id = ? LIMIT 1");
const QString updatedAtStatement = QStringLiteral("SELECT updated_at FROM records WHERE id = ? LIMIT 1");

} // namespace

WindowTextResolver::WindowTextResolver(SqliteConnection& connection)
    : m_connection(connection)
{
}

// Each SQL text is prepared once and its statement reused, so `onRow` must not run a query with
// the same text: that would reset the statement while it is being stepped. The callbacks here only
// store what they read, and the recursion starts after the query has returned.
void WindowTextResolver::query(
    const QString& sql, const QList<SqlValue>& arguments, const std::function<void(const SqliteRow&)>& onRow)
{
    std::shared_ptr<SqliteStatement>& statement = m_statements[sql];
    if (!statement)
        statement = std::make_shared<SqliteStatement>(m_connection.handle(), sql);
    // SQLite refuses to bind to a statement that is midway through its rows. Resetting first also
    // covers an earlier run that an exception from `onRow` cut short before its closing reset.
    statement->reset();
    statement->bindAll(arguments);
    while (statement->step())
        onRow(statement->row());
    statement->reset();
}

std::optional<StoredField> WindowTextResolver::storedField(const QUuid& fieldID)
{
    const auto found = m_fields.constFind(fieldID);
    if (found != m_fields.constEnd())
        return *found;
    const std::optional<StoredField> field = StoredColumnForms::loadStoredField(fieldID, m_connection);
    // A field that was not found is kept as well, so a missing one is looked up only once.
    m_fields.insert(fieldID, field);
    return field;
}

FieldOptions WindowTextResolver::fieldOptions(const StoredField& field)
{
    const auto found = m_options.constFind(field.id);
    if (found != m_options.constEnd())
        return *found;
    // A text that does not decode fails the whole read: the cell's text cannot be known.
    const FieldOptions options = StoredColumnForms::decodeFieldOptions(field.optionsJSON);
    m_options.insert(field.id, options);
    return options;
}

// The field may be either end of a link, so both directions are asked with the same two arguments.
// Forward links come first, and the lists are joined without removing repeats.
QList<QUuid> WindowTextResolver::linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID)
{
    const QList<SqlValue> arguments { SqlValue::uuid(recordID), SqlValue::uuid(fieldID) };
    QList<QUuid> ids;
    const auto collect = [&ids](const SqliteRow& row) { ids.append(RowReaders::storedUUID(row, 0)); };
    query(forwardLinksStatement, arguments, collect);
    query(inverseLinksStatement, arguments, collect);
    return ids;
}

std::optional<QUuid> WindowTextResolver::firstFieldID(const QUuid& recordID)
{
    const auto found = m_firstFields.constFind(recordID);
    if (found != m_firstFields.constEnd())
        return *found;
    std::optional<QUuid> first;
    query(firstFieldStatement, { SqlValue::uuid(recordID) },
        [&first](const SqliteRow& row) { first = RowReaders::storedUUID(row, 0); });
    m_firstFields.insert(recordID, first);
    return first;
}

QString WindowTextResolver::linkedRecordText(const QUuid& recordID, const StoredField& field, int depth)
{
    // Ends chains that lead back to themselves, such as two records that link to each other and
    // show those links. Each hop adds two: a text asked at depth 0 asks for a cell at 1, which
    // asks for its own link or lookup text at 2.
    if (depth > maximumDepth)
        return QString();
    // The depth is part of the key because the cutoff makes the text depend on it: the same cell
    // reached deeper in a chain may come out shorter, and must not be served to a caller nearer
    // the start.
    const TextKey key { TextKind::linkedRecord, recordID, field.id, depth };
    if (const auto found = m_texts.constFind(key); found != m_texts.constEnd())
        return *found;
    const QString text = resolveLinkedRecordText(recordID, field, depth);
    m_texts.insert(key, text);
    return text;
}

QString WindowTextResolver::lookupText(const QUuid& recordID, const StoredField& field, int depth)
{
    if (depth > maximumDepth)
        return QString();
    const TextKey key { TextKind::lookup, recordID, field.id, depth };
    if (const auto found = m_texts.constFind(key); found != m_texts.constEnd())
        return *found;
    const QString text = resolveLookupText(recordID, field, depth);
    m_texts.insert(key, text);
    return text;
}

// Has no depth test of its own. It relies on linkedRecordText and lookupText, through which any
// further hop goes, to stop the recursion.
QString WindowTextResolver::cellDisplayText(const QUuid& recordID, const QUuid& fieldID, int depth)
{
    const TextKey key { TextKind::cell, recordID, fieldID, depth };
    if (const auto found = m_texts.constFind(key); found != m_texts.constEnd())
        return *found;
    const QString text = resolveCellDisplayText(recordID, fieldID, depth);
    m_texts.insert(key, text);
    return text;
}

QString WindowTextResolver::resolveLinkedRecordText(const QUuid& recordID, const StoredField& field, int depth)
{
    const FieldOptions options = fieldOptions(field);
    const QList<QUuid> linkedIDs = linkedRecordIDs(recordID, field.id);
    if (linkedIDs.isEmpty())
        return QString();
    const std::optional<QUuid> displayFieldID
        = options.linkedRecord ? options.linkedRecord->displayFieldID : std::nullopt;
    QStringList entries;
    entries.reserve(linkedIDs.size());
    for (const QUuid& linkedID : linkedIDs) {
        // Without a chosen display field, each linked record falls back to the first field of its
        // own table.
        const std::optional<QUuid> display = displayFieldID ? displayFieldID : firstFieldID(linkedID);
        if (!display) {
            entries.append(unnamedRecord);
            continue;
        }
        // A blank text, including one emptied by the depth cutoff, becomes the placeholder: links
        // to a record reading "Ann" and to a blank one give "Ann, Unnamed record".
        const QString text = TextServices::trimmed(cellDisplayText(linkedID, *display, depth + 1));
        entries.append(text.isEmpty() ? unnamedRecord : text);
    }
    return entries.join(QStringLiteral(", "));
}

QString WindowTextResolver::resolveLookupText(const QUuid& recordID, const StoredField& field, int depth)
{
    const FieldOptions options = fieldOptions(field);
    // A lookup needs both the link field to follow and the field to read at its far end; with
    // either unset it shows nothing.
    if (!options.lookup || !options.lookup->linkedFieldID || !options.lookup->targetFieldID)
        return QString();
    QStringList entries;
    for (const QUuid& linkedID : linkedRecordIDs(recordID, *options.lookup->linkedFieldID)) {
        const QString text
            = TextServices::trimmed(cellDisplayText(linkedID, *options.lookup->targetFieldID, depth + 1));
        // Blank values are left out here, unlike in a linked record's text: the values "3", "" and
        // "5" give "3, 5".
        if (!text.isEmpty())
            entries.append(text);
    }
    return entries.join(QStringLiteral(", "));
}

QString WindowTextResolver::resolveCellDisplayText(const QUuid& recordID, const QUuid& fieldID, int depth)
{
    const std::optional<StoredField> field = storedField(fieldID);
    if (!field)
        return QString();
    // Links, lookups and record times are not read from a stored cell, so they return from their
    // own cases; the other types are named one by one and go on to the cell query below. Without a
    // default case, a compiler that checks enum switches can point out a type added later.
    switch (field->type) {
    case SheetColumnType::lookup:
        return lookupText(recordID, *field, depth + 1);
    case SheetColumnType::linkedRecord:
        return linkedRecordText(recordID, *field, depth + 1);
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt: {
        // Stays empty when the record has no row.
        QString text;
        query(field->type == SheetColumnType::createdAt ? createdAtStatement : updatedAtStatement,
            { SqlValue::uuid(recordID) },
            [&text](const SqliteRow& row) { text = StoredTimeText::timestampText(RowReaders::rowInt(row, 0)); });
        return text;
    }
    case SheetColumnType::text:
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::boolean:
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect:
    case SheetColumnType::formula:
    case SheetColumnType::button:
    case SheetColumnType::file:
        break;
    }
    std::optional<StoredCell> cell;
    query(oneCellStatement, { SqlValue::uuid(recordID), SqlValue::uuid(fieldID) },
        [&cell](const SqliteRow& row) { cell = StoredCell::fromRow(row); });
    if (!cell)
        return QString();
    // The display text is asked of a whole record, so one is put together around this single cell,
    // with its table taken from the field.
    StoredRecord record;
    record.id = recordID;
    record.tableID = field->tableID;
    record.cellsByFieldID.insert(fieldID, *cell);
    return StoredColumnForms::storedCellDisplayText(record, *field);
}

} // namespace zavovoz
