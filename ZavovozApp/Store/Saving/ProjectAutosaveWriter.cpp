/*
 * Writes project snapshots through its own repository on a single pool thread, falling back from
 * the narrowest write to a full rewrite. Saves, library refreshes and releases share that thread
 * and run in the order they were handed over, so a refresh sees the writes queued before it.
 * writeSnapshot holds the choice of writes and is static, so a caller can also run it on its own
 * thread and repository.
 */
#include "Store/Saving/ProjectAutosaveWriter.h"

#include "Store/Saving/SaveLog.h"
#include "Support/PoolTask.h"

#include <QDateTime>

namespace zavovoz {

ProjectAutosaveWriter::ProjectAutosaveWriter(const QString& libraryPath)
    : m_repository(std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, libraryPath))
{
    m_executor.setMaxThreadCount(1);
    // The thread stays for the store's life: one save follows another within seconds.
    m_executor.setExpiryTimeout(-1);
}

// The tasks hold a bare pointer to the repository, so all of them must end before it is destroyed.
ProjectAutosaveWriter::~ProjectAutosaveWriter() { m_executor.waitForDone(); }

QFuture<bool> ProjectAutosaveWriter::write(const ProjectAutosaveSnapshot& snapshot, bool updatesLibraryMetadata)
{
    ProjectRepository* repository = m_repository.get();
    // Snapshot and listener are copied into the task, so the caller may drop or change its own
    // while the write waits.
    return PoolTask::run(m_executor, [repository, snapshot, updatesLibraryMetadata, listener = m_progressListener] {
        return writeSnapshot(*repository, snapshot,
            updatesLibraryMetadata ? ProjectRepository::LibraryUpdate::refresh : ProjectRepository::LibraryUpdate::skip,
            FallbackLog::write, listener);
    });
}

QFuture<QList<ProjectSummary>> ProjectAutosaveWriter::refreshLibraryAfterSave(
    const QUuid& projectID, const QString& name)
{
    ProjectRepository* repository = m_repository.get();
    return PoolTask::run(m_executor, [repository, projectID, name] {
        try {
            // Refreshes a live row only: a project deleted meanwhile stays deleted.
            repository->refreshProjectAfterSave(projectID, name, QDateTime::currentDateTimeUtc());
        } catch (const std::exception&) {
            // The library row is bookkeeping; the project itself is saved.
        }
        return repository->listProjects();
    });
}

void ProjectAutosaveWriter::release(std::shared_ptr<const ProjectAutosaveSnapshot> snapshot)
{
    // The reference is dropped inside the task, so a last one frees the workbook on this thread.
    m_executor.start([snapshot = std::move(snapshot)]() mutable { snapshot.reset(); });
}

bool ProjectAutosaveWriter::writeSnapshot(ProjectRepository& repository, const ProjectAutosaveSnapshot& snapshot,
    ProjectRepository::LibraryUpdate libraryUpdate, FallbackLog fallbackLog,
    const BulkWriteProgress::Listener& onProgress)
{
    const ProjectDirtySet& dirty = snapshot.dirtySet;
    // A set that names a table and no changed records is saved as that table alone; one changed
    // record or requiresFullSave sends it to the full rewrite.
    const bool oneTable
        = !dirty.isEmpty() && !dirty.requiresFullSave && dirty.tableID && dirty.changedRecords.isEmpty();
    bool tableSaved = false;
    if (oneTable) {
        try {
            repository.saveDirtyTable(snapshot.workbook, snapshot.projectID, dirty, libraryUpdate);
            tableSaved = true;
        } catch (const std::exception&) {
            // The full rewrite below covers what the table save could not write.
        }
    }
    if (tableSaved)
        return false;
    try {
        repository.saveWorkbookFully(snapshot.workbook, snapshot.projectID,
            ProjectRepository::dirtyRecordIDs(snapshot.workbook, dirty), libraryUpdate, onProgress);
        // False although the table save may have failed: only the rewrite without record IDs
        // counts as the fallback.
        return false;
    } catch (const std::exception& failure) {
        if (fallbackLog == FallbackLog::write)
            SaveLog::logLocalSaveOuterFullFallback(
                snapshot.projectID, snapshot.workbookRevision, ProjectRepository::errorText(failure));
    }
    // Not caught here, so a failure of this last attempt reaches the caller.
    repository.saveWorkbookFully(snapshot.workbook, snapshot.projectID, {}, libraryUpdate, onProgress);
    return true;
}

} // namespace zavovoz
