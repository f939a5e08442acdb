#include "Persistence/Schema/TextSortKeys.h"

#include "Model/SheetColumnType.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Comparison/StoredTimeText.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Support/UuidText.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace zavovoz {

namespace {

const char* const changesTable = "text_sort_key_changes";
const char* const fieldsTable = "text_sort_key_fields";
// Every key table, of this layout or of an earlier one, begins so.
const char* const keyTablePrefix = "text_sort_keys";
// The layout of a key row: a field's number of text_sort_key_fields, the key, and the record's
// id in its 16 bytes; a row keeps less than half the room of one with both ids as text. Keys
// of layout 2 let U+0000 end a text's key early.
const char* const keyTableLayout = "_3_u";

// A note (field, record, old text, new text) is one change of a cell's text in the order made:
// the key of the old text goes, the key of the new one comes; none is a cell without a live
// text. Read in their order the notes lead from the keys before to the keys of the cells now. A
// note without a record stands for every cell of the field (its type changed, or it is new), a
// note without a field for every cell of the file. Their order is their number, which a VACUUM
// keeps as it may not keep a rowid.
const char* const changesStatement = "CREATE TABLE text_sort_key_changes (\n"
                                     "    number INTEGER PRIMARY KEY,\n"
                                     "    field_id TEXT,\n"
                                     "    record_id TEXT,\n"
                                     "    old_text TEXT,\n"
                                     "    new_text TEXT\n"
                                     ")";

const char* const fieldsStatement = "CREATE TABLE text_sort_key_fields (\n"
                                    "    number INTEGER PRIMARY KEY,\n"
                                    "    field_id TEXT NOT NULL UNIQUE\n"
                                    ")";

struct Trigger {
    const char* name;
    const char* statement; // as sqlite_master keeps it
};

// Only the changes that can move a key are noted: a text, a deletion mark or the cell's place.
const Trigger triggers[] = {
    { "text_sort_key_cell_insert",
        "CREATE TRIGGER text_sort_key_cell_insert AFTER INSERT ON cells\n"
        "WHEN NEW.typed_text IS NOT NULL AND NEW.deleted_at IS NULL\n"
        "BEGIN\n"
        "    INSERT INTO text_sort_key_changes (field_id, record_id, new_text)\n"
        "        VALUES (NEW.field_id, NEW.record_id, NEW.typed_text);\n"
        "END" },
    // A cell's text changed where it is (the common case, one statement), or the cell moved to
    // another record or field (its key goes from one place and comes to another).
    { "text_sort_key_cell_update",
        "CREATE TRIGGER text_sort_key_cell_update AFTER UPDATE OF typed_text, deleted_at ON cells\n"
        "WHEN (OLD.typed_text IS NOT NEW.typed_text OR OLD.deleted_at IS NOT NEW.deleted_at)\n"
        "    AND NEW.field_id IS OLD.field_id AND NEW.record_id IS OLD.record_id\n"
        "BEGIN\n"
        "    INSERT INTO text_sort_key_changes (field_id, record_id, old_text, new_text)\n"
        "        VALUES (OLD.field_id, OLD.record_id, CASE WHEN OLD.deleted_at IS NULL THEN OLD.typed_text END,\n"
        "            CASE WHEN NEW.deleted_at IS NULL THEN NEW.typed_text END);\n"
        "END" },
    { "text_sort_key_cell_move",
        "CREATE TRIGGER text_sort_key_cell_move AFTER UPDATE OF field_id, record_id ON cells\n"
        "WHEN NEW.field_id IS NOT OLD.field_id OR NEW.record_id IS NOT OLD.record_id\n"
        "BEGIN\n"
        "    INSERT INTO text_sort_key_changes (field_id, record_id, old_text)\n"
        "        VALUES (OLD.field_id, OLD.record_id, CASE WHEN OLD.deleted_at IS NULL THEN OLD.typed_text END);\n"
        "    INSERT INTO text_sort_key_changes (field_id, record_id, new_text)\n"
        "        VALUES (NEW.field_id, NEW.record_id, CASE WHEN NEW.deleted_at IS NULL THEN NEW.typed_text END);\n"
        "END" },
    { "text_sort_key_cell_delete",
        "CREATE TRIGGER text_sort_key_cell_delete AFTER DELETE ON cells\n"
        "WHEN OLD.typed_text IS NOT NULL AND OLD.deleted_at IS NULL\n"
        "BEGIN\n"
        "    INSERT INTO text_sort_key_changes (field_id, record_id, old_text)\n"
        "        VALUES (OLD.field_id, OLD.record_id, OLD.typed_text);\n"
        "END" },
    // Whether a field's cells have keys follows its type; a new field may find its cells
    // written before it.
    { "text_sort_key_field_insert",
        "CREATE TRIGGER text_sort_key_field_insert AFTER INSERT ON fields\n"
        "BEGIN\n"
        "    INSERT INTO text_sort_key_changes (field_id) VALUES (NEW.id);\n"
        "END" },
    { "text_sort_key_field_type",
        "CREATE TRIGGER text_sort_key_field_type AFTER UPDATE OF field_type ON fields\n"
        "WHEN OLD.field_type IS NOT NEW.field_type\n"
        "BEGIN\n"
        "    INSERT INTO text_sort_key_changes (field_id) VALUES (NEW.id);\n"
        "END" },
};

bool keysAsText(SheetColumnType type) { return ViewRowRules::keysAsText(type) && capabilities(type).storedFromGrid; }

// The condition on a field row `f` that its cells have keys: its type orders texts as text
// and its cells are stored. A stored name that is no type reads as text, so the condition
// names the types without keys. The names are the program's constants.
QString keyedFieldCondition()
{
    static const QString condition = [] {
        QStringList unkeyed;
        for (const SheetColumnType type : allSheetColumnTypes())
            if (!keysAsText(type))
                unkeyed.append(QLatin1Char('\'') + rawValue(type) + QLatin1Char('\''));
        return QStringLiteral("f.field_type NOT IN (") + unkeyed.join(QStringLiteral(", ")) + QLatin1Char(')');
    }();
    return condition;
}

// The keys of the live texts of the cells `source` joins as `c` (with their field `f` and its
// number `m`), in key order so that the table is written from its start to its end. A record
// id that is no UUID gives no bytes, which the table refuses: such a cell has no key.
QString insertKeys(const QString& source)
{
    return QStringLiteral("INSERT OR IGNORE INTO ") + TextSortKeys::tableName()
        + QStringLiteral(" (field, sort_key, record)\n"
                         "SELECT m.number, zavovoz_text_sort_key(c.typed_text), zavovoz_uuid_bytes(c.record_id)\n")
        + source + QStringLiteral("\nWHERE c.deleted_at IS NULL AND c.typed_text IS NOT NULL AND ")
        + keyedFieldCondition() + QStringLiteral("\nORDER BY 1, 2, 3;");
}

QString keyTableStatement()
{
    return QStringLiteral("CREATE TABLE ") + TextSortKeys::tableName()
        + QStringLiteral(" (\n    field INTEGER NOT NULL,\n    sort_key BLOB NOT NULL,\n"
                         "    record BLOB NOT NULL,\n    PRIMARY KEY (field, sort_key, record)\n"
                         ") WITHOUT ROWID");
}

bool hasChanges(SqliteConnection& connection)
{
    return connection.queryFirst(
        QStringLiteral("SELECT 1 FROM ") + QLatin1String(changesTable) + QStringLiteral(" LIMIT 1"), {},
        [](const SqliteRow&) {});
}

QString quotedIdentifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The key of a stored text as zavovoz_text_sort_key gives it; none for no text.
std::optional<QByteArray> keyOf(const SqliteRow& row, int column)
{
    switch (row.columnType(column)) {
    case SqlValue::Type::null:
        return std::nullopt;
    case SqlValue::Type::integer:
        return ViewRowRules::sortKey(
            SheetColumnType::text, ViewSortDirection::ascending, StoredTimeText::timestampText(row.rawInteger(column)));
    default:
        return ViewRowRules::sortKey(
            SheetColumnType::text, ViewSortDirection::ascending, QString::fromUtf8(row.rawView(column)));
    }
}

// Each field the notes name, with its number (given to it now if it had none) and whether its
// cells have keys.
struct NotedField {
    qint64 number = 0;
    bool keyed = false;
};

QHash<QByteArray, NotedField> notedFields(SqliteConnection& connection)
{
    const QString changes = QLatin1String(changesTable);
    const QString numbers = QLatin1String(fieldsTable);
    connection.executeScript(QStringLiteral("INSERT OR IGNORE INTO ") + numbers
        + QStringLiteral(" (field_id) SELECT DISTINCT field_id FROM ") + changes + QLatin1Char(';'));
    QHash<QByteArray, NotedField> fields;
    connection.query(QStringLiteral("SELECT m.field_id, m.number, f.field_type FROM ") + numbers
            + QStringLiteral(" m LEFT JOIN fields f ON f.id = m.field_id WHERE m.field_id IN (SELECT field_id FROM ")
            + changes + QStringLiteral(")"),
        {}, [&](const SqliteRow& row) {
            const bool known = row.columnType(2) != SqlValue::Type::null;
            fields.insert(row.rawBytes(0),
                NotedField { row.integer(1), known && keysAsText(sheetColumnTypeFromLenientRawValue(row.text(2))) });
        });
    return fields;
}

// Takes each noted cell's old key away and adds its new one, in the order the notes were
// made; the notes of fields gone from the file or of `wholeFields` are passed over.
void applyCellNotes(
    SqliteConnection& connection, const QHash<QByteArray, NotedField>& fields, const QSet<QByteArray>& wholeFields)
{
    const QString keys = TextSortKeys::tableName();
    SqliteStatement removal = connection.prepare(
        QStringLiteral("DELETE FROM ") + keys + QStringLiteral(" WHERE field = ? AND sort_key = ? AND record = ?"));
    SqliteStatement addition = connection.prepare(QStringLiteral("INSERT OR IGNORE INTO ") + keys
        + QStringLiteral(" (field, sort_key, record) VALUES (?, ?, ?)"));
    const auto apply = [](SqliteStatement& statement, qint64 field, const QByteArray& key, const QByteArray& record) {
        statement.reset();
        statement.bindInteger(1, field);
        statement.bindHeldBlob(2, key);
        statement.bindHeldBlob(3, record);
        while (statement.step()) { }
    };
    SqliteStatement notes = connection.prepare(QStringLiteral("SELECT field_id, record_id, old_text, new_text FROM ")
        + QLatin1String(changesTable) + QStringLiteral(" WHERE record_id IS NOT NULL ORDER BY number"));
    while (notes.step()) {
        const SqliteRow note = notes.row();
        const auto field = fields.constFind(note.rawBytes(0));
        // A field gone from the file still has its old keys taken away.
        if (field == fields.cend() || wholeFields.contains(note.rawBytes(0)))
            continue;
        const std::optional<QUuid> record = UuidText::parseUtf8(note.rawView(1));
        if (!record)
            continue;
        const QByteArray recordBytes = record->toRfc4122();
        const std::optional<QByteArray> old = keyOf(note, 2);
        const std::optional<QByteArray> now = keyOf(note, 3);
        // A text that changed its case or spaces often keeps its key.
        if (old && now && *old == *now)
            continue;
        if (old)
            apply(removal, field->number, *old, recordBytes);
        if (now && field->keyed)
            apply(addition, field->number, *now, recordBytes);
    }
}

} // namespace

QString TextSortKeys::tableName()
{
    return QLatin1String(keyTablePrefix) + QLatin1String(keyTableLayout)
        + QString::number(int(QChar::currentUnicodeVersion()));
}

QString TextSortKeys::fieldNumber(const QString& fieldIDPlaceholder)
{
    return QStringLiteral("(SELECT number FROM ") + QLatin1String(fieldsTable) + QStringLiteral(" WHERE field_id = ")
        + fieldIDPlaceholder + QLatin1Char(')');
}

const QStringList& TextSortKeys::triggerNames()
{
    static const QStringList names = [] {
        QStringList found;
        for (const Trigger& trigger : triggers)
            found.append(QLatin1String(trigger.name));
        return found;
    }();
    return names;
}

void TextSortKeys::attach(SqliteConnection& connection)
{
    QHash<QString, QString> stored; // name to its statement, of the tables and triggers here
    connection.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE (type = 'table' AND "
                                    "(name IN (?1, ?3) OR substr(name, 1, length(?2)) = ?2)) OR type = 'trigger'"),
        { SqlValue(QLatin1String(changesTable)), SqlValue(QLatin1String(keyTablePrefix)),
            SqlValue(QLatin1String(fieldsTable)) },
        [&](const SqliteRow& row) { stored.insert(row.text(0), row.text(1)); });
    const QString keys = tableName();
    // Notes of another layout cannot be read: they go, and every key is derived anew.
    const bool notesAsWritten = stored.value(QLatin1String(changesTable)) == QLatin1String(changesStatement);
    const bool fresh = !stored.contains(keys) || !notesAsWritten;
    QString script;
    if (!notesAsWritten) {
        if (stored.contains(QLatin1String(changesTable)))
            script += QStringLiteral("DROP TABLE ") + QLatin1String(changesTable) + QLatin1Char(';');
        script += QLatin1String(changesStatement) + QLatin1Char(';');
    }
    if (!stored.contains(QLatin1String(fieldsTable)))
        script += QLatin1String(fieldsStatement) + QLatin1Char(';');
    // Keys folded by another Unicode version may order differently, and keys of another layout
    // read otherwise: they are built anew under this name rather than trusted. The names come
    // from the file's schema.
    for (auto table = stored.cbegin(); table != stored.cend(); ++table)
        if (table.key().startsWith(QLatin1String(keyTablePrefix)) && table.key() != keys)
            script += QStringLiteral("DROP TABLE ") + quotedIdentifier(table.key()) + QLatin1Char(';');
    if (!stored.contains(keys))
        script += keyTableStatement() + QLatin1Char(';');
    for (const Trigger& trigger : triggers) {
        const auto found = stored.constFind(QLatin1String(trigger.name));
        if (found != stored.cend() && *found == QLatin1String(trigger.statement))
            continue;
        if (found != stored.cend())
            script += QStringLiteral("DROP TRIGGER ") + QLatin1String(trigger.name) + QLatin1Char(';');
        script += QLatin1String(trigger.statement) + QLatin1Char(';');
    }
    if (!script.isEmpty() || fresh || hasChanges(connection)) {
        SqliteSavepoint savepoint(connection, "text_sort_keys");
        if (!script.isEmpty())
            connection.executeScript(script);
        if (fresh)
            rebuild(connection);
        else
            applyChanges(connection);
        savepoint.release();
    }
    connection.setBeforeCommit(&TextSortKeys::applyChanges);
}

void TextSortKeys::applyChanges(SqliteConnection& connection)
{
    if (!hasChanges(connection))
        return;
    const QString changes = QLatin1String(changesTable);
    if (connection.queryFirst(QStringLiteral("SELECT 1 FROM ") + changes + QStringLiteral(" WHERE field_id IS NULL"),
            {}, [](const SqliteRow&) {})) {
        rebuild(connection);
        return;
    }
    const QHash<QByteArray, NotedField> fields = notedFields(connection);
    QSet<QByteArray> wholeFields;
    connection.query(
        QStringLiteral("SELECT DISTINCT field_id FROM ") + changes + QStringLiteral(" WHERE record_id IS NULL"), {},
        [&](const SqliteRow& row) { wholeFields.insert(row.rawBytes(0)); });
    // The notes of a cell are read in the order they were made; those of a field built whole
    // below are passed over.
    applyCellNotes(connection, fields, wholeFields);
    const QString keys = tableName();
    // A field whose type changed, or that is new, has every key of its cells derived anew.
    if (!wholeFields.isEmpty()) {
        const QString numbers = QLatin1String(fieldsTable);
        const QString whole
            = QStringLiteral("SELECT field_id FROM ") + changes + QStringLiteral(" WHERE record_id IS NULL");
        connection.executeScript(QStringLiteral("DELETE FROM ") + keys
            + QStringLiteral(" WHERE field IN (SELECT number FROM ") + numbers + QStringLiteral(" WHERE field_id IN (")
            + whole + QStringLiteral("));\n")
            + insertKeys(QStringLiteral("FROM (SELECT DISTINCT field_id FROM ") + changes
                + QStringLiteral(
                    " WHERE record_id IS NULL) AS w\nCROSS JOIN fields f ON f.id = w.field_id\nCROSS JOIN ")
                + numbers + QStringLiteral(" m ON m.field_id = f.id\nCROSS JOIN cells c ON c.field_id = f.id")));
    }
    connection.executeScript(QStringLiteral("DELETE FROM ") + changes + QLatin1Char(';'));
}

void TextSortKeys::rebuild(SqliteConnection& connection)
{
    // Numbers are kept for the fields there are only; the cells of a field are read from its
    // typed text index, which holds each one's text and record.
    const QString numbers = QLatin1String(fieldsTable);
    connection.executeScript(QStringLiteral("DELETE FROM ") + tableName() + QStringLiteral(";\nDELETE FROM ") + numbers
        + QStringLiteral(" WHERE field_id NOT IN (SELECT id FROM fields);\nINSERT OR IGNORE INTO ") + numbers
        + QStringLiteral(" (field_id) SELECT id FROM fields;\n")
        + insertKeys(QStringLiteral("FROM fields f CROSS JOIN ") + numbers
            + QStringLiteral(" m ON m.field_id = f.id\nCROSS JOIN cells c ON c.field_id = f.id"))
        + QStringLiteral("\nDELETE FROM ") + QLatin1String(changesTable) + QLatin1Char(';'));
}

void TextSortKeys::suspendForBulkWrite(SqliteConnection& connection)
{
    connection.setTriggers(SqliteConnection::Triggers::disabled);
    connection.executeScript(QStringLiteral("INSERT INTO ") + QLatin1String(changesTable)
        + QStringLiteral(" (field_id, record_id, old_text, new_text) VALUES (NULL, NULL, NULL, NULL);"));
}

void TextSortKeys::resumeAfterBulkWrite(SqliteConnection& connection, Rebuild rebuildKeys)
{
    connection.setTriggers(SqliteConnection::Triggers::enabled);
    if (rebuildKeys == Rebuild::yes)
        rebuild(connection);
}

bool TextSortKeys::isCurrent(SqliteConnection& connection)
{
    qint64 tables = 0;
    connection.queryFirst(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?, ?)"),
        { SqlValue(tableName()), SqlValue(QLatin1String(changesTable)), SqlValue(QLatin1String(fieldsTable)) },
        [&](const SqliteRow& row) { tables = row.integer(0); });
    return tables == 3 && !hasChanges(connection);
}

} // namespace zavovoz
