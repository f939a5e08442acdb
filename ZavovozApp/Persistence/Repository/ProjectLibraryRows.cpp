// The library's project rows: listing, locating, renaming, stamping and deleting local
// projects, and the names a project may take.

#include "Persistence/Repository/ProjectLibraryRows.h"

#include "Persistence/Connections/ProjectDatabase.h"
#include "Persistence/Repository/ProjectLibraryRows.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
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

const char* const listingQuery
    = "SELECT id, name, updated_at, last_opened_at FROM projects WHERE deleted_at IS NULL AND storage_mode != ? "
      "ORDER BY CASE WHEN last_opened_at IS NULL THEN 1 ELSE 0 END ASC, last_opened_at DESC, updated_at DESC, name ASC";

QString cloudBackupMode() { return QStringLiteral("cloud_backup"); }

QString cleanAbsolutePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool isStrictlyInside(const QString& folder, const QString& parent)
{
    return folder.startsWith(parent + QLatin1Char('/')) && folder.size() > parent.size() + 1;
}

} // namespace

QList<ProjectSummary> ProjectLibraryRows::listProjects() const
{
    return m_repository.readLibrary([](SqliteConnection& library) {
        QList<ProjectSummary> projects;
        library.query(QLatin1String(listingQuery), { cloudBackupMode() }, [&](const SqliteRow& row) {
            projects.append(ProjectSummary { RowReaders::storedUUID(row, 0), row.text(1), RowReaders::rowDate(row, 2),
                RowReaders::rowOptionalDate(row, 3) });
        });
        return projects;
    });
}

std::optional<QUuid> ProjectLibraryRows::latestProjectID() const
{
    return m_repository.readLibrary([](SqliteConnection& library) {
        std::optional<QUuid> id;
        library.queryFirst(QLatin1String(listingQuery) + QStringLiteral(" LIMIT 1"), { cloudBackupMode() },
            [&](const SqliteRow& row) { id = RowReaders::storedUUID(row, 0); });
        return id;
    });
}

ProjectLocation ProjectLibraryRows::projectLocation(const QUuid& id) const
{
    const std::optional<ProjectLocation> location = m_repository.readLibrary([&](SqliteConnection& library) {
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

void ProjectLibraryRows::renameProject(const QUuid& id, const QString& name, const QDateTime& updatedAt) const
{
    m_repository.withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("UPDATE projects SET name = ?, updated_at = ?, deleted_at = NULL WHERE id = ?"),
            { normalizedProjectName(name), RowReaders::millisecondsSince1970(updatedAt), SqlValue::uuid(id) });
    });
}

void ProjectLibraryRows::refreshProjectAfterSave(const QUuid& id, const QString& name, const QDateTime& updatedAt) const
{
    // A save that finishes after the project was deleted must not bring it back.
    m_repository.withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(
            QStringLiteral("UPDATE projects SET name = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
            { normalizedProjectName(name), RowReaders::millisecondsSince1970(updatedAt), SqlValue::uuid(id) });
    });
}

void ProjectLibraryRows::markProjectDataDeleted(const QUuid& id, SqliteConnection& connection, qint64 nowMilliseconds)
{
    connection.execute(QStringLiteral("UPDATE project_meta SET deleted_at = ?, updated_at = ? WHERE id = ?"),
        { nowMilliseconds, nowMilliseconds, SqlValue::uuid(id) });
}

void ProjectLibraryRows::deleteProject(const QUuid& id) const
{
    const ProjectLocation location = projectLocation(id);
    const qint64 now = TimeStamps::nowMilliseconds();
    m_repository.withLibraryTransaction([&](SqliteConnection& library) {
        library.execute(QStringLiteral("UPDATE projects SET deleted_at = ?, updated_at = ? WHERE id = ?"),
            { now, now, SqlValue::uuid(id) });
    });
    try {
        ProjectDatabase database = m_repository.openProjectDatabase(location.dbPath);
        ProjectRepository::withImmediateTransaction(
            database.connection(), [&](SqliteConnection& connection) { markProjectDataDeleted(id, connection, now); },
            m_repository.busyRetryPolicy());
    } catch (const std::exception& failure) {
        Logging::warning(ProjectRepository::logComponent,
            QStringLiteral("Project data cleanup after delete failed project_id=") + UuidText::format(id)
                + QStringLiteral(" error=\"") + ProjectRepository::errorText(failure) + QLatin1Char('"'));
    }
}

void ProjectLibraryRows::removeProjectFolder(const QString& dbPath) const
{
    removeProjectFolder(dbPath, m_repository.projectsDirectory());
}

bool ProjectLibraryRows::removeProjectFolder(const QString& dbPath, const QString& projectsDirectory)
{
    // Only folders inside the projects folder are ours to remove; a path copied in from
    // elsewhere must never take an unrelated folder with it.
    const QString folder = QDir::cleanPath(QFileInfo(dbPath).absolutePath());
    const QString projects = cleanAbsolutePath(projectsDirectory);
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalProjects = QFileInfo(projects).canonicalFilePath();
    const bool inside = QFileInfo(dbPath).isAbsolute() && isStrictlyInside(folder, projects)
        && (canonicalFolder.isEmpty() || isStrictlyInside(canonicalFolder, canonicalProjects));
    if (!inside) {
        Logging::warning(ProjectRepository::logComponent,
            QStringLiteral("Project folder outside the projects folder was not removed path=") + dbPath);
        return false;
    }
    return QDir(folder).removeRecursively();
}

int ProjectLibraryRows::removeDeletedProjectFolders() const
{
    const QStringList paths = m_repository.readLibrary([](SqliteConnection& library) {
        QStringList found;
        library.query(
            QStringLiteral("SELECT db_path FROM projects WHERE deleted_at IS NOT NULL"), {}, [&](const SqliteRow& row) {
                if (const std::optional<QString> path = RowReaders::rowString(row, 0))
                    found.append(*path);
            });
        return found;
    });
    int removed = 0;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(QFileInfo(path).absolutePath()))
            continue;
        if (removeProjectFolder(path, m_repository.projectsDirectory())) {
            ++removed;
            Logging::info(
                ProjectRepository::logComponent, QStringLiteral("Deleted project's folder removed path=") + path);
        }
    }
    return removed;
}

void ProjectLibraryRows::deleteAllProjects() const
{
    const QStringList paths = m_repository.readLibrary([](SqliteConnection& library) {
        QStringList found;
        library.query(QStringLiteral("SELECT db_path FROM projects"), {}, [&](const SqliteRow& row) {
            if (const std::optional<QString> path = RowReaders::rowString(row, 0))
                found.append(*path);
        });
        return found;
    });
    m_repository.withLibraryTransaction(
        [](SqliteConnection& library) { library.execute(QStringLiteral("DELETE FROM projects")); });
    for (const QString& path : paths)
        removeProjectFolder(path);
    QDir(m_repository.projectsDirectory()).removeRecursively();
    if (!PrivateFolder::createPath(m_repository.projectsDirectory()))
        throw DatabaseError::engine(14, QStringLiteral("unable to create folder ") + m_repository.projectsDirectory());
}

void ProjectLibraryRows::markProjectMovedToCloud(const QUuid& id, const QUuid& cloudProjectID) const
{
    const qint64 now = TimeStamps::nowMilliseconds();
    const qint64 changed = m_repository.withLibraryTransaction([&](SqliteConnection& library) {
        return library.execute(
            QStringLiteral("UPDATE projects SET storage_mode = ?, sync_status = ?, cloud_project_id = ?, "
                           "cloud_migrated_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
            { cloudBackupMode(), QStringLiteral("migrated_to_cloud"), SqlValue::uuid(cloudProjectID), now, now,
                SqlValue::uuid(id) });
    });
    if (changed == 0)
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
}

void ProjectLibraryRows::markProjectOpened(const QUuid& id) const
{
    try {
        m_repository.withLibraryTransaction([&](SqliteConnection& library) {
            library.execute(
                QStringLiteral("UPDATE projects SET last_opened_at = ? WHERE id = ? AND deleted_at IS NULL"),
                { SqlValue(TimeStamps::nowMilliseconds()), SqlValue(UuidText::format(id)) });
        });
    } catch (const std::exception& failure) {
        // The stamp only orders the start screen's list; the project itself opened.
        Logging::warning(ProjectRepository::logComponent,
            QStringLiteral("Project recently-opened update failed project_id=") + UuidText::format(id)
                + QStringLiteral(" error=\"") + ProjectRepository::errorText(failure) + QStringLiteral("\""));
    }
}

QString ProjectLibraryRows::normalizedProjectName(const QString& name)
{
    const QString trimmed = TextServices::trimmed(name);
    return trimmed.isEmpty() ? QStringLiteral("Untitled") : trimmed;
}

QString ProjectLibraryRows::normalizedTableName(const QString& name)
{
    const QString trimmed = TextServices::trimmed(name);
    return trimmed.isEmpty() ? QStringLiteral("Table") : trimmed;
}

QString ProjectLibraryRows::uniqueProjectName(const QString& name, SqliteConnection& libraryConnection)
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
