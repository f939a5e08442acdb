#pragma once
// The rows of the library database that list local projects: listing, locating, renaming,
// stamping and deleting projects, and the names a project may take.
// Runs synchronously on the caller's thread and throws on failure; each operation opens its
// own library connection through the repository, which owns this and must outlive it.

#include "Persistence/Repository/ProjectLocation.h"
#include "Persistence/Repository/ProjectSummary.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class ProjectRepository;
class SqliteConnection;

class ProjectLibraryRows {
public:
    explicit ProjectLibraryRows(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    QList<ProjectSummary> listProjects() const;
    std::optional<QUuid> latestProjectID() const;
    // Throws ProjectRepositoryError::projectNotFound when there is no live row.
    ProjectLocation projectLocation(const QUuid& id) const;
    // Sets name, time and clears the soft delete: an explicit rename or restore.
    void renameProject(const QUuid& id, const QString& name, const QDateTime& updatedAt) const;
    // Brings a live row's name and time up to date after a save; a deleted row stays deleted.
    void refreshProjectAfterSave(const QUuid& id, const QString& name, const QDateTime& updatedAt) const;
    void deleteProject(const QUuid& id) const;
    // Removes every library row and the project folders that lie inside the projects folder.
    void deleteAllProjects() const;
    void markProjectMovedToCloud(const QUuid& id, const QUuid& cloudProjectID) const;
    // Stamps the time a live project was last opened; a failure is only logged.
    void markProjectOpened(const QUuid& id) const;

    static QString normalizedProjectName(const QString& name);
    static QString normalizedTableName(const QString& name);
    static QString uniqueProjectName(const QString& name, SqliteConnection& libraryConnection);
    // Removes the folder of a project file, only when it lies inside the projects folder.
    void removeProjectFolder(const QString& dbPath) const;
    // The same for a projects folder named by the caller, without the repository (a worker
    // thread's removal after the repository may be gone); true when the folder is gone.
    static bool removeProjectFolder(const QString& dbPath, const QString& projectsDirectory);
    // Removes the folders that rows marked deleted still have on disk (a delete whose removal
    // never ran, its process ended first); the rows stay. The number of folders removed;
    // throws only when the library cannot be read.
    int removeDeletedProjectFolders() const;

private:
    static void markProjectDataDeleted(const QUuid& id, SqliteConnection& connection, qint64 nowMilliseconds);

    const ProjectRepository& m_repository;
};

} // namespace zavovoz
