/*
 * Settles where the library and the project files lie, opens them as SQLite databases and brings
 * the library's tables up to date. Construction fixes the paths, makes the folders, checks the
 * library file and then migrates it, and a failure in those last steps surfaces as one load error.
 * Library and project files go through the same opening routine, which checks a file before it
 * changes any setting stored in it. Project files are additionally opened under a per-path write
 * gate, with the busy policy repeating the attempt inside it.
 */
#include "Persistence/Repository/ProjectRepository.h"

#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Schema/ProjectFileCheck.h"
#include "Persistence/Schema/ProjectSchema.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Support/PrivateFolder.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

namespace zavovoz {

namespace {

// Runs at every start, so each statement must stay harmless on a library that already has these
// tables. The text is read as Latin-1, so keep it to ASCII.
const char* const libraryScript = R"SQL(
CREATE TABLE IF NOT EXISTS schema_migrations (
    version INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    applied_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS projects (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    db_path TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL,
    deleted_at INTEGER,
    last_opened_at INTEGER,
    storage_mode TEXT NOT NULL DEFAULT 'local_only',
    sync_status TEXT NOT NULL DEFAULT 'not_enabled',
    cloud_project_id TEXT,
    cloud_migrated_at INTEGER
);
CREATE INDEX IF NOT EXISTS idx_projects_list ON projects(deleted_at, updated_at DESC, name);
)SQL";

// A relative path is resolved against the working directory and "." and ".." are folded, so
// "a/../b.db" and "b.db" ask for the same write gate. Symbolic links are not resolved.
QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A folder that could not be made; for want of room the disk is told as full, as the engine
// tells it.
[[noreturn]] void failFolder(const QString& folder)
{
    // Read before any string is built, since an allocation may overwrite errno. For the same
    // reason callers must come here directly after the failed folder call.
    const int error = errno;
    if (error == ENOSPC || error == EDQUOT)
        throw DatabaseError::engine(SQLITE_FULL,
            QStringLiteral("unable to create folder ") + folder + QStringLiteral(": no space left on the disk"));
    throw DatabaseError::engine(SQLITE_CANTOPEN, QStringLiteral("unable to create folder ") + folder);
}

} // namespace

ProjectRepository::ProjectRepository(Location location, const std::optional<QString>& libraryPath)
{
    if (location == Location::temporaryFolder) {
        const QString root
            = QDir::tempPath() + QStringLiteral("/ZavovozRepository-") + UuidText::format(QUuid::createUuid());
        // The temporary folder is shared: the root is made private by one mkdir that refuses
        // any name already there, so everything below it is ours alone.
        QDir().mkpath(QDir::tempPath());
        if (!PrivateFolder::create(root))
            throw ProjectLibraryLoadError(root + QStringLiteral("/Library/library.db"),
                QStringLiteral("unable to create private folder ") + root);
        // Recorded only once the folder has been made, because the destructor deletes whatever
        // this names, with all its contents.
        m_temporaryRoot = root;
        m_libraryPath = root + QStringLiteral("/Library/library.db");
        m_projectsDirectory = root + QStringLiteral("/Projects");
    } else {
        // For example, /data/Library/library.db gives /data/Library/../Projects, which is cleaned
        // to /data/Projects.
        m_libraryPath = cleanAbsolute(libraryPath ? *libraryPath : defaultLibraryPath());
        // Projects lies beside the folder that holds the library file.
        m_projectsDirectory = QDir::cleanPath(QFileInfo(m_libraryPath).absolutePath() + QStringLiteral("/../Projects"));
    }
    try {
        createParentFolder(m_libraryPath);
        // An empty or damaged library is refused as it is, never set up anew over what it held.
        ProjectFileCheck::refuseUnusableFile(m_libraryPath);
        if (!PrivateFolder::createPath(m_projectsDirectory))
            failFolder(m_projectsDirectory);
        // The default busy policy applies here, since setBusyRetryPolicy can be called only after
        // construction.
        m_libraryConnection = openStoredFile(m_libraryPath, ProjectFileCheck::StoredFile::library,
            Opening::createIfMissing, m_busyPolicy.busyTimeoutMilliseconds);
        migrateLibrarySchema();
    } catch (const std::exception& failure) {
        m_libraryConnection.reset();
        throw ProjectLibraryLoadError(m_libraryPath, failure);
    }
}

ProjectRepository::~ProjectRepository()
{
    // Members outlive the destructor body, so the connection is released by hand before the folder
    // holding its file is removed.
    m_libraryConnection.reset();
    if (m_temporaryRoot)
        QDir(*m_temporaryRoot).removeRecursively();
}

ProjectRepository& ProjectRepository::shared()
{
    // The language makes this initialisation safe across threads. If construction throws, the
    // exception reaches the caller and the next call tries again.
    static ProjectRepository repository;
    return repository;
}

QString ProjectRepository::defaultLibraryPath()
{
    const QString folder = AppDataDirectory::url() + QStringLiteral("/Library");
    // The result is not looked at here; the constructor makes the same folder again through
    // createParentFolder, which throws on failure.
    PrivateFolder::createPath(folder);
    return folder + QStringLiteral("/library.db");
}

void ProjectRepository::createParentFolder(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!PrivateFolder::createPath(folder))
        failFolder(folder);
}

QString ProjectRepository::errorText(const std::exception& failure) { return BusyRetryPolicy::failureText(failure); }

// Rethrows the failure to recover its type, then hands it to the other overload. The pointer must
// not be null.
QString ProjectRepository::errorText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Call it outside a transaction: SQLite ignores a change of foreign_keys inside one and cannot
// switch to the write-ahead log there. The busy timeout comes first so that the journal switch
// already waits for locks.
void ProjectRepository::applyConnectionPragmas(SqliteConnection& connection, int busyTimeoutMilliseconds)
{
    connection.executeScript(QStringLiteral("PRAGMA busy_timeout = ") + QString::number(busyTimeoutMilliseconds)
        + QStringLiteral(";\nPRAGMA foreign_keys = ON;\nPRAGMA journal_mode = WAL;\n"
                         "PRAGMA synchronous = NORMAL;"));
}

SqliteConnection ProjectRepository::openStoredFile(
    const QString& path, ProjectFileCheck::StoredFile kind, Opening opening, int busyTimeoutMilliseconds)
{
    ProjectFileCheck::refuseUnusableFile(path);
    SqliteConnection connection
        = opening == Opening::createIfMissing ? SqliteConnection::open(path) : SqliteConnection::openExisting(path);
    // These two settings belong to the connection and leave the file untouched. The timeout is
    // needed already, as the check that follows reads the database and may meet a lock.
    connection.executeScript(QStringLiteral("PRAGMA busy_timeout = ") + QString::number(busyTimeoutMilliseconds)
        + QStringLiteral(";\nPRAGMA foreign_keys = ON;"));
    // A file in a rollback journal has its header rewritten by the switch to the write-ahead
    // log, so whether it is ours is decided first, by reading alone.
    ProjectFileCheck::refuseForeignOrNewer(connection, kind);
    connection.executeScript(QStringLiteral("PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;"));
    return connection;
}

qint64 ProjectRepository::execute(const QString& sql, const QList<SqlValue>& bindings, SqliteConnection& connection)
{
    return connection.execute(sql, bindings);
}

SqliteConnection ProjectRepository::openLibraryConnection() const
{
    return openStoredFile(m_libraryPath, ProjectFileCheck::StoredFile::library, Opening::createIfMissing,
        m_busyPolicy.busyTimeoutMilliseconds);
}

void ProjectRepository::migrateProjectSchema(SqliteConnection& connection) const
{
    ProjectSchema::migrateProjectSchema(connection);
}

ProjectDatabase ProjectRepository::openProjectDatabase(const QString& databaseFilePath) const
{
    const QString path = cleanAbsolute(databaseFilePath);
    createParentFolder(path);
    // Taken outside the retried body, so the gate stays held between attempts and until the
    // migrated database is ready to return.
    WriteGateLock gateLock(ProjectWriteGateRegistry::gate(path));
    // The file is checked under the gate, so that a file another caller of this process is still
    // setting up is not taken for an empty one.
    return m_busyPolicy.run([&] {
        // Each attempt opens a new connection, so nothing carries over from one that failed as
        // busy.
        SqliteConnection connection = openStoredFile(path, ProjectFileCheck::StoredFile::project,
            Opening::createIfMissing, m_busyPolicy.busyTimeoutMilliseconds);
        migrateProjectSchema(connection);
        return ProjectDatabase(path, std::move(connection));
    });
}

void ProjectRepository::migrateLibrarySchema()
{
    SqliteConnection& connection = *m_libraryConnection;
    connection.executeScript(QString::fromLatin1(libraryScript));
    // CREATE TABLE IF NOT EXISTS leaves an existing projects table as it is, so a column added to
    // the script alone would never reach an older library. SQLite accepts a NOT NULL column here
    // only with a non-null default.
    static const char* const laterColumns[][2] = {
        { "last_opened_at", "ALTER TABLE projects ADD COLUMN last_opened_at INTEGER;" },
        { "storage_mode", "ALTER TABLE projects ADD COLUMN storage_mode TEXT NOT NULL DEFAULT 'local_only';" },
        { "sync_status", "ALTER TABLE projects ADD COLUMN sync_status TEXT NOT NULL DEFAULT 'not_enabled';" },
        { "cloud_project_id", "ALTER TABLE projects ADD COLUMN cloud_project_id TEXT;" },
        { "cloud_migrated_at", "ALTER TABLE projects ADD COLUMN cloud_migrated_at INTEGER;" },
    };
    for (const auto& column : laterColumns) {
        QStringList names;
        // SQLite has no "add column if missing" and fails on a duplicate, so the present names are
        // read first; index 1 of a table_info row is the column name.
        connection.query(QStringLiteral("PRAGMA table_info(projects)"), {},
            [&](const SqliteRow& row) { names.append(row.text(1)); });
        if (!names.contains(QLatin1String(column[0])))
            connection.executeScript(QLatin1String(column[1]));
    }
    // This runs on a second connection, so no write transaction may be left open on the first one,
    // or the two would block each other. On later starts the row for version 1 exists and keeps
    // its first applied_at.
    withLibraryTransaction([](SqliteConnection& library) {
        library.execute(
            QStringLiteral("INSERT OR IGNORE INTO schema_migrations(version, name, applied_at) VALUES (?, ?, ?)"),
            { 1, QStringLiteral("initial_library_schema"), TimeStamps::nowMilliseconds() });
    });
}

SpreadsheetSheet ProjectRepository::makeStarterTable()
{
    SpreadsheetSheet::CellMap cells;
    const QStringList headers
        = { QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Date"), QStringLiteral("Notes") };
    // Cell addresses count from 1 and the list from 0: column 1 takes headers.at(0), "Name".
    for (int column = 1; column <= headers.size(); ++column)
        cells.insert(CellAddress(1, column), Cell::fromRawValue(headers.at(column - 1)));
    // Keys are the same column numbers as above, so 2 makes Status a single select; reordering the
    // headers means changing these too.
    const QMap<qint64, SheetColumnType> types = { { 1, SheetColumnType::text }, { 2, SheetColumnType::singleSelect },
        { 3, SheetColumnType::date }, { 4, SheetColumnType::text } };
    // The view list and the active view id both come from this one object, so the active id names
    // a view the table has.
    const SheetView view = SheetView::makeDefault();
    SpreadsheetSheet table(UuidText::createOrdered(), QStringLiteral("Table"), cells, 32, 4, {}, types, {}, {}, {},
        true, { view }, view.id);
    table.ensureStableIdentifiers();
    table.normalizeViews();
    return table;
}

} // namespace zavovoz
