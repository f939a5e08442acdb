#pragma once
// Saving the open cloud project: one save loop per store that folds every request arriving
// while a pass runs into one more pass; each pass makes sure of the edit lock and sends a
// patch of change operations or a whole snapshot. A project the window leaves with unsaved
// work is finished by a background flush, chained per project, kept for a retry when it
// fails. Owned by the window's cloud bridge; main thread only.

#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudProjectCache.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/KeptCloudFlushFiles.h"
#include "Store/Cloud/PendingCloudFlush.h"
#include "Store/Cloud/ZavovozCloudChangeOp.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class CloudEditLock;
class CloudProjectSaveStatus;
class StoreContext;

class CloudProjectSaving {
public:
    struct Services {
        std::shared_ptr<const cloud::ZavovozCloudClient> client;
        // Failures worth counting: the operation's name and the failure; none: not reported.
        std::function<void(const QString& operation, const std::exception_ptr& failure)> reportFailure;
        // The last saved state of each project; none: nothing is cached.
        std::shared_ptr<const cloud::ZavovozCloudProjectCache> cache;
        // Where kept flushes outlive the process, a file per project, until one is sent;
        // empty: in memory only.
        QString keptFlushFolder;
    };

    CloudProjectSaving(StoreContext& store, CloudEditLock& lock, Services services);
    ~CloudProjectSaving();

    // --- the save bookkeeping, as of the last cloud open or save ---
    const ZavovozCloudTableShapes& cloudLastSavedShapes() const { return m_lastSavedShapes; }
    int cloudPatchSavesSinceSnapshot() const { return m_patchSavesSinceSnapshot; }
    bool cloudSnapshotRequested() const { return m_snapshotRequested; }
    void setSavedState(ZavovozCloudTableShapes shapes, int patchSavesSinceSnapshot, bool snapshotRequested);

    // The one save entry. `done` runs when the request is handled: at once for a request
    // folded into a running loop without waiting, else when the loop ends.
    void saveActiveZavovozCloudProject(SaveCompletion completion, CloudSaveForm form, std::function<void()> done);
    void runCloudAutosave();

    std::optional<PendingCloudFlush> makePendingCloudFlush() const;
    // The window leaves the open project: no save of it is sent from now on. Ends when a
    // project is installed (setSavedState).
    void leaveActiveProject();
    void startBackgroundCloudFlush(const PendingCloudFlush& flush);
    void retryFailedCloudFlush(const QUuid& projectID);
    bool hasFailedFlush(const QUuid& projectID) const { return m_pendingFailedFlushes.contains(projectID); }
    // A project deleted here: its kept save, on disk too, and its save status go.
    void forgetDeletedCloudProject(const QUuid& projectID);
    // The flushes a window of an earlier run kept on disk: sent again when signed in, else
    // shown paused for a later retry. Runs once, soon after the window's store is made.
    void restoreKeptCloudFlushes();
    // `then` once the background flush of `projectID` started so far has ended; at once
    // without one.
    void afterBackgroundCloudFlush(const QUuid& projectID, std::function<void()> then);
    // `then` once the files of the background flushes started so far are written; at once
    // when none is being written. Never after this object has gone.
    void afterCloudFlushesOnDisk(std::function<void()> then);
    // `done` once every background flush started so far has ended.
    void waitForBackgroundCloudFlushes(std::function<void()> done);

    // Stops the automatic save and asks the user to sign in again; unsaved work stays.
    void cloudAuthenticationLostSaveMessage();

    static inline const QString conflictBeforeSaveStatus = QStringLiteral("Resolve the Cloud conflict before saving");
    static inline const QString saveFailedAlert = QStringLiteral("The cloud project could not be saved.");

private:
    struct FlushTask {
        bool finished = false;
        bool reopening = false; // the window opens the project once the flush ends
        QList<std::function<void()>> then;
    };
    // The save request out now: a flush of its project captured meanwhile starts after it,
    // from the version it made or with the marks it took back.
    struct SaveInFlight {
        QUuid projectID;
        ProjectDirtySet taken;
        FlushTask task;
        bool succeeded = false;
        qint64 savedVersion = 0;
        ZavovozCloudTableShapes savedShapes;
        int patchSavesSinceSnapshot = 0;
        bool snapshotRequested = false;
    };

    // What one save of the open project sent, for its answer.
    struct SentSave {
        QUuid projectID;
        Workbook workbook;
        qint64 revision = 0;
        bool wasPatch = false;
        SaveCompletion completion = SaveCompletion::inBackground;
        qint64 expectedVersion = 0;
    };
    // A save of the open project that got no usable answer: the service may have taken it.
    struct UnansweredSave {
        QUuid projectID;
        qint64 expectedVersion = 0;
        Workbook workbook;
    };
    // The unanswered saves of `projectID` sent from `expectedVersion`, oldest first.
    QList<Workbook> unansweredWorkbooks(const QUuid& projectID, qint64 expectedVersion) const;
    // The open cloud project `projectID`, unless the window is leaving it: a save then
    // sends nothing more for it and treats its answers as those of a project left behind.
    bool isSavedProjectOpen(const QUuid& projectID) const;

    void runPass(SaveCompletion completion, CloudSaveForm form);
    void afterPass();
    void performCloudSavePass(SaveCompletion completion, CloudSaveForm form, std::function<void()> done);
    void sendSave(SaveCompletion completion, CloudSaveForm form, std::function<void()> done);
    void applyCloudSaveResponse(const cloud::ZavovozCloudSaveResponse& response, const SentSave& sent);
    // A failed save gives its taken marks back, unless the window moved on; a refused patch
    // is sent again as a snapshot.
    void takeFailedSave(const std::exception_ptr& failure, const SentSave& sent, const ProjectDirtySet& taken,
        const std::shared_ptr<SaveInFlight>& inFlight, const std::function<void()>& done);
    void giveBackFailedSave(const std::exception_ptr& failure, const SentSave& sent, const ProjectDirtySet& taken,
        const std::shared_ptr<SaveInFlight>& inFlight, const std::function<void()>& done);
    // A save refused for a newer version: done after all when the service holds what it sends;
    // sent again from that version when the service holds what the unanswered save before it
    // sent; else the conflict.
    void checkWhetherSaveLanded(const std::exception_ptr& conflict, const SentSave& sent, const ProjectDirtySet& taken,
        const std::shared_ptr<SaveInFlight>& inFlight, const std::function<void()>& done);
    void handleCloudSaveFailure(const std::exception_ptr& failure, const QUuid& projectID);
    void rememberUnansweredSave(const UnansweredSave& save);
    static constexpr qsizetype maxUnansweredSaves = 16;
    void flushPendingCloudSave(const PendingCloudFlush& flush, std::function<void()> done);
    // The lock a flush is sent under: the one it held, or one taken again after a refusal (a
    // second refusal then fails the flush).
    enum class FlushLock { asHeld, retaken };
    void sendFlush(const PendingCloudFlush& flush, FlushLock lock, std::function<void()> done);
    // The flush's lock taken again once: sent again with the new token, or failed with the
    // first attempt's error when none came.
    void retakeFlushLock(
        const PendingCloudFlush& flush, const std::exception_ptr& firstFailure, std::function<void()> done);
    void recordBackgroundCloudSaveFailure(const std::exception_ptr& failure, const PendingCloudFlush& flush);
    // A flush refused for a newer version: saved after all when that version holds its edits,
    // else the conflict is recorded.
    void checkWhetherFlushLanded(
        const PendingCloudFlush& flush, const std::exception_ptr& conflict, std::function<void()> done);
    void finishTakenFlush(const PendingCloudFlush& flush, const cloud::ZavovozCloudProjectSummary& project);
    void setSaveStatus(const QUuid& projectID, const CloudProjectSaveStatus& status);
    // "Saved" shows for a while and then goes, unless another outcome replaced it meanwhile.
    void markCloudProjectSaved(const QUuid& projectID);
    void clearSaveStatus(const QUuid& projectID);
    void endSaveInFlight(const std::shared_ptr<SaveInFlight>& inFlight);
    void keepRecoveryCopyOfFlush(PendingCloudFlush& flush);
    void keepFailedFlush(const PendingCloudFlush& flush);
    void releaseFlushLock(const PendingCloudFlush& flush, const std::optional<QString>& token);
    void forgetFailedFlush(const QUuid& projectID);

    StoreContext& m_store;
    CloudEditLock& m_lock;
    Services m_services;
    ZavovozCloudTableShapes m_lastSavedShapes;
    int m_patchSavesSinceSnapshot = 0;
    bool m_snapshotRequested = false;
    QList<std::function<void()>> m_waiters; // parked until the running loop ends
    QHash<QUuid, std::shared_ptr<FlushTask>> m_flushTasks; // the newest flush per project
    QHash<QUuid, PendingCloudFlush> m_pendingFailedFlushes;
    QHash<QUuid, QFuture<void>> m_flushFileWrites; // the newest write of each project's flush file
    KeptCloudFlushFiles m_keptFiles;
    std::shared_ptr<SaveInFlight> m_saveInFlight;
    // Every save sent since the last answered one, until the service is seen to hold one of
    // them or none: any of them may be what the service holds now.
    QList<UnansweredSave> m_unansweredSaves;
    std::optional<QUuid> m_leftProjectID; // the open project the window is leaving
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    static constexpr int savedStatusMilliseconds = 3000;
};

// The save's choice of body, and the request itself: a patch when `ops` is given, else the
// snapshot of `workbook`. Blocks; off the main thread.
cloud::ZavovozCloudSaveResponse sendCloudSave(const cloud::ZavovozCloudClient& client, const QUuid& projectID,
    qint64 expectedVersion, const std::optional<QString>& lockToken, const Workbook& workbook,
    const std::optional<ZavovozCloudChangeOps>& ops);

} // namespace zavovoz
