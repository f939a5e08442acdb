#pragma once
// The background writer of a store's local saves. It holds a repository of its own, opened on
// the library file of the store's repository, so a save never holds the main thread's
// connections, and one thread of its own, so the saves of one store run one at a time.
// Created by the store, owned by it; write() is called on the main thread, the writing runs
// on the writer's thread.

#include "Persistence/Repository/BulkWriteProgress.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Saving/ProjectAutosaveSnapshot.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <memory>

namespace zavovoz {

class ProjectAutosaveWriter {
public:
    // Opens the second repository; throws ProjectLibraryLoadError as the first one would.
    explicit ProjectAutosaveWriter(const QString& libraryPath);
    // Waits for a write in progress.
    virtual ~ProjectAutosaveWriter();
    ProjectAutosaveWriter(const ProjectAutosaveWriter&) = delete;
    ProjectAutosaveWriter& operator=(const ProjectAutosaveWriter&) = delete;

    ProjectRepository& repository() { return *m_repository; }

    // Hears of the cell rows that the full rewrites of later writes store, on the writer's
    // thread; set on the main thread, each write keeps the listener it started with.
    void setProgressListener(BulkWriteProgress::Listener listener) { m_progressListener = std::move(listener); }

    // Writes the snapshot off the main thread. The future holds true when the last full
    // rewrite (naming no records) was needed, or the failure of that rewrite.
    virtual QFuture<bool> write(const ProjectAutosaveSnapshot& snapshot, bool updatesLibraryMetadata);

    // After a save: brings the project's library row up to date (a failure is ignored) and
    // reads the library list, on the writer's thread. The future holds the list or the
    // failure of reading it.
    QFuture<QList<ProjectSummary>> refreshLibraryAfterSave(const QUuid& projectID, const QString& name);

    // Drops the given copy on the writer's thread: when the store has moved on meanwhile it
    // may hold the last reference to a whole workbook, whose release should not cost the main
    // thread.
    void release(std::shared_ptr<const ProjectAutosaveSnapshot> snapshot);

    // The writer's choice of writes on the caller's thread: the one dirty table when the set
    // allows it, else (or when that fails) a full rewrite with the dirty records, and at last a
    // full rewrite naming none. True when that last rewrite ran; its failure is thrown. With
    // `logsFallback` the last rewrite is announced in the save log.
    enum class FallbackLog { write, skip };
    static bool writeSnapshot(ProjectRepository& repository, const ProjectAutosaveSnapshot& snapshot,
        ProjectRepository::LibraryUpdate libraryUpdate, FallbackLog fallbackLog,
        const BulkWriteProgress::Listener& onProgress = {});

private:
    std::unique_ptr<ProjectRepository> m_repository;
    BulkWriteProgress::Listener m_progressListener;
    QThreadPool m_executor;
};

} // namespace zavovoz
