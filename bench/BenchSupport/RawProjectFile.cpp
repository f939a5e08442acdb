/*
 * Writes, reads and edits project files through direct SQLite calls. The constructor turns a
 * workbook's first sheet into ready UTF-8 strings and typed values, so that write has little left
 * to do but bind and step. The static functions need only a path and identifiers, and each opens
 * its own connection. Both writing roads commit their rows first and then open a SqliteConnection
 * for the text sort keys. SQLite errors that check sees leave as std::runtime_error.
 */
#include "BenchSupport/RawProjectFile.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/ProjectSchemaScripts.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zavovoz {

namespace {

// The v2 close matters: write and updateCells let go of the connection while prepared statements
// are still alive. It then stays open until the last of them is finalized, where sqlite3_close
// would refuse with SQLITE_BUSY.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A step answers SQLITE_ROW or SQLITE_DONE when it succeeds, so these pass along with SQLITE_OK.
// The message belongs to the connection, which must still be open here.
void check(int code, sqlite3* db)
{
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Creates the file when it is missing, so a reader given a wrong path fails later, when its query
// finds no table. The negative cache size counts KiB: 1048576 KiB is 1 GiB.
Database open(const QString& path)
{
    sqlite3* db = nullptr;
    const int code
        = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before the check, since SQLite usually hands out a handle even when opening fails, and
    // that handle has to be closed too.
    Database owned(db);
    check(code, db);
    // The view statements of the benchmarks call the program's own SQL functions.
    SqliteConnection::registerFunctions(db);
    // The repository's pragmas, with a page cache that holds the whole write.
    check(sqlite3_exec(db,
              "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
              "PRAGMA cache_size = -1048576;",
              nullptr, nullptr, nullptr),
        db);
    return owned;
}

void execute(sqlite3* db, const QString& script)
{
    check(sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr), db);
}

// The persistent flag tells SQLite that the statement will be kept and run many times. Wrong SQL
// or a missing table throws here, before any row is touched.
Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), db);
    return Statement(statement);
}

// SQLITE_STATIC makes SQLite keep the pointer and copy nothing, so the string must stay alive and
// unchanged until the statement has been stepped. An empty string is bound as empty text, not as
// NULL.
void bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
}

void bindOptionalText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text)
{
    if (text)
        bindText(statement, index, *text);
    else
        sqlite3_bind_null(statement, index);
}

// The reset readies the statement for its next row but keeps its bindings, so callers must bind
// again each parameter that changes. When the step fails this throws, and the owners' destructors
// close the connection, which rolls back an open transaction.
void run(sqlite3* db, sqlite3_stmt* statement)
{
    check(sqlite3_step(statement), db);
    sqlite3_reset(statement);
}

std::string utf8(const QString& text) { return text.toStdString(); }

std::optional<std::string> utf8(const std::optional<QString>& text)
{
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

std::optional<std::string> utf8(const std::optional<CellText>& text)
{
    return text ? std::optional<std::string>(text->toString().toStdString()) : std::nullopt;
}

} // namespace

// The sheet's content in the form the statements bind. The strings live as long as the
// RawProjectFile, which the uncopied bindings in write rely on.
struct RawProjectFile::Rows {
    struct Field {
        std::string id;
        std::string name;
        std::string type;
    };
    struct CellRow {
        std::string id;
        // record and field are 0-based positions in the records and fields lists, not identifiers;
        // write looks the identifiers up there.
        int record = 0;
        int field = 0;
        std::string raw;
        std::optional<std::string> json;
        std::optional<std::string> text;
        std::optional<double> number;
        std::optional<qint64> date;
        std::optional<bool> flag;
    };
    std::string tableID;
    std::string tableName;
    std::vector<Field> fields;
    std::vector<std::string> records;
    std::vector<CellRow> cells;
};

// Needs a workbook with at least one sheet; sheets after the first are ignored. Formatting and
// typing happen here, so a benchmark that times write alone does not pay for them.
RawProjectFile::RawProjectFile(const Workbook& workbook)
    : m_rows(std::make_unique<Rows>())
{
    const SpreadsheetSheet& table = workbook.sheets().at(0);
    m_rows->tableID = utf8(UuidText::format(table.id()));
    m_rows->tableName = utf8(table.name());
    for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
        // Sheet columns count from 1 and list positions from 0: the field at position 0 has its
        // name in row 1, column 1.
        const qint64 column = position + 1;
        m_rows->fields.push_back({ utf8(UuidText::format(table.fieldIDs().at(position))),
            utf8(table.rawValue(1, column).trimmed()), utf8(rawValue(table.columnType(column))) });
    }
    for (const QUuid& id : table.recordIDs())
        m_rows->records.push_back(utf8(UuidText::format(id)));
    // An upper limit, reached only when no cell is blank: 1000 records of 10 fields reserve 10000.
    m_rows->cells.reserve(table.recordIDs().size() * table.fieldIDs().size());
    for (qsizetype record = 0; record < table.recordIDs().size(); ++record) {
        for (qsizetype position = 0; position < table.fieldIDs().size(); ++position) {
            const auto cell = table.cells().constFind(CellAddress(table.firstRecordRow() + record, position + 1));
            // Absent and blank cells get no row, so cellRowCount can be below records times
            // fields. The trimming is for this test only; the stored raw value keeps its spaces.
            if (cell == table.cells().cend() || cell->rawValue.toString().trimmed().isEmpty())
                continue;
            const TypedCellColumns typed
                = TypedCellColumns::typedCellColumns(*cell, table.columnType(position + 1), std::nullopt);
            // Cell identifiers are made here and not in write, so files written from the same
            // object share them.
            m_rows->cells.push_back({ utf8(UuidText::createOrderedText()), int(record), int(position),
                utf8(cell->rawValue.toString()), utf8(typed.typedValueJSON), utf8(typed.typedText), typed.typedNumber,
                typed.typedDateMs, typed.typedBool });
        }
    }
}

// Defined here, where Rows is a complete type, as destroying the unique_ptr needs.
RawProjectFile::~RawProjectFile() = default;

qint64 RawProjectFile::cellRowCount() const { return qint64(m_rows->cells.size()); }

// Replaces whatever stood at the path. All rows go in within one transaction, so a failure before
// COMMIT leaves none of them, though the old file is already gone.
void RawProjectFile::write(const QString& path, const QUuid& projectID) const
{
    // The side files go with the main one: a write-ahead log left from an earlier file must not
    // meet the new database.
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
    ProjectRepository::createParentFolder(path);
    Database owned = open(path);
    sqlite3* db = owned.get();
    const qint64 now = TimeStamps::nowMilliseconds();
    const std::string projectText = utf8(UuidText::format(projectID));
    // As any new file may be made: through a rollback journal, which journals none of the
    // pages the file gains, without waiting on the disk until the switch to the write-ahead log.
    execute(db, QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF;"));
    execute(db, QStringLiteral("BEGIN IMMEDIATE"));
    execute(db, ProjectSchemaScripts::tableScript());
    {
        Statement meta = prepare(db,
            "INSERT INTO project_meta (id, schema_version, name, active_table_id, created_at, updated_at) "
            "VALUES (?, ?, 'Bench', ?, ?, ?)");
        bindText(meta.get(), 1, projectText);
        sqlite3_bind_int(meta.get(), 2, ProjectSchemaScripts::currentVersion);
        bindText(meta.get(), 3, m_rows->tableID);
        sqlite3_bind_int64(meta.get(), 4, now);
        sqlite3_bind_int64(meta.get(), 5, now);
        run(db, meta.get());
        // From here parents go in before the rows that name them, as foreign keys are on: the
        // table, its fields, its records, then the cells.
        Statement table = prepare(
            db, "INSERT INTO app_tables (id, name, order_index, created_at, updated_at) VALUES (?, ?, 0, ?, ?)");
        bindText(table.get(), 1, m_rows->tableID);
        bindText(table.get(), 2, m_rows->tableName);
        sqlite3_bind_int64(table.get(), 3, now);
        sqlite3_bind_int64(table.get(), 4, now);
        run(db, table.get());
        Statement field = prepare(db,
            "INSERT INTO fields (id, table_id, name, field_type, order_index, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (size_t position = 0; position < m_rows->fields.size(); ++position) {
            bindText(field.get(), 1, m_rows->fields[position].id);
            bindText(field.get(), 2, m_rows->tableID);
            bindText(field.get(), 3, m_rows->fields[position].name);
            bindText(field.get(), 4, m_rows->fields[position].type);
            // The position is bound as a real number, so the third field gets 2.0; records are
            // numbered the same way.
            sqlite3_bind_double(field.get(), 5, double(position));
            sqlite3_bind_int64(field.get(), 6, now);
            sqlite3_bind_int64(field.get(), 7, now);
            run(db, field.get());
        }
    }
    Statement record
        = prepare(db, "INSERT INTO records (id, table_id, order_index, created_at, updated_at) VALUES (?, ?, ?, ?, ?)");
    for (size_t position = 0; position < m_rows->records.size(); ++position) {
        bindText(record.get(), 1, m_rows->records[position]);
        bindText(record.get(), 2, m_rows->tableID);
        sqlite3_bind_double(record.get(), 3, double(position));
        sqlite3_bind_int64(record.get(), 4, now);
        sqlite3_bind_int64(record.get(), 5, now);
        run(db, record.get());
    }
    Statement cell = prepare(db,
        "INSERT INTO cells (id, table_id, record_id, field_id, raw_value, typed_value_json, version, typed_text, "
        "typed_number, typed_date_ms, typed_bool, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, "
        "?)");
    for (const Rows::CellRow& row : m_rows->cells) {
        sqlite3_stmt* s = cell.get();
        bindText(s, 1, row.id);
        bindText(s, 2, m_rows->tableID);
        // Turns the stored positions back into identifiers. The strings belong to m_rows and so
        // outlive the step.
        bindText(s, 3, m_rows->records[size_t(row.record)]);
        bindText(s, 4, m_rows->fields[size_t(row.field)].id);
        bindText(s, 5, row.raw);
        bindOptionalText(s, 6, row.json);
        bindOptionalText(s, 7, row.text);
        // The NULL has to be bound explicitly. Bindings survive the reset, so a text cell after a
        // number cell would otherwise be stored with that cell's number.
        row.number ? sqlite3_bind_double(s, 8, *row.number) : sqlite3_bind_null(s, 8);
        row.date ? sqlite3_bind_int64(s, 9, *row.date) : sqlite3_bind_null(s, 9);
        row.flag ? sqlite3_bind_int(s, 10, *row.flag ? 1 : 0) : sqlite3_bind_null(s, 10);
        sqlite3_bind_int64(s, 11, now);
        sqlite3_bind_int64(s, 12, now);
        run(db, s);
    }
    // Run after the inserts, so that indexes are built once over the full tables and not updated
    // for each row.
    execute(db, ProjectSchemaScripts::indexScript());
    // OR IGNORE keeps the row if the scripts have already recorded this version.
    Statement version = prepare(db,
        "INSERT OR IGNORE INTO schema_migrations(version, name, applied_at) VALUES (?, 'initial_project_schema', ?)");
    sqlite3_bind_int(version.get(), 1, ProjectSchemaScripts::currentVersion);
    sqlite3_bind_int64(version.get(), 2, now);
    run(db, version.get());
    execute(db, QStringLiteral("COMMIT"));
    // The order matters. The switch to WAL runs under FULL, so the wait for the disk put off so
    // far falls here; NORMAL then brings back the level that open sets. It must follow COMMIT.
    execute(db, QStringLiteral("PRAGMA synchronous = FULL; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"));
    // The statements still alive have been reset and hold no lock, so the next connection can
    // write.
    owned.reset();
    // The cells' text sort keys, derived from the rows as every writer of the file derives them.
    SqliteConnection connection = SqliteConnection::open(path);
    TextSortKeys::attach(connection);
}

// Adds the library's row only; the project file is neither opened nor checked. The path is stored
// as given and both times are 0.
void RawProjectFile::registerProject(const ProjectRepository& repository, const QUuid& projectID, const QString& path)
{
    repository.withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("INSERT INTO projects (id, name, db_path, created_at, updated_at, storage_mode, "
                                       "sync_status) VALUES (?, 'Bench', ?, 0, 0, 'local_only', 'not_enabled')"),
            { SqlValue(UuidText::format(projectID)), SqlValue(path) });
    });
}

namespace {

// Runs both queries for one table and returns their rows together: 1000 records with 10000 filled
// cells give 11000. Each query must take the table's identifier as its one parameter. The
// connection is new on each call, so its page cache starts empty and opening is part of any time
// measured around it.
qint64 stepEveryColumn(const QString& path, const QUuid& tableID, const char* recordsQuery, const char* cellsQuery)
{
    Database owned = open(path);
    sqlite3* db = owned.get();
    const std::string table = utf8(UuidText::format(tableID));
    qint64 rows = 0;
    size_t bytes = 0;
    const auto readAll = [&](const char* sql) {
        Statement statement = prepare(db, sql);
        bindText(statement.get(), 1, table);
        const int columns = sqlite3_column_count(statement.get());
        int code = SQLITE_ROW;
        while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column) {
                // Asking for text makes SQLite produce each value, numbers converted too. It comes
                // before the byte count, which then measures the UTF-8 form.
                sqlite3_column_text(statement.get(), column);
                bytes += size_t(sqlite3_column_bytes(statement.get(), column));
            }
            ++rows;
        }
        // The loop ends on any code but SQLITE_ROW; this tells a finished query from one that
        // broke off, so a partial count is not returned.
        check(code, db);
    };
    readAll(recordsQuery);
    readAll(cellsQuery);
    // The result depends on the bytes summed, so the column reads are not idle work.
    return bytes > 0 ? rows : 0;
}

} // namespace

qint64 RawProjectFile::selectAll(const QString& path, const QUuid& tableID)
{
    return stepEveryColumn(path, tableID,
        "SELECT id, order_index, height, created_at, updated_at FROM records WHERE table_id = ? AND deleted_at "
        "IS NULL ORDER BY order_index, id",
        "SELECT id, record_id, field_id, raw_value, typed_value_json, computed_value, ai_result_json, "
        "error_value, version, created_at, updated_at FROM cells WHERE table_id = ? AND deleted_at IS NULL");
}

// The same walk as selectAll with a narrower cell query: six columns, without the cell's id,
// error, version and times.
qint64 RawProjectFile::selectAsLoader(const QString& path, const QUuid& tableID)
{
    return stepEveryColumn(path, tableID,
        "SELECT id, table_id, order_index, created_at, updated_at FROM records WHERE table_id = ? AND deleted_at "
        "IS NULL ORDER BY order_index ASC, id ASC",
        "SELECT record_id, field_id, raw_value, typed_value_json, computed_value, ai_result_json FROM cells "
        "WHERE table_id = ? AND deleted_at IS NULL");
}

// Changes existing cells only: an update that matches no live row does nothing and raises no
// error. A cell listed twice keeps the later value and has its version raised twice, from 1 to 3.
// The value goes to raw_value and typed_text alike, and the other typed columns keep what they
// held.
void RawProjectFile::updateCells(const QString& path, const QList<TableCellValueWrite>& updates)
{
    Database owned = open(path);
    sqlite3* db = owned.get();
    execute(db, QStringLiteral("BEGIN IMMEDIATE"));
    Statement update = prepare(db,
        "UPDATE cells SET raw_value = ?1, typed_text = ?1, version = version + 1, updated_at = ?2 "
        "WHERE record_id = ?3 AND field_id = ?4 AND deleted_at IS NULL");
    const qint64 now = TimeStamps::nowMilliseconds();
    for (const TableCellValueWrite& cell : updates) {
        // These three are bound without a copy and live until the end of this pass, after run has
        // stepped the statement.
        const std::string value = utf8(cell.rawValue);
        const std::string record = utf8(UuidText::format(cell.recordID));
        const std::string field = utf8(UuidText::format(cell.fieldID));
        bindText(update.get(), 1, value);
        sqlite3_bind_int64(update.get(), 2, now);
        bindText(update.get(), 3, record);
        bindText(update.get(), 4, field);
        run(db, update.get());
    }
    // Must come before the second connection's BEGIN IMMEDIATE, which could not get the write lock
    // while this transaction was open.
    execute(db, QStringLiteral("COMMIT"));
    owned.reset();
    // The schema's triggers noted the texts changed; their sort keys are derived as every
    // writer of the file derives them, so that the next write of the store does not pay for
    // these.
    SqliteConnection connection = SqliteConnection::openExisting(path);
    // The keys go in a transaction of their own, so for a moment the file holds the new texts with
    // their keys not yet brought up to date.
    connection.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
    TextSortKeys::applyChanges(connection);
    connection.executeScript(QStringLiteral("COMMIT"));
}

} // namespace zavovoz
