// The background flushes of cloud projects a window left with unsaved work: made from the
// window's state, chained per project, sent under the edit lock they held (taken again once
// after a refusal), checked for having landed after a conflict, and kept, on disk too, for a
// retry when they fail; and the save status each project shows.

#include "Store/Cloud/CloudProjectSaving.h"

#include "Store/Cloud/CloudSaveFailures.h"
#include "Store/Cloud/CloudSaveLanding.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/CloudChangeBuilder.h"
#include "Store/Cloud/CloudDiskQueue.h"
#include "Store/Cloud/CloudEditLock.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudProjectSaveStatus.h"
#include "Store/Models/CloudSessionModel.h"

#include <QFutureWatcher>
#include <QTimer>
#include <algorithm>

namespace zavovoz {

using namespace CloudSaveFailures;

namespace {

const QString quotedStart = QStringLiteral("“");

} // namespace

std::optional<PendingCloudFlush> CloudProjectSaving::makePendingCloudFlush() const
{
    const CloudSessionModel& session = m_store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project || session.zavovozCloudConflictState() || !m_store.hasAuthenticatedSession() || !project->canEdit)
        return std::nullopt;
    if (!m_store.isDirty() && m_store.projectDirtySet().isEmpty())
        return std::nullopt;
    PendingCloudFlush flush;
    flush.projectID = project->id;
    flush.projectName = m_store.documentTitle();
    flush.expectedVersion = project->latestVersion;
    if (project->editLock)
        flush.lockToken = project->editLock->lockToken;
    flush.workbook = m_store.workbook();
    flush.dirtySet = m_store.projectDirtySet();
    flush.lastSavedShapes = m_lastSavedShapes;
    flush.patchSavesSinceSnapshot = m_patchSavesSinceSnapshot;
    flush.snapshotRequested = m_snapshotRequested;
    flush.unansweredWorkbooks = unansweredWorkbooks(project->id, project->latestVersion);
    const auto rename = session.cloudProjectRenameTasks.constFind(project->id);
    if (rename != session.cloudProjectRenameTasks.constEnd() && !rename->isFinished())
        flush.renameTask = *rename;
    return flush;
}

void CloudProjectSaving::startBackgroundCloudFlush(const PendingCloudFlush& flush)
{
    // On disk before it is sent, until the service has taken it: a run that ends meanwhile
    // leaves it for the next one to send.
    m_flushFileWrites.insert(flush.projectID, m_keptFiles.write(flush));
    const std::shared_ptr<FlushTask> previous = m_flushTasks.value(flush.projectID);
    auto task = std::make_shared<FlushTask>();
    m_flushTasks.insert(flush.projectID, task);
    std::weak_ptr<bool> alive = m_alive;
    auto finish = [task] {
        task->finished = true;
        const QList<std::function<void()>> then = std::exchange(task->then, {});
        for (const auto& next : then)
            next();
    };
    std::shared_ptr<SaveInFlight> save
        = m_saveInFlight && m_saveInFlight->projectID == flush.projectID ? m_saveInFlight : nullptr;
    auto run = [this, alive, flush, save, finish] {
        if (alive.expired())
            return;
        PendingCloudFlush adjusted = flush;
        if (save && save->succeeded) {
            // What the save sent is in the cloud: the flush goes on from the version it made.
            adjusted.expectedVersion = save->savedVersion;
            adjusted.lastSavedShapes = save->savedShapes;
            adjusted.patchSavesSinceSnapshot = save->patchSavesSinceSnapshot;
            adjusted.snapshotRequested = save->snapshotRequested;
            if (adjusted.dirtySet.isEmpty()) {
                forgetFailedFlush(flush.projectID);
                markCloudProjectSaved(flush.projectID);
                releaseFlushLock(flush, flush.lockToken);
                finish();
                return;
            }
        } else if (save) {
            adjusted.dirtySet = mergedDirtySet(adjusted.dirtySet, save->taken);
        }
        flushPendingCloudSave(adjusted, finish);
    };
    // The flush waits for the project's flush before it and for the project's save out now.
    auto afterSave = [save, run] {
        if (save && !save->task.finished)
            save->task.then.append(run);
        else
            run();
    };
    if (previous && !previous->finished)
        previous->then.append(afterSave);
    else
        afterSave();
}

void CloudProjectSaving::retryFailedCloudFlush(const QUuid& projectID)
{
    const auto failed = m_pendingFailedFlushes.constFind(projectID);
    if (failed == m_pendingFailedFlushes.constEnd())
        return;
    setSaveStatus(projectID, CloudProjectSaveStatus::saving());
    startBackgroundCloudFlush(*failed);
}

void CloudProjectSaving::afterBackgroundCloudFlush(const QUuid& projectID, std::function<void()> then)
{
    const std::shared_ptr<FlushTask> task = m_flushTasks.value(projectID);
    if (task && !task->finished) {
        task->reopening = true;
        task->then.append(std::move(then));
    } else
        then();
}

void CloudProjectSaving::afterCloudFlushesOnDisk(std::function<void()> then)
{
    const bool writing = std::any_of(m_flushFileWrites.cbegin(), m_flushFileWrites.cend(),
        [](const QFuture<void>& write) { return !write.isFinished(); });
    if (!writing) {
        if (then)
            then();
        return;
    }
    // The disk queue keeps its order: a mark enqueued now ends after every write before it.
    auto* watcher = new QFutureWatcher<void>(m_store.storeObject());
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        if (then)
            then();
    });
    watcher->setFuture(CloudDiskQueue::shared().enqueue([] {}));
}

void CloudProjectSaving::waitForBackgroundCloudFlushes(std::function<void()> done)
{
    auto remaining = std::make_shared<int>(0);
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    for (const auto& task : std::as_const(m_flushTasks)) {
        if (task->finished)
            continue;
        ++*remaining;
        task->then.append([remaining, finish] {
            if (--*remaining == 0 && *finish)
                (*finish)();
        });
    }
    if (*remaining == 0 && *finish)
        (*finish)();
}

void CloudProjectSaving::setSaveStatus(const QUuid& projectID, const CloudProjectSaveStatus& status)
{
    auto statuses = m_store.cloudSession().cloudProjectSaveStatuses();
    statuses.insert(projectID, status);
    m_store.cloudSession().setCloudProjectSaveStatuses(statuses);
}

void CloudProjectSaving::markCloudProjectSaved(const QUuid& projectID)
{
    setSaveStatus(projectID, CloudProjectSaveStatus::saved());
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(savedStatusMilliseconds, m_store.storeObject(), [this, alive, projectID] {
        if (alive.expired())
            return;
        const auto statuses = m_store.cloudSession().cloudProjectSaveStatuses();
        const auto status = statuses.constFind(projectID);
        if (status != statuses.constEnd() && status->kind() == CloudProjectSaveStatus::Kind::saved)
            clearSaveStatus(projectID);
    });
}

void CloudProjectSaving::clearSaveStatus(const QUuid& projectID)
{
    auto statuses = m_store.cloudSession().cloudProjectSaveStatuses();
    statuses.remove(projectID);
    m_store.cloudSession().setCloudProjectSaveStatuses(statuses);
}

void CloudProjectSaving::forgetDeletedCloudProject(const QUuid& projectID)
{
    forgetFailedFlush(projectID);
    clearSaveStatus(projectID);
}

void CloudProjectSaving::flushPendingCloudSave(const PendingCloudFlush& flush, std::function<void()> done)
{
    if (!m_store.hasAuthenticatedSession()) {
        keepFailedFlush(flush);
        setSaveStatus(flush.projectID, CloudProjectSaveStatus::offlinePaused());
        done();
        return;
    }
    if (flush.renameTask && !flush.renameTask->isFinished()) {
        // The save goes after the rename, so that its answer cannot put the old name back.
        auto* watcher = new QFutureWatcher<void>(m_store.storeObject());
        std::weak_ptr<bool> alive = m_alive;
        QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [this, alive, watcher, flush, done] {
            watcher->deleteLater();
            if (alive.expired())
                return;
            PendingCloudFlush renamed = flush;
            renamed.renameTask.reset();
            sendFlush(renamed, FlushLock::asHeld, done);
        });
        watcher->setFuture(*flush.renameTask);
        return;
    }
    sendFlush(flush, FlushLock::asHeld, std::move(done));
}

void CloudProjectSaving::sendFlush(const PendingCloudFlush& flush, FlushLock lock, std::function<void()> done)
{
    const std::optional<ZavovozCloudChangeOps> ops = cloudPatchForSave(flush.workbook, flush.dirtySet,
        flush.lastSavedShapes, flush.patchSavesSinceSnapshot, flush.snapshotRequested, false);
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    runCloudCall<cloud::ZavovozCloudSaveResponse>(
        m_store.storeObject(),
        [client, flush, ops, written = m_flushFileWrites.value(flush.projectID)]() mutable {
            written.waitForFinished();
            return sendCloudSave(*client, flush.projectID, flush.expectedVersion, flush.lockToken, flush.workbook, ops);
        },
        [this, alive, flush, wasPatch = ops.has_value(), done](const cloud::ZavovozCloudSaveResponse& response) {
            if (alive.expired())
                return;
            if (!wasPatch)
                rememberCloudProject(m_services.cache, flush.projectID, response.project.latestVersion, flush.workbook,
                    m_store.cloudSignIn());
            finishTakenFlush(flush, response.project);
            done();
        },
        [this, alive, flush, lock, wasPatch = ops.has_value(), done](const std::exception_ptr& failure) {
            if (alive.expired())
                return;
            const auto error = cloudClientError(failure);
            const bool server = error && error->kind() == cloud::ZavovozCloudClientError::Kind::server;
            if (lock == FlushLock::asHeld && server && error->statusCode() == 423) {
                retakeFlushLock(flush, failure, done);
                return;
            }
            if (wasPatch && error && isRefusedPatch(*error)) {
                PendingCloudFlush whole = flush;
                whole.snapshotRequested = true;
                sendFlush(whole, lock, done);
                return;
            }
            if (lock == FlushLock::asHeld && server && error->code().startsWith(QLatin1String("edit_lock_"))) {
                retakeFlushLock(flush, failure, done);
                return;
            }
            if (error && isVersionConflict(*error)) {
                checkWhetherFlushLanded(flush, failure, done);
                return;
            }
            recordBackgroundCloudSaveFailure(failure, flush);
            done();
        });
}

void CloudProjectSaving::checkWhetherFlushLanded(
    const PendingCloudFlush& flush, const std::exception_ptr& conflict, std::function<void()> done)
{
    // A save whose answer was lost (the run ended, or the answer never came) is met again as a
    // newer version: when that version holds exactly these edits, they are in the cloud.
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    enum class Landed { no, flush, unansweredSave };
    using Outcome = std::pair<Landed, cloud::ZavovozCloudProjectSummary>;
    runCloudCall<Outcome>(
        m_store.storeObject(),
        [client, flush]() -> Outcome {
            const StoredCloudProject stored = fetchStoredCloudProject(*client, flush.projectID);
            if (holdsSameContent(stored.workbook, flush.workbook))
                return { Landed::flush, stored.summary };
            for (const Workbook& unanswered : flush.unansweredWorkbooks) {
                if (holdsSameContent(stored.workbook, unanswered))
                    return { Landed::unansweredSave, stored.summary };
            }
            return { Landed::no, stored.summary };
        },
        [this, alive, flush, conflict, done](const Outcome& outcome) {
            if (alive.expired())
                return;
            if (outcome.first == Landed::unansweredSave) {
                // A save before the flush landed: the flush goes whole from the version it made.
                PendingCloudFlush after = flush;
                after.expectedVersion = outcome.second.latestVersion;
                after.snapshotRequested = true;
                after.unansweredWorkbooks.clear();
                sendFlush(after, FlushLock::asHeld, done);
                return;
            }
            if (outcome.first == Landed::flush)
                finishTakenFlush(flush, outcome.second);
            else
                recordBackgroundCloudSaveFailure(conflict, flush);
            done();
        },
        [this, alive, flush, conflict, done](const std::exception_ptr&) {
            if (alive.expired())
                return;
            recordBackgroundCloudSaveFailure(conflict, flush);
            done();
        });
}

void CloudProjectSaving::finishTakenFlush(
    const PendingCloudFlush& flush, const cloud::ZavovozCloudProjectSummary& project)
{
    recordCloudProjectSummary(m_store.cloudIdentity(), project);
    // The lock goes back only after the service took the flush, with the token it went with.
    releaseFlushLock(flush, flush.lockToken);
    forgetFailedFlush(flush.projectID);
    markCloudProjectSaved(flush.projectID);
}

void CloudProjectSaving::retakeFlushLock(
    const PendingCloudFlush& flush, const std::exception_ptr& firstFailure, std::function<void()> done)
{
    std::weak_ptr<bool> alive = m_alive;
    m_lock.acquireCloudEditLockToken(
        flush.projectID, [this, alive, flush, firstFailure, done](std::optional<QString> token) {
            if (alive.expired())
                return;
            // Without a new token the flush is not sent again with the refused one.
            if (!token) {
                recordBackgroundCloudSaveFailure(firstFailure, flush);
                done();
                return;
            }
            PendingCloudFlush again = flush;
            again.lockToken = token;
            sendFlush(again, FlushLock::retaken, done);
        });
}

void CloudProjectSaving::recordBackgroundCloudSaveFailure(
    const std::exception_ptr& failure, const PendingCloudFlush& flush)
{
    const auto error = cloudClientError(failure);
    PendingCloudFlush kept = flush;
    const QString name = flush.projectName;
    const QString notSaved
        = quotedStart + name + QStringLiteral("” couldn’t be saved. Check your connection, then retry.");
    std::optional<CloudProjectSaveStatus> status;
    // A save the cloud will never take ends once its edits are a local project; sending it
    // again (at every start) would only meet the same refusal.
    bool endsWithCopy = false;
    switch (saveFailureOf(error)) {
    case SaveFailure::versionConflict:
        endsWithCopy = true;
        status = CloudProjectSaveStatus::needsReopen(
            quotedStart + name + QStringLiteral("” changed on another device. Reopen to merge your edits."));
        break;
    case SaveFailure::lockRefused:
        endsWithCopy = true;
        status = CloudProjectSaveStatus::needsReopen(
            QStringLiteral("Someone else is editing “") + name + QStringLiteral("”. Reopen to merge your edits."));
        break;
    case SaveFailure::projectGone:
        // Nothing is left to reopen: the row goes with the project.
        endsWithCopy = true;
        break;
    case SaveFailure::signInLost:
        status = CloudProjectSaveStatus::offlinePaused();
        break;
    case SaveFailure::tooLarge:
        status = CloudProjectSaveStatus::failed(!error->message().isEmpty()
                ? error->message()
                : quotedStart + name + QStringLiteral("” is too large to save to Cloud."));
        break;
    case SaveFailure::other:
        status = CloudProjectSaveStatus::failed(notSaved);
        break;
    }
    if (endsWithCopy)
        keepRecoveryCopyOfFlush(kept);
    if (endsWithCopy && kept.recoveryCopyKept) {
        forgetFailedFlush(flush.projectID);
    } else {
        // Without its copy the flush is the only place its edits are left: it stays for a retry.
        keepFailedFlush(kept);
        if (!status)
            status = CloudProjectSaveStatus::failed(notSaved);
    }
    if (status)
        setSaveStatus(flush.projectID, *status);
    else
        clearSaveStatus(flush.projectID);
    // The client reports its own failures; only an error of another kind is counted here.
    if (!error && m_services.reportFailure)
        m_services.reportFailure(QStringLiteral("cloud_project_background_save"), failure);
}

void CloudProjectSaving::keepRecoveryCopyOfFlush(PendingCloudFlush& flush)
{
    // The flush's workbook is the only place its edits are left once the cloud refuses it:
    // they become a local project before the user is told to reopen and merge them.
    if (flush.recoveryCopyKept)
        return;
    if (!m_store.cloudBridge().createLocalRecoveryCopy(flush.workbook, cloudRecoveryCopyName(flush.projectName)))
        return;
    flush.recoveryCopyKept = true;
    m_store.loadLibraryList();
}

void CloudProjectSaving::releaseFlushLock(const PendingCloudFlush& flush, const std::optional<QString>& token)
{
    // A release racing the reopened project's own lock request could end that lock.
    const std::shared_ptr<FlushTask> task = m_flushTasks.value(flush.projectID);
    if (!token || isSavedProjectOpen(flush.projectID) || (task && task->reopening))
        return;
    m_lock.startCloudEditLockRelease(flush.projectID, *token);
}

// --- kept flushes on disk ---

void CloudProjectSaving::keepFailedFlush(const PendingCloudFlush& flush)
{
    m_pendingFailedFlushes.insert(flush.projectID, flush);
    m_keptFiles.write(flush);
}

void CloudProjectSaving::forgetFailedFlush(const QUuid& projectID)
{
    m_pendingFailedFlushes.remove(projectID);
    m_flushFileWrites.remove(projectID);
    m_keptFiles.remove(projectID);
}

void CloudProjectSaving::restoreKeptCloudFlushes()
{
    const QList<PendingCloudFlush> left = m_keptFiles.claimLeftByEarlierRuns(
        [this](const QUuid& projectID) { return m_pendingFailedFlushes.contains(projectID); });
    for (const PendingCloudFlush& flush : left) {
        m_pendingFailedFlushes.insert(flush.projectID, flush);
        if (m_store.hasAuthenticatedSession())
            retryFailedCloudFlush(flush.projectID);
        else
            setSaveStatus(flush.projectID, CloudProjectSaveStatus::offlinePaused());
    }
}

} // namespace zavovoz
