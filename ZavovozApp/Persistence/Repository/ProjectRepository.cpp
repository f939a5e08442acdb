#include "Persistence/Repository/ProjectRepository.h"

#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Repository/ProjectRepositoryError.h"
#include "Persistence/Schema/ProjectSchema.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/Logging.h"
#include "Support/PrivateFolder.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace zavovoz {

namespace {

const char* const component = "ProjectRepository";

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

const char* const listingQuery
    = "SELECT id, name, updated_at, last_opened_at FROM projects WHERE deleted_at IS NULL AND storage_mode != ? "
      "ORDER BY CASE WHEN last_opened_at IS NULL THEN 1 ELSE 0 END ASC, last_opened_at DESC, updated_at DESC, name ASC";

QString cloudBackupMode() { return QStringLiteral("cloud_backup"); }

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool isStrictlyInside(const QString& folder, const QString& parent)
{
    return folder.startsWith(parent + QLatin1Char('/')) && folder.size() > parent.size() + 1;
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
        m_temporaryRoot = root;
        m_libraryPath = root + QStringLiteral("/Library/library.db");
        m_projectsDirectory = root + QStringLiteral("/Projects");
    } else {
        m_libraryPath = cleanAbsolute(libraryPath ? *libraryPath : defaultLibraryPath());
        // Projects lies beside the folder that holds the library file.
        m_projectsDirectory = QDir::cleanPath(QFileInfo(m_libraryPath).absolutePath() + QStringLiteral("/../Projects"));
    }
    try {
        createParentFolder(m_libraryPath);
        if (!QDir().mkpath(m_projectsDirectory))
            throw DatabaseError::engine(14, QStringLiteral("unable to create folder ") + m_projectsDirectory);
        m_libraryConnection = SqliteConnection::open(m_libraryPath);
        applyConnectionPragmas(*m_libraryConnection, m_busyPolicy.busyTimeoutMilliseconds);
        migrateLibrarySchema();
    } catch (const std::exception& failure) {
        m_libraryConnection.reset();
        throw ProjectLibraryLoadError(m_libraryPath, errorText(failure));
    }
}

ProjectRepository::~ProjectRepository()
{
    m_libraryConnection.reset();
    if (m_temporaryRoot)
        QDir(*m_temporaryRoot).removeRecursively();
}

ProjectRepository& ProjectRepository::shared()
{
    static ProjectRepository repository;
    return repository;
}

QString ProjectRepository::defaultLibraryPath()
{
    const QString folder = AppDataDirectory::url() + QStringLiteral("/Library");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/library.db");
}

void ProjectRepository::createParentFolder(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError::engine(14, QStringLiteral("unable to create folder ") + folder);
}

QString ProjectRepository::errorText(const std::exception& failure) { return BusyRetryPolicy::failureText(failure); }

void ProjectRepository::applyConnectionPragmas(SqliteConnection& connection, int busyTimeoutMilliseconds)
{
    connection.executeScript(QStringLiteral("PRAGMA busy_timeout = ") + QString::number(busyTimeoutMilliseconds)
        + QStringLiteral(";\nPRAGMA foreign_keys = ON;\nPRAGMA journal_mode = WAL;\n"
                         "PRAGMA synchronous = NORMAL;"));
}

qint64 ProjectRepository::execute(const QString& sql, const QList<SqlValue>& bindings, SqliteConnection& connection)
{
    return connection.execute(sql, bindings);
}

SqliteConnection ProjectRepository::openLibraryConnection() const
{
    SqliteConnection connection = SqliteConnection::open(m_libraryPath);
    applyConnectionPragmas(connection, m_busyPolicy.busyTimeoutMilliseconds);
    return connection;
}

void ProjectRepository::migrateProjectSchema(SqliteConnection& connection) const
{
    ProjectSchema::migrateProjectSchema(connection);
}

ProjectDatabase ProjectRepository::openProjectDatabase(const QString& databaseFilePath) const
{
    const QString path = cleanAbsolute(databaseFilePath);
    createParentFolder(path);
    WriteGateLock gateLock(ProjectWriteGateRegistry::gate(path));
    return m_busyPolicy.run([&] {
        SqliteConnection connection = SqliteConnection::open(path);
        applyConnectionPragmas(connection, m_busyPolicy.busyTimeoutMilliseconds);
        migrateProjectSchema(connection);
        return ProjectDatabase(path, std::move(connection));
    });
}

void ProjectRepository::migrateLibrarySchema()
{
    SqliteConnection& connection = *m_libraryConnection;
    connection.executeScript(QString::fromLatin1(libraryScript));
    static const char* const laterColumns[][2] = {
        { "last_opened_at", "ALTER TABLE projects ADD COLUMN last_opened_at INTEGER;" },
        { "storage_mode", "ALTER TABLE projects ADD COLUMN storage_mode TEXT NOT NULL DEFAULT 'local_only';" },
        { "sync_status", "ALTER TABLE projects ADD COLUMN sync_status TEXT NOT NULL DEFAULT 'not_enabled';" },
        { "cloud_project_id", "ALTER TABLE projects ADD COLUMN cloud_project_id TEXT;" },
        { "cloud_migrated_at", "ALTER TABLE projects ADD COLUMN cloud_migrated_at INTEGER;" },
    };
    for (const auto& column : laterColumns) {
        QStringList names;
        connection.query(QStringLiteral("PRAGMA table_info(projects)"), {},
            [&](const SqliteRow& row) { names.append(row.text(1)); });
        if (!names.contains(QLatin1String(column[0])))
            connection.executeScript(QLatin1String(column[1]));
    }
    withLibraryTransaction([](SqliteConnection& library) {
        library.execute(
            QStringLiteral("INSERT OR IGNORE INTO schema_migrations(version, name, applied_at) VALUES (?, ?, ?)"),
            { 1, QStringLiteral("initial_library_schema"), TimeStamps::nowMilliseconds() });
    });
}

QList<ProjectSummary> ProjectRepository::listProjects() const
{
    return readLibrary([](SqliteConnection& library) {
        QList<ProjectSummary> projects;
        library.query(QLatin1String(listingQuery), { cloudBackupMode() }, [&](const SqliteRow& row) {
            projects.append(ProjectSummary { RowReaders::storedUUID(row, 0), row.text(1), RowReaders::rowDate(row, 2),
                RowReaders::rowOptionalDate(row, 3) });
        });
        return projects;
    });
}

std::optional<QUuid> ProjectRepository::latestProjectID() const
{
    return readLibrary([](SqliteConnection& library) {
        std::optional<QUuid> id;
        library.queryFirst(QLatin1String(listingQuery) + QStringLiteral(" LIMIT 1"), { cloudBackupMode() },
            [&](const SqliteRow& row) { id = RowReaders::storedUUID(row, 0); });
        return id;
    });
}

ProjectLocation ProjectRepository::projectLocation(const QUuid& id) const
{
    const std::optional<ProjectLocation> location = readLibrary([&](SqliteConnection& library) {
        std::optional<ProjectLocation> found;
        library.queryFirst(
            QStringLiteral(
                "SELECT id, name, db_path, updated_at FROM projects WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            { SqlValue::uuid(id) }, [&](const SqliteRow& row) {
                found = ProjectLocation { RowReaders::storedUUID(row, 0), row.text(1), row.text(2),
                    RowReaders::rowDate(row, 3) };
            });
        return found;
    });
    if (!location)
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
    return *location;
}

void ProjectRepository::renameProject(const QUuid& id, const QString& name, const QDateTime& updatedAt) const
{
    withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("UPDATE projects SET name = ?, updated_at = ?, deleted_at = NULL WHERE id = ?"),
            { normalizedProjectName(name), RowReaders::millisecondsSince1970(updatedAt), SqlValue::uuid(id) });
    });
}

void ProjectRepository::refreshProjectAfterSave(const QUuid& id, const QString& name, const QDateTime& updatedAt) const
{
    // A save that finishes after the project was deleted must not bring it back.
    withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(
            QStringLiteral("UPDATE projects SET name = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
            { normalizedProjectName(name), RowReaders::millisecondsSince1970(updatedAt), SqlValue::uuid(id) });
    });
}

void ProjectRepository::markProjectDataDeleted(const QUuid& id, SqliteConnection& connection, qint64 nowMilliseconds)
{
    connection.execute(QStringLiteral("UPDATE project_meta SET deleted_at = ?, updated_at = ? WHERE id = ?"),
        { nowMilliseconds, nowMilliseconds, SqlValue::uuid(id) });
}

void ProjectRepository::deleteProject(const QUuid& id) const
{
    const ProjectLocation location = projectLocation(id);
    const qint64 now = TimeStamps::nowMilliseconds();
    withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("UPDATE projects SET deleted_at = ?, updated_at = ? WHERE id = ?"),
            { now, now, SqlValue::uuid(id) });
    });
    try {
        ProjectDatabase database = openProjectDatabase(location.dbPath);
        withImmediateTransaction(
            database.connection(), [&](SqliteConnection& connection) { markProjectDataDeleted(id, connection, now); },
            m_busyPolicy);
    } catch (const std::exception& failure) {
        Logging::warning(component,
            QStringLiteral("Project data cleanup after delete failed project_id=") + UuidText::format(id)
                + QStringLiteral(" error=\"") + errorText(failure) + QLatin1Char('"'));
    }
}

void ProjectRepository::removeProjectFolder(const QString& dbPath) const
{
    // Only folders inside the projects folder are ours to remove; a path copied in from
    // elsewhere must never take an unrelated folder with it.
    const QString folder = QDir::cleanPath(QFileInfo(dbPath).absolutePath());
    const QString projects = cleanAbsolute(m_projectsDirectory);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalProjects = QFileInfo(projects).canonicalFilePath();
    const bool inside = QFileInfo(dbPath).isAbsolute() && isStrictlyInside(folder, projects)
        && (canonicalFolder.isEmpty() || isStrictlyInside(canonicalFolder, canonicalProjects));
    if (!inside) {
        Logging::warning(
            component, QStringLiteral("Project folder outside the projects folder was not removed path=") + dbPath);
        return;
    }
    QDir(folder).removeRecursively();
}

void ProjectRepository::deleteAllProjects() const
{
    const QStringList paths = readLibrary([](SqliteConnection& library) {
        QStringList found;
        library.query(QStringLiteral("SELECT db_path FROM projects"), {}, [&](const SqliteRow& row) {
            if (const std::optional<QString> path = RowReaders::rowString(row, 0))
                found.append(*path);
        });
        return found;
    });
    withLibraryTransaction([](SqliteConnection& library) { library.execute(QStringLiteral("DELETE FROM projects")); });
    for (const QString& path : paths)
        removeProjectFolder(path);
    QDir(m_projectsDirectory).removeRecursively();
    if (!QDir().mkpath(m_projectsDirectory))
        throw DatabaseError::engine(14, QStringLiteral("unable to create folder ") + m_projectsDirectory);
}

void ProjectRepository::markProjectMovedToCloud(const QUuid& id, const QUuid& cloudProjectID) const
{
    const qint64 now = TimeStamps::nowMilliseconds();
    const qint64 changed = withLibraryTransaction([&](SqliteConnection& library) {
        return library.execute(
            QStringLiteral("UPDATE projects SET storage_mode = ?, sync_status = ?, cloud_project_id = ?, "
                           "cloud_migrated_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
            { cloudBackupMode(), QStringLiteral("migrated_to_cloud"), SqlValue::uuid(cloudProjectID), now, now,
                SqlValue::uuid(id) });
    });
    if (changed == 0)
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
}

void ProjectRepository::markProjectOpened(const QUuid& id) const
{
    try {
        withLibraryTransaction([&](SqliteConnection& library) {
            library.execute(
                QStringLiteral("UPDATE projects SET last_opened_at = ? WHERE id = ? AND deleted_at IS NULL"),
                { SqlValue(TimeStamps::nowMilliseconds()), SqlValue(UuidText::format(id)) });
        });
    } catch (const std::exception& failure) {
        // The stamp only orders the start screen's list; the project itself opened.
        Logging::warning(component,
            QStringLiteral("Project recently-opened update failed project_id=") + UuidText::format(id)
                + QStringLiteral(" error=\"") + errorText(failure) + QStringLiteral("\""));
    }
}

SpreadsheetSheet ProjectRepository::makeStarterTable()
{
    SpreadsheetSheet::CellMap cells;
    const QStringList headers
        = { QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Date"), QStringLiteral("Notes") };
    for (int column = 1; column <= headers.size(); ++column)
        cells.insert(CellAddress(1, column), Cell::fromRawValue(headers.at(column - 1)));
    const QMap<qint64, SheetColumnType> types = { { 1, SheetColumnType::text }, { 2, SheetColumnType::singleSelect },
        { 3, SheetColumnType::date }, { 4, SheetColumnType::text } };
    const SheetView view = SheetView::makeDefault();
    SpreadsheetSheet table(UuidText::createOrdered(), QStringLiteral("Table"), cells, 32, 4, {}, types, {}, {}, {},
        true, { view }, view.id);
    table.ensureStableIdentifiers();
    table.normalizeViews();
    return table;
}

QString ProjectRepository::normalizedProjectName(const QString& name)
{
    const QString trimmed = TextServices::trimmed(name);
    return trimmed.isEmpty() ? QStringLiteral("Untitled") : trimmed;
}

QString ProjectRepository::normalizedTableName(const QString& name)
{
    const QString trimmed = TextServices::trimmed(name);
    return trimmed.isEmpty() ? QStringLiteral("Table") : trimmed;
}

QString ProjectRepository::uniqueProjectName(const QString& name, SqliteConnection& libraryConnection)
{
    QSet<QString> taken;
    libraryConnection.query(QStringLiteral("SELECT name FROM projects WHERE deleted_at IS NULL AND storage_mode != ?"),
        { cloudBackupMode() },
        [&](const SqliteRow& row) { taken.insert(normalizedProjectName(row.text(0)).toLower()); });
    const QString base = normalizedProjectName(name);
    if (!taken.contains(base.toLower()))
        return base;
    for (qint64 suffix = 2;; ++suffix) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(suffix);
        if (!taken.contains(normalizedProjectName(candidate).toLower()))
            return candidate;
    }
}

} // namespace zavovoz
