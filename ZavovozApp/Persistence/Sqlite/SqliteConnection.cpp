#include "Persistence/Sqlite/SqliteConnection.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Comparison/RecordTextTest.h"
#include "Persistence/Comparison/StoredTimeText.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Sqlite/ForeignKeyCheck.h"
#include "Support/PrivateFolder.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <array>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace zavovoz {

namespace {

void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const QByteArray folded = TextServices::folded(QString::fromUtf8(bytes ? bytes : "", bytes ? size : 0)).toUtf8();
    sqlite3_result_text64(context, folded.constData(), sqlite3_uint64(folded.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A comparison text: empty for NULL, the stored time's text for an integer (a record's own
// created or updated time), else the text.
QString comparisonText(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return StoredTimeText::timestampText(sqlite3_value_int64(value));
    default: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QString::fromUtf8(bytes ? bytes : "", bytes ? sqlite3_value_bytes(value) : 0);
    }
    }
}

// A view rule prepared for its value, with the buffer it widens texts into.
struct PreparedViewMatch {
    RecordTextTest test;
    QString buffer;
};

// zavovoz_view_match(operation, column type, whole-text equality, cell text, value): the
// view filter rule of the in-memory rows on one record's text (RecordFilterClause::textMatches).
// The rule is prepared for its value once a statement: SQLite keeps it with the constant value
// argument. A stored text is tested on its UTF-8 bytes, which gives the rule's answer on the
// text without decoding an ASCII one.
void viewMatchFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 5) {
        sqlite3_result_null(context);
        return;
    }
    const auto operation = ViewFilterOperation(sqlite3_value_int(argv[0]));
    const auto type = SheetColumnType(sqlite3_value_int(argv[1]));
    const auto equality = sqlite3_value_int(argv[2]) != 0 ? TextEquality::wholeText : TextEquality::substring;
    auto* prepared = static_cast<PreparedViewMatch*>(sqlite3_get_auxdata(context, 4));
    const bool fresh = !prepared || prepared->test.operation() != operation || prepared->test.type() != type
        || prepared->test.equality() != equality;
    std::unique_ptr<PreparedViewMatch> made;
    if (fresh) {
        made.reset(new PreparedViewMatch { RecordTextTest(operation, type, equality, comparisonText(argv[4])), {} });
        prepared = made.get();
    }
    bool holds = false;
    if (sqlite3_value_type(argv[3]) == SQLITE_TEXT) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
        holds = prepared->test.matchesUtf8(
            QByteArrayView(bytes ? bytes : "", bytes ? sqlite3_value_bytes(argv[3]) : 0), prepared->buffer);
    } else {
        holds = prepared->test.matches(comparisonText(argv[3]));
    }
    sqlite3_result_int(context, holds ? 1 : 0);
    if (made)
        sqlite3_set_auxdata(
            context, 4, made.release(), [](void* data) { delete static_cast<PreparedViewMatch*>(data); });
}

// zavovoz_view_sort_key(column type, descending, cell text): the byte-ordered sort key of
// the in-memory rows, so ORDER BY it ASC gives their order.
void viewSortKeyFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 3) {
        sqlite3_result_null(context);
        return;
    }
    const auto type = SheetColumnType(sqlite3_value_int(argv[0]));
    const auto direction
        = sqlite3_value_int(argv[1]) != 0 ? ViewSortDirection::descending : ViewSortDirection::ascending;
    const QByteArray key = ViewRowRules::sortKey(type, direction, comparisonText(argv[2]));
    sqlite3_result_blob64(context, key.constData(), sqlite3_uint64(key.size()), SQLITE_TRANSIENT);
}

// zavovoz_text_sort_key(text): the ascending sort key of a text in a column that keys texts as
// text, NULL for NULL. The project file keeps its results (TextSortKeys), so a text's key must
// never change: a new key is a new function of another name, and the kept keys are named after
// the Unicode version whose folding the key uses.
void textSortKeyFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // A rebuild of the keys calls this for every text of the file: the key is built where the
    // last one was, without a buffer of its own.
    thread_local QByteArray key;
    key.resize(0);
    ViewRowRules::appendSortKey(key, SheetColumnType::text, ViewSortDirection::ascending, comparisonText(argv[0]));
    sqlite3_result_blob64(context, key.constData(), sqlite3_uint64(key.size()), SQLITE_TRANSIENT);
}

// zavovoz_uuid_bytes(text): the 16 bytes of a UUID's text, NULL for anything else;
// zavovoz_uuid_text(blob) the canonical text of such bytes. Derived tables keep identifiers in
// less than half the room of their text.
void uuidBytesFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    std::optional<QUuid> id;
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        id = UuidText::parseUtf8(QByteArrayView(bytes ? bytes : "", bytes ? sqlite3_value_bytes(argv[0]) : 0));
    }
    if (!id) {
        sqlite3_result_null(context);
        return;
    }
    // The RFC 4122 order of the bytes, as QUuid::toRfc4122 gives them.
    const std::array<unsigned char, 16> bytes
        = { quint8(id->data1 >> 24), quint8(id->data1 >> 16), quint8(id->data1 >> 8), quint8(id->data1),
              quint8(id->data2 >> 8), quint8(id->data2), quint8(id->data3 >> 8), quint8(id->data3), id->data4[0],
              id->data4[1], id->data4[2], id->data4[3], id->data4[4], id->data4[5], id->data4[6], id->data4[7] };
    sqlite3_result_blob(context, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

void uuidTextFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_BLOB || sqlite3_value_bytes(argv[0]) != 16) {
        sqlite3_result_null(context);
        return;
    }
    const QUuid id = QUuid::fromRfc4122(
        QByteArrayView(static_cast<const char*>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0])));
    const std::array<char, 36> text = UuidText::formatBytes(id);
    sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void registerFunction(
    sqlite3* database, const char* name, int arguments, void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    const int rc = sqlite3_create_function_v2(database, name, arguments,
        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError::engine(rc, QString::fromUtf8(sqlite3_errmsg(database)), database);
}

} // namespace

SqliteConnection SqliteConnection::open(const QString& path)
{
    // SQLite makes a new file readable by everyone (and its journal files as the file is);
    // a database it creates is this user's alone.
    PrivateFolder::createFileIfMissing(path);
    return openExisting(path);
}

SqliteConnection SqliteConnection::openExisting(const QString& path)
{
    // Nothing reads SQLite's memory statistics, and keeping them takes one process-wide lock
    // on every allocation of every connection, which the file's actors, the window reads and
    // the index builds' threads then queue on. Only possible before SQLite is first used;
    // where something used it earlier, the statistics stay on.
    static const bool statisticsOff = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    Q_UNUSED(statisticsOff);
    sqlite3* database = nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(encoded.constData(), &database, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = database ? QString::fromUtf8(sqlite3_errmsg(database)) : QString();
        const DatabaseError error = DatabaseError::engine(rc, message, database);
        sqlite3_close_v2(database);
        throw error;
    }
    SqliteConnection connection(database, path);
    registerFunctions(database);
    return connection;
}

void SqliteConnection::registerFunctions(sqlite3* database)
{
    // The data windows filter and sort by the rules of the in-memory rows; SQLite's own LOWER
    // and LIKE fold ASCII only.
    registerFunction(database, "zavovoz_fold", 1, foldFunction);
    registerFunction(database, "zavovoz_view_match", 5, viewMatchFunction);
    // The same rule under its own name for the reads of one field's passing cells, which a
    // caller can tell apart from a view's statement.
    registerFunction(database, "zavovoz_cell_match", 5, viewMatchFunction);
    registerFunction(database, "zavovoz_view_sort_key", 3, viewSortKeyFunction);
    registerFunction(database, "zavovoz_text_sort_key", 1, textSortKeyFunction);
    registerFunction(database, "zavovoz_uuid_bytes", 1, uuidBytesFunction);
    registerFunction(database, "zavovoz_uuid_text", 1, uuidTextFunction);
}

void SqliteConnection::checkForeignKeys()
{
    if (ForeignKeyCheck::findsStrayReference(*this))
        throw DatabaseError::engine(SQLITE_CONSTRAINT_FOREIGNKEY, QStringLiteral("FOREIGN KEY constraint failed"));
}

void SqliteConnection::startWritingBack() const
{
    // SQLite keeps its descriptor of the file to itself, and a descriptor of our own would not
    // do: closing any descriptor of a file drops every lock the process holds on it. So the
    // file's own descriptor is found among the process's; one that meanwhile names another file
    // only has that file written out early.
    const QString file = QFileInfo(m_path).canonicalFilePath();
    if (file.isEmpty())
        return;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int descriptor = entry.toInt(&isNumber);
        if (isNumber && QFile::symLinkTarget(descriptors.filePath(entry)) == file)
            ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

SqliteConnection::~SqliteConnection()
{
    if (m_database)
        sqlite3_close_v2(m_database);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : m_database(other.m_database)
    , m_path(std::move(other.m_path))
    , m_kept(std::move(other.m_kept))
    , m_beforeCommit(std::move(other.m_beforeCommit))
{
    other.m_database = nullptr;
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    if (this != &other) {
        if (m_database)
            sqlite3_close_v2(m_database);
        m_database = other.m_database;
        m_path = std::move(other.m_path);
        m_kept = std::move(other.m_kept);
        m_beforeCommit = std::move(other.m_beforeCommit);
        other.m_database = nullptr;
    }
    return *this;
}

SqliteConnection::FileState SqliteConnection::fileState()
{
    // data_version moves with every commit of another connection, the change count with every
    // row this one inserts, updates or deletes, committed or not.
    FileState state;
    queryFirst(
        QStringLiteral("PRAGMA data_version"), {}, [&](const SqliteRow& row) { state.dataVersion = row.integer(0); });
    state.changes = sqlite3_total_changes64(m_database);
    return state;
}

qint64 SqliteConnection::valueWhileUnchanged(const QString& key, const std::function<qint64()>& workOut)
{
    // Read before the work: a commit landing while it runs leaves the kept state behind the
    // file, so the next call works it out again rather than trusting a value it may predate.
    const FileState before = fileState();
    const auto kept = m_kept.constFind(key);
    if (kept != m_kept.constEnd() && kept->state == before)
        return kept->value;
    const qint64 value = workOut();
    // Inside a transaction the value may rest on changes a rollback takes back without a trace
    // in either counter.
    if (sqlite3_get_autocommit(m_database))
        m_kept.insert(key, Kept { value, before });
    else
        m_kept.remove(key);
    return value;
}

void SqliteConnection::executeScript(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_database, text.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(m_database));
        sqlite3_free(error);
        throw DatabaseError::engine(rc, message, m_database);
    }
}

qint64 SqliteConnection::execute(const QString& sql, const QList<SqlValue>& bindings)
{
    SqliteStatement statement(m_database, sql);
    statement.bindAll(bindings);
    while (statement.step()) { }
    return sqlite3_changes64(m_database);
}

SqliteStatement SqliteConnection::prepare(const QString& sql) { return SqliteStatement(m_database, sql); }

void SqliteConnection::query(
    const QString& sql, const QList<SqlValue>& bindings, const std::function<void(const SqliteRow&)>& onRow)
{
    SqliteStatement statement(m_database, sql);
    statement.bindAll(bindings);
    while (statement.step())
        onRow(statement.row());
}

bool SqliteConnection::queryFirst(
    const QString& sql, const QList<SqlValue>& bindings, const std::function<void(const SqliteRow&)>& onRow)
{
    SqliteStatement statement(m_database, sql);
    statement.bindAll(bindings);
    if (!statement.step())
        return false;
    onRow(statement.row());
    return true;
}

void SqliteConnection::runBeforeCommit()
{
    if (m_beforeCommit)
        m_beforeCommit(*this);
}

void SqliteConnection::setTriggers(Triggers triggers)
{
    int applied = 0;
    const int rc = sqlite3_db_config(
        m_database, SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers == Triggers::enabled ? 1 : 0, &applied);
    if (rc != SQLITE_OK)
        throw DatabaseError::engine(rc, QString::fromUtf8(sqlite3_errmsg(m_database)), m_database);
}

int SqliteConnection::boundValueLimit() const { return sqlite3_limit(m_database, SQLITE_LIMIT_VARIABLE_NUMBER, -1); }

} // namespace zavovoz
