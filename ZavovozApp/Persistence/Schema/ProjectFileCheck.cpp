/*
 * Decides whether a database file may be used, in two stages, and sorts failures into the kinds a
 * person is told of. The first stage works from a path and looks at the raw header; the second
 * asks an open connection which tables and versions the file holds. Both refuse by throwing
 * ProjectFileRefusal, which failureOf maps to a kind just as it does engine errors. The write-lock
 * probe runs the header stage first, then opens a connection of its own.
 */
#include "Persistence/Schema/ProjectFileCheck.h"

#include "Persistence/Schema/ProjectSchemaScripts.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Sqlite/SqliteConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace zavovoz {

namespace {

constexpr qint64 headerBytes = 100;
const char sqliteMagic[] = "SQLite format 3"; // and its terminating zero: 16 bytes

QString refusalText(ProjectFileRefusal::Kind kind, const QString& detail)
{
    switch (kind) {
    case ProjectFileRefusal::Kind::damaged:
        return QStringLiteral("The file is not a database this version can use: ") + detail;
    case ProjectFileRefusal::Kind::newerVersion:
        return QStringLiteral("The file was written by a newer version: ") + detail;
    }
    return detail;
}

// Reads four bytes from `at` without a bounds check, so `bytes` must hold at least at + 4;
// refuseUnusableFile calls it with the full 100.
quint32 bigEndian32(const QByteArray& bytes, int at) { return qFromBigEndian<quint32>(bytes.constData() + at); }

bool tableHasColumn(SqliteConnection& connection, const QString& table, const QString& column)
{
    bool found = false;
    // Both names are the program's own constants.
    connection.query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'), {},
        [&](const SqliteRow& row) { found = found || row.text(1) == column; });
    return found;
}

// Answers 0 for a missing table, a missing column and a table without rows, so a caller can
// compare the result without telling these apart.
qint64 highestVersion(SqliteConnection& connection, const QString& table, const QString& column)
{
    if (!tableHasColumn(connection, table, column))
        return 0;
    qint64 highest = 0;
    // MAX over no rows still gives one row, holding NULL, which is why the type is looked at
    // before the integer.
    connection.queryFirst(QStringLiteral("SELECT MAX(") + column + QStringLiteral(") FROM ") + table, {},
        [&](const SqliteRow& row) { highest = row.columnType(0) == SqlValue::Type::null ? 0 : row.rawInteger(0); });
    return highest;
}

bool hasTable(SqliteConnection& connection, const char* name)
{
    return connection.queryFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
        { SqlValue(QString::fromLatin1(name)) }, [](const SqliteRow&) {});
}

// The library's own schema version (its migration rows hold nothing else).
constexpr int librarySchemaVersion = 1;

// The header is read through the engine's own file handle: closing a descriptor of our own on
// the file would drop every lock the connections of this process hold on it.
std::optional<QByteArray> fileHeader(const QString& path)
{
    sqlite3* database = nullptr;
    std::optional<QByteArray> header;
    // Opening does not yet read the file's content, so a file that is not SQLite gets this far
    // too; read-only also keeps a missing file from being created.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* file = nullptr;
        sqlite3_int64 size = 0;
        if (sqlite3_file_control(database, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
            && file->pMethods && file->pMethods->xFileSize(file, &size) == SQLITE_OK) {
            // A 40-byte file is read as 40 bytes, since xRead reports a short read as an error.
            // The caller then sees the short length and can name the damage.
            QByteArray bytes(int(std::min<sqlite3_int64>(size, headerBytes)), '\0');
            if (bytes.isEmpty() || file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) == SQLITE_OK)
                header = bytes;
        }
    }
    // A failed open can leave a handle too, so the close is made on either path; on null it does
    // nothing.
    sqlite3_close(database);
    return header;
}

} // namespace

ProjectFileRefusal::ProjectFileRefusal(Kind kind, const QString& detail)
    : ZavovozError(refusalText(kind, detail))
    , m_kind(kind)
{
}

void ProjectFileCheck::refuseUnusableFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    const qint64 size = info.size();
    // SQLite itself would take an empty file for a new database and fill it, so the refusal has to
    // come from here.
    if (size == 0)
        throw ProjectFileRefusal(ProjectFileRefusal::Kind::damaged, QStringLiteral("the file is empty"));
    const std::optional<QByteArray> read = fileHeader(path);
    // A file that cannot be read is left to the engine, whose failure says so.
    if (!read)
        return;
    const QByteArray& header = *read;
    if (header.size() < qsizetype(sizeof sqliteMagic)
        || !header.startsWith(QByteArray(sqliteMagic, sizeof sqliteMagic)))
        throw ProjectFileRefusal(ProjectFileRefusal::Kind::damaged, QStringLiteral("the file is not an SQLite file"));
    if (header.size() < headerBytes)
        throw ProjectFileRefusal(ProjectFileRefusal::Kind::damaged, QStringLiteral("the file's header is cut short"));
    const quint32 pageSizeField = qFromBigEndian<quint16>(header.constData() + 16);
    // The field has 16 bits, too few for 65536, which the format writes as 1; 4096 stands as
    // itself.
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    // The page count of the header holds only while its valid-for number is the change counter.
    const quint32 pages = bigEndian32(header, 28);
    if (pages == 0 || bigEndian32(header, 92) != bigEndian32(header, 24))
        return;
    // A checkpoint cut short by a crash leaves the file short until its log completes it.
    const QFileInfo log(path + QStringLiteral("-wal"));
    // With 10 pages of 4096 bytes the header names 40960: a file of 36864 is refused unless a log
    // with content lies beside it, and a longer file passes. The cast comes before the product,
    // which could overflow 32 bits.
    if (size < qint64(pages) * pageSize && !(log.exists() && log.size() > 0))
        throw ProjectFileRefusal(ProjectFileRefusal::Kind::damaged,
            QStringLiteral("the file holds %1 of the %2 bytes its header names")
                .arg(size)
                .arg(qint64(pages) * pageSize));
}

void ProjectFileCheck::refuseNewerSchema(SqliteConnection& connection, int currentVersion)
{
    const qint64 migrated = highestVersion(connection, QStringLiteral("schema_migrations"), QStringLiteral("version"));
    const qint64 stated = highestVersion(connection, QStringLiteral("project_meta"), QStringLiteral("schema_version"));
    // The higher of the two counts: rows at 5 and a project_meta at 7 are refused by a version
    // that knows 6, and the text names 7.
    const qint64 highest = std::max(migrated, stated);
    if (highest > currentVersion)
        throw ProjectFileRefusal(ProjectFileRefusal::Kind::newerVersion,
            QStringLiteral("schema version %1, this version knows %2").arg(highest).arg(currentVersion));
}

void ProjectFileCheck::refuseForeignOrNewer(SqliteConnection& connection, StoredFile kind)
{
    const bool anyTable = connection.queryFirst(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table'"), {}, [](const SqliteRow&) {});
    if (!anyTable)
        return;
    const bool migrated = hasTable(connection, "schema_migrations");
    // The marker tables are asked for before the version, because another program's file would
    // read as version 0 and pass that check. One of the two is enough.
    if (kind == StoredFile::project) {
        if (!migrated && !hasTable(connection, "project_meta"))
            throw ProjectFileRefusal(
                ProjectFileRefusal::Kind::damaged, QStringLiteral("the file holds another program's tables"));
        refuseNewerSchema(connection, ProjectSchemaScripts::currentVersion);
        return;
    }
    if (!migrated && !hasTable(connection, "projects"))
        throw ProjectFileRefusal(
            ProjectFileRefusal::Kind::damaged, QStringLiteral("the file holds another program's tables"));
    const qint64 version = highestVersion(connection, QStringLiteral("schema_migrations"), QStringLiteral("version"));
    if (version > librarySchemaVersion)
        throw ProjectFileRefusal(ProjectFileRefusal::Kind::newerVersion,
            QStringLiteral("library schema version %1, this version knows %2").arg(version).arg(librarySchemaVersion));
}

bool ProjectFileCheck::isWriteHeldElsewhere(const QString& path, int momentMilliseconds)
{
    // A hold shorter than the moment (another connection's own short transaction) is waited
    // out, not told.
    refuseUnusableFile(path);
    // The header check stays outside the try, so its refusal reaches the caller instead of being
    // answered as false.
    try {
        SqliteConnection probe = SqliteConnection::openExisting(path);
        // BEGIN IMMEDIATE takes the write lock without changing any data and the ROLLBACK gives it
        // back; busy_timeout bounds the wait for it.
        probe.executeScript(
            QStringLiteral("PRAGMA busy_timeout = %1; BEGIN IMMEDIATE; ROLLBACK;").arg(momentMilliseconds));
        return false;
    } catch (const std::exception& failure) {
        // Any other failure is the open's own to report.
        return failureOf(failure) == Failure::busy;
    }
}

ProjectFileCheck::Failure ProjectFileCheck::failureOf(const std::exception& failure)
{
    if (const auto* refusal = dynamic_cast<const ProjectFileRefusal*>(&failure))
        return refusal->kind() == ProjectFileRefusal::Kind::newerVersion ? Failure::newerVersion : Failure::damaged;
    // The disk-full and busy tests take any exception, so they come before the cast below, which
    // ends as other for one that is not a DatabaseError.
    if (DatabaseError::isDiskFull(failure))
        return Failure::diskFull;
    if (BusyRetryPolicy::isBusyFailure(BusyRetryPolicy::failureText(failure)))
        return Failure::busy;
    const auto* engine = dynamic_cast<const DatabaseError*>(&failure);
    if (!engine || engine->kind() != DatabaseError::Kind::engine)
        return Failure::other;
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, which is
    // SQLITE_BUSY.
    switch (engine->resultCode() & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failure::busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Failure::damaged;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return Failure::notPermitted;
    default:
        return Failure::other;
    }
}

// Rethrows to get at the exception's type. Null is tested first, since rethrowing it is undefined;
// null and exceptions not derived from std::exception both end as other.
ProjectFileCheck::Failure ProjectFileCheck::failureOf(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return failureOf(error);
    } catch (...) {
    }
    return Failure::other;
}

} // namespace zavovoz
