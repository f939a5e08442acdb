#pragma once
// The local save queue of a store: saves of the open library project and bulk table edits,
// run one at a time by one drain in order. A save job captures the workbook and the dirty set
// only when it starts, hands that snapshot to the background writer and applies the result
// here; a save asked for while another waits replaces it. Also the synchronous save, saving
// on request and the ways to wait until the queue is empty.
// Owned by its store; main thread (only the writer's work runs elsewhere).

#include "Store/Context/SaveCompletion.h"
#include "Store/Saving/LocalProjectSaveJob.h"
#include "Store/Saving/ProjectAutosaveSnapshot.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class AutosaveScheduler;
class CloudState;
class DirtyState;
class DocumentState;
class SaveTarget;
class SelectionState;
class StatusLine;
class StoreModels;

class LocalSaveQueue : public QObject {
    Q_OBJECT
public:
    LocalSaveQueue(DocumentState& document, DirtyState& dirty, SaveTarget& save, SelectionState& selection,
        StatusLine& status, StoreModels& models, CloudState& cloud, AutosaveScheduler& autosave);
    ~LocalSaveQueue() override;

    // What a failed save shows, here and when closing fails to save.
    static const QString saveFailedAlert;
    static const QString saveFailedStatus;

    // Waiting jobs; the running job is no longer listed.
    const QList<LocalProjectSaveJob>& localProjectSaveQueue() const { return m_queue; }
    // The drain task is present.
    bool isDraining() const { return m_draining; }
    // The drain was told to stop; the job it runs finishes without effect.
    bool isDrainCancelled() const { return m_drainCancelled; }
    qsizetype waiterCount() const { return m_waiters.size(); }

    void requestLocalSave(const LocalProjectSaveRequest& request);
    void enqueueTableEditJob(const LocalProjectSaveJob& job);
    void startLocalProjectSaveDrainIfNeeded();
    // The drain takes no further job; a write already handed over finishes but its result is
    // dropped; the drain's end still resumes every waiter.
    void cancelDrain();
    // Drops the waiting bulk table edit jobs, saying whether there were any; the save jobs
    // stay, in their order.
    bool removeTableEditJobs();
    // Drops every waiting job.
    void clearJobs();

    std::optional<ProjectAutosaveSnapshot> captureAutosaveSnapshot() const;
    void saveProjectNow(SaveCompletion completion);
    void saveProject(std::function<void()> done);
    void waitForLocalProjectSaveQueueToDrain(std::function<void()> done);
    void finishPendingLocalSaves(std::function<void(bool)> done);

    // Runs `done` once the open project's file holds its workbook as it stood at `revision`: at
    // once when nothing is unsaved, else after the first save of that revision or a later one.
    // Dropped unseen when another project is open by then.
    void whenRevisionSaved(const QUuid& projectID, qint64 revision, std::function<void()> done);
    // A save, or a write that stored every change, has put the open project's workbook of
    // `revision` into its file.
    void noteRevisionSaved(qint64 revision);

signals:
    void localProjectSaveQueueChanged();
    void localProjectSaveDrainTaskChanged();

private:
    void setDraining(bool draining);
    void drainNext();
    void endDrain();
    // True when the job was handed to a writer or an engine (the drain resumes later).
    bool startSaveJob(const LocalProjectSaveRequest& request);
    void finishLocalSave(
        const ProjectAutosaveSnapshot& snapshot, const LocalProjectSaveRequest& request, bool fallback);
    void recoverFromLocalSaveFailure(const QString& error, bool diskFull, const ProjectAutosaveSnapshot& snapshot,
        const LocalProjectSaveRequest& request);
    void finishSnapshotSaveNow(const ProjectAutosaveSnapshot& snapshot);
    void saveDirectly();
    enum class LibraryBookkeeping { onWriter, here };
    void markSavedCurrentRevision(const ProjectAutosaveSnapshot& snapshot, LibraryBookkeeping bookkeeping);
    void reloadLibraryList();
    bool hasChanges() const;

    DocumentState& m_document;
    DirtyState& m_dirty;
    SaveTarget& m_save;
    SelectionState& m_selection;
    StatusLine& m_status;
    StoreModels& m_models;
    CloudState& m_cloud;
    AutosaveScheduler& m_autosave;
    QList<LocalProjectSaveJob> m_queue;
    bool m_draining = false;
    bool m_drainCancelled = false;
    QList<std::function<void()>> m_waiters;
    struct RevisionWaiter {
        QUuid projectID;
        qint64 revision = 0;
        std::function<void()> done;
    };
    QList<RevisionWaiter> m_revisionWaiters;
    std::unique_ptr<QFutureWatcher<bool>> m_saveWatcher;
    std::unique_ptr<QFutureWatcher<void>> m_tableEditWatcher;
};

} // namespace zavovoz
