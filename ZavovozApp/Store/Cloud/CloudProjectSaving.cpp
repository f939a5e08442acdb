#include "Store/Cloud/CloudProjectSaving.h"

#include "Store/Cloud/CloudSaveLanding.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/CloudChangeBuilder.h"
#include "Store/Cloud/CloudDiskQueue.h"
#include "Store/Cloud/CloudEditLock.h"
#include "Store/Cloud/CloudProjectOpening.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudProjectSaveStatus.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudSignIn.h"

#include <QFutureWatcher>
#include <QTimer>
#include <algorithm>

namespace zavovoz {

namespace {

// Folds the set a failed save took back under the one marked since; where both speak of
// a cell, the newer mark wins.
ProjectDirtySet mergedDirtySet(const ProjectDirtySet& newer, const ProjectDirtySet& older)
{
    ProjectDirtySet merged = newer;
    if (older.tableID && newer.tableID && *older.tableID != *newer.tableID) {
        merged.requiresFullSave = true;
        merged.containsCrossTableChanges = true;
    }
    if (!merged.tableID)
        merged.tableID = older.tableID;
    for (const CellAddress& cell : older.changedCells) {
        if (!newer.deletedCells.contains(cell))
            merged.changedCells.insert(cell);
    }
    for (const CellAddress& cell : older.deletedCells) {
        if (!newer.changedCells.contains(cell))
            merged.deletedCells.insert(cell);
    }
    merged.changedViews.unite(older.changedViews);
    merged.changedFields.unite(older.changedFields);
    merged.changedRecords.unite(older.changedRecords);
    merged.requiresFullSave = merged.requiresFullSave || older.requiresFullSave;
    merged.containsCrossTableChanges = merged.containsCrossTableChanges || older.containsCrossTableChanges;
    return merged;
}

bool isVersionConflict(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server
        && (error.statusCode() == 409 || error.code() == QLatin1String("version_conflict"));
}

bool isLockRefusal(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server
        && (error.statusCode() == 423 || error.code().startsWith(QLatin1String("edit_lock_")));
}

// The service could not take the patch as sent; the whole workbook can repair it at once.
bool isRefusedPatch(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server && error.statusCode() == 400
        && (error.code() == QLatin1String("invalid_request") || error.code() == QLatin1String("invalid_changes"));
}

// The service no longer knows the project: deleted, here or elsewhere.
bool isProjectGone(const cloud::ZavovozCloudClientError& error)
{
    return error.kind() == cloud::ZavovozCloudClientError::Kind::server
        && (error.statusCode() == 404 || error.code() == QLatin1String("project_not_found"));
}

// What a failed save of a cloud project comes to, tested in this order.
enum class SaveFailure { versionConflict, lockRefused, projectGone, signInLost, tooLarge, other };

SaveFailure saveFailureOf(const std::optional<cloud::ZavovozCloudClientError>& error)
{
    using Kind = cloud::ZavovozCloudClientError::Kind;
    if (!error)
        return SaveFailure::other;
    if (isVersionConflict(*error))
        return SaveFailure::versionConflict;
    if (isLockRefusal(*error))
        return SaveFailure::lockRefused;
    if (isProjectGone(*error))
        return SaveFailure::projectGone;
    switch (error->kind()) {
    case Kind::server:
        if (error->statusCode() == 401 || error->code() == QLatin1String("auth_required")
            || error->code() == QLatin1String("unauthorized"))
            return SaveFailure::signInLost;
        if (error->statusCode() == 413 || error->code() == QLatin1String("snapshot_too_large"))
            return SaveFailure::tooLarge;
        return SaveFailure::other;
    case Kind::snapshotTooLarge:
    case Kind::requestTooLarge:
        return SaveFailure::tooLarge;
    case Kind::notConnected:
        return SaveFailure::signInLost;
    case Kind::transport:
    case Kind::missingSnapshot:
    case Kind::invalidResponse:
        break;
    }
    return SaveFailure::other;
}

const QString quotedStart = QStringLiteral("“");

} // namespace

cloud::ZavovozCloudSaveResponse sendCloudSave(const cloud::ZavovozCloudClient& client, const QUuid& projectID,
    qint64 expectedVersion, const std::optional<QString>& lockToken, const Workbook& workbook,
    const std::optional<ZavovozCloudChangeOps>& ops)
{
    const cloud::ZavovozCloudSnapshotRequest snapshot = cloud::ZavovozCloudSnapshotRequest::fromWorkbook(workbook);
    if (ops) {
        cloud::ZavovozCloudSaveChangesRequest request;
        request.expectedVersion = expectedVersion;
        request.lockToken = lockToken;
        request.changeFormatVersion = 1;
        request.projectSchemaVersion = snapshot.projectSchemaVersion;
        request.createdByAppVersion = snapshot.createdByAppVersion;
        request.changes = changeOpsToJsonObjects(*ops);
        return client.saveChanges(projectID, request);
    }
    snapshot.validateSize();
    return client.saveSnapshot(projectID, { expectedVersion, lockToken, snapshot });
}

CloudProjectSaving::CloudProjectSaving(StoreContext& store, CloudEditLock& lock, Services services)
    : m_store(store)
    , m_lock(lock)
    , m_services(std::move(services))
    , m_keptFiles(m_services.keptFlushFolder)
{
    if (m_services.keptFlushFolder.isEmpty())
        return;
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, m_store.storeObject(), [this, alive] {
        if (!alive.expired())
            restoreKeptCloudFlushes();
    });
}

CloudProjectSaving::~CloudProjectSaving() { *m_alive = false; }

void CloudProjectSaving::setSavedState(
    ZavovozCloudTableShapes shapes, int patchSavesSinceSnapshot, bool snapshotRequested)
{
    m_lastSavedShapes = std::move(shapes);
    m_patchSavesSinceSnapshot = patchSavesSinceSnapshot;
    m_snapshotRequested = snapshotRequested;
}

// --- the save loop ---

void CloudProjectSaving::saveActiveZavovozCloudProject(
    SaveCompletion completion, CloudSaveForm form, std::function<void()> done)
{
    const bool waitForCompletion = completion == SaveCompletion::awaited;
    const bool forceSnapshot = form == CloudSaveForm::fullSnapshot;
    CloudSessionModel& session = m_store.cloudSession();
    if (session.isCloudSaveInFlight) {
        session.cloudSavePendingRerun = true;
        session.cloudSavePendingForceSnapshot = session.cloudSavePendingForceSnapshot || forceSnapshot;
        session.cloudSavePendingWaitForCompletion = session.cloudSavePendingWaitForCompletion || waitForCompletion;
        if (!waitForCompletion) {
            if (done)
                done();
            return;
        }
        m_waiters.append(std::move(done));
        return;
    }
    session.isCloudSaveInFlight = true;
    session.cloudSavePendingRerun = false;
    session.cloudSavePendingForceSnapshot = false;
    session.cloudSavePendingWaitForCompletion = false;
    m_waiters.append(std::move(done));
    runPass(completion, form);
}

void CloudProjectSaving::runPass(SaveCompletion completion, CloudSaveForm form)
{
    std::weak_ptr<bool> alive = m_alive;
    performCloudSavePass(completion, form, [this, alive] {
        if (!alive.expired())
            afterPass();
    });
}

void CloudProjectSaving::afterPass()
{
    CloudSessionModel& session = m_store.cloudSession();
    if (session.cloudSavePendingRerun && !session.zavovozCloudConflictState()) {
        const SaveCompletion completion
            = session.cloudSavePendingWaitForCompletion ? SaveCompletion::awaited : SaveCompletion::inBackground;
        const CloudSaveForm form
            = session.cloudSavePendingForceSnapshot ? CloudSaveForm::fullSnapshot : CloudSaveForm::asNeeded;
        session.cloudSavePendingRerun = false;
        session.cloudSavePendingForceSnapshot = false;
        session.cloudSavePendingWaitForCompletion = false;
        runPass(completion, form);
        return;
    }
    session.isCloudSaveInFlight = false;
    const QList<std::function<void()>> waiters = std::exchange(m_waiters, {});
    for (const auto& waiter : waiters) {
        if (waiter)
            waiter();
    }
}

void CloudProjectSaving::runCloudAutosave()
{
    const CloudSessionModel& session = m_store.cloudSession();
    if (session.activeZavovozCloudProject() && !session.zavovozCloudConflictState())
        saveActiveZavovozCloudProject(SaveCompletion::inBackground, CloudSaveForm::asNeeded, {});
}

// --- one pass ---

void CloudProjectSaving::performCloudSavePass(SaveCompletion completion, CloudSaveForm form, std::function<void()> done)
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto project = session.activeZavovozCloudProject();
    if (!project) {
        done();
        return;
    }
    if (session.zavovozCloudConflictState()) {
        m_store.cancelAutosave();
        m_store.setStatusText(conflictBeforeSaveStatus);
        done();
        return;
    }
    if (!project->canEdit) {
        m_store.setStatusText(QStringLiteral("This cloud project is read only"));
        done();
        return;
    }
    if (!m_store.hasAuthenticatedSession()) {
        cloudAuthenticationLostSaveMessage();
        done();
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_lock.ensureCloudEditLockForSave(
        project->id, [this, alive, completion, form, done = std::move(done)](bool locked) {
            if (alive.expired())
                return;
            if (!locked) {
                done();
                return;
            }
            sendSave(completion, form, done);
        });
}

void CloudProjectSaving::sendSave(SaveCompletion completion, CloudSaveForm form, std::function<void()> done)
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto project = session.activeZavovozCloudProject();
    if (!project || (!m_store.isDirty() && m_store.projectDirtySet().isEmpty())) {
        done();
        return;
    }
    // The pass takes the marks it sends; what is marked meanwhile waits for the next pass,
    // and a failure folds the taken marks back. The revision tells whether anything was.
    const ProjectDirtySet taken = m_store.projectDirtySet();
    const Workbook workbook = m_store.workbook();
    const qint64 revision = m_store.workbookRevision();
    m_store.setProjectDirtySet({});
    const std::optional<ZavovozCloudChangeOps> ops = cloudPatchForSave(workbook, taken, m_lastSavedShapes,
        m_patchSavesSinceSnapshot, m_snapshotRequested, form == CloudSaveForm::fullSnapshot);
    session.setIsZavovozCloudSyncing(true);

    const QUuid projectID = project->id;
    const qint64 expectedVersion = project->latestVersion;
    const std::optional<QString> lockToken = project->editLock ? project->editLock->lockToken : std::nullopt;
    auto inFlight = std::make_shared<SaveInFlight>();
    inFlight->projectID = projectID;
    inFlight->taken = taken;
    inFlight->patchSavesSinceSnapshot = ops ? m_patchSavesSinceSnapshot + 1 : 0;
    m_saveInFlight = inFlight;
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    const SentSave sent { projectID, workbook, revision, ops.has_value(), completion, expectedVersion };
    runCloudCall<cloud::ZavovozCloudSaveResponse>(
        m_store.storeObject(),
        [client, projectID, expectedVersion, lockToken, workbook, ops] {
            return sendCloudSave(*client, projectID, expectedVersion, lockToken, workbook, ops);
        },
        [this, alive, sent, inFlight, done](const cloud::ZavovozCloudSaveResponse& response) {
            if (alive.expired())
                return;
            inFlight->succeeded = true;
            inFlight->savedVersion = response.project.latestVersion;
            inFlight->savedShapes = tableShapes(sent.workbook);
            inFlight->snapshotRequested = sent.wasPatch && response.snapshotRequested.value_or(false);
            if (m_unansweredSave && m_unansweredSave->projectID == sent.projectID)
                m_unansweredSave.reset();
            applyCloudSaveResponse(response, sent);
            endSaveInFlight(inFlight);
            done();
        },
        [this, alive, sent, taken, inFlight, done](const std::exception_ptr& failure) {
            if (!alive.expired())
                takeFailedSave(failure, sent, taken, inFlight, done);
        });
}

void CloudProjectSaving::takeFailedSave(const std::exception_ptr& failure, const SentSave& sent,
    const ProjectDirtySet& taken, const std::shared_ptr<SaveInFlight>& inFlight, const std::function<void()>& done)
{
    const auto error = cloudClientError(failure);
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    if (error && isVersionConflict(*error) && open && open->id == sent.projectID) {
        checkWhetherSaveLanded(failure, sent, taken, inFlight, done);
        return;
    }
    giveBackFailedSave(failure, sent, taken, inFlight, done);
}

void CloudProjectSaving::checkWhetherSaveLanded(const std::exception_ptr& conflict, const SentSave& sent,
    const ProjectDirtySet& taken, const std::shared_ptr<SaveInFlight>& inFlight, const std::function<void()>& done)
{
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    runCloudCall<StoredCloudProject>(
        m_store.storeObject(), [client, id = sent.projectID] { return fetchStoredCloudProject(*client, id); },
        [this, alive, conflict, sent, taken, inFlight, done](const StoredCloudProject& stored) {
            if (alive.expired())
                return;
            const auto& open = m_store.cloudSession().activeZavovozCloudProject();
            const bool stillOpen = open && open->id == sent.projectID;
            const std::optional<UnansweredSave> unanswered = std::exchange(m_unansweredSave, std::nullopt);
            if (stillOpen && holdsSameContent(stored.workbook, sent.workbook)) {
                // An earlier save whose answer was lost took these very edits.
                inFlight->succeeded = true;
                inFlight->savedVersion = stored.summary.latestVersion;
                inFlight->savedShapes = tableShapes(sent.workbook);
                inFlight->patchSavesSinceSnapshot = int(stored.patchSaves);
                cloud::ZavovozCloudSaveResponse response;
                response.project = stored.summary;
                applyCloudSaveResponse(response, sent);
                m_patchSavesSinceSnapshot = int(stored.patchSaves);
                m_snapshotRequested = false;
                endSaveInFlight(inFlight);
                done();
                return;
            }
            if (stillOpen && unanswered && unanswered->projectID == sent.projectID
                && unanswered->expectedVersion == sent.expectedVersion
                && holdsSameContent(stored.workbook, unanswered->workbook)) {
                // The unanswered save landed: what was edited since goes on from its version.
                m_lastSavedShapes = tableShapes(unanswered->workbook);
                m_patchSavesSinceSnapshot = int(stored.patchSaves);
                m_snapshotRequested = false;
                StoreCloudAccess(m_store, m_store.cloudSignIn())
                    .setActiveCloudProject(activeCloudProject(stored.summary));
                m_store.cloudSession().setIsZavovozCloudSyncing(false);
                endSaveInFlight(inFlight);
                m_store.setProjectDirtySet(mergedDirtySet(m_store.projectDirtySet(), taken));
                performCloudSavePass(
                    sent.completion, sent.wasPatch ? CloudSaveForm::asNeeded : CloudSaveForm::fullSnapshot, done);
                return;
            }
            giveBackFailedSave(conflict, sent, taken, inFlight, done);
        },
        [this, alive, conflict, sent, taken, inFlight, done](const std::exception_ptr&) {
            if (!alive.expired())
                giveBackFailedSave(conflict, sent, taken, inFlight, done);
        });
}

void CloudProjectSaving::giveBackFailedSave(const std::exception_ptr& failure, const SentSave& sent,
    const ProjectDirtySet& taken, const std::shared_ptr<SaveInFlight>& inFlight, const std::function<void()>& done)
{
    m_store.cloudSession().setIsZavovozCloudSyncing(false);
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    endSaveInFlight(inFlight);
    if (!open || open->id != sent.projectID) {
        // The window moved on: a flush captured meanwhile took the marks back.
        done();
        return;
    }
    m_store.setProjectDirtySet(mergedDirtySet(m_store.projectDirtySet(), taken));
    const auto error = cloudClientError(failure);
    if (sent.wasPatch && error && isRefusedPatch(*error)) {
        performCloudSavePass(sent.completion, CloudSaveForm::fullSnapshot, done);
        return;
    }
    // Without a usable answer the service may hold the save all the same: a conflict met next
    // is checked against it.
    if (saveFailureOf(error) == SaveFailure::other)
        m_unansweredSave = UnansweredSave { sent.projectID, sent.expectedVersion, sent.workbook };
    handleCloudSaveFailure(failure, sent.projectID);
    done();
}

void CloudProjectSaving::applyCloudSaveResponse(const cloud::ZavovozCloudSaveResponse& response, const SentSave& sent)
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setIsZavovozCloudSyncing(false);
    const auto& open = session.activeZavovozCloudProject();
    if (!open || open->id != sent.projectID) {
        recordCloudProjectSummary(m_store.cloudIdentity(), response.project);
        if (!sent.wasPatch)
            rememberCloudProject(
                m_services.cache, sent.projectID, response.project.latestVersion, sent.workbook, m_store.cloudSignIn());
        return;
    }
    if (sent.wasPatch) {
        ++m_patchSavesSinceSnapshot;
        m_snapshotRequested = response.snapshotRequested.value_or(false);
    } else {
        m_patchSavesSinceSnapshot = 0;
        m_snapshotRequested = false;
        // Only a snapshot rewrites the cache entry; a patch leaves the older one, which the
        // batches after it continue.
        rememberCloudProject(
            m_services.cache, sent.projectID, response.project.latestVersion, sent.workbook, m_store.cloudSignIn());
    }
    m_lastSavedShapes = tableShapes(sent.workbook);
    StoreCloudAccess(m_store, m_store.cloudSignIn()).setActiveCloudProject(activeCloudProject(response.project));
    m_lock.syncCloudEditState();
    if (sent.revision == m_store.workbookRevision() || sent.completion == SaveCompletion::awaited) {
        m_store.setIsDirty(false);
        m_store.setStatusText(QStringLiteral("Saved ") + m_store.documentTitle());
        // Edits made while an awaited save was out still wait in the marks: they go next.
        if (!m_store.projectDirtySet().isEmpty())
            m_store.scheduleAutosave();
    } else if (m_store.isDirty()) {
        m_store.scheduleAutosave();
    }
    recordCloudProjectSummary(m_store.cloudIdentity(), response.project);
}

void CloudProjectSaving::handleCloudSaveFailure(const std::exception_ptr& failure, const QUuid& projectID)
{
    const auto error = cloudClientError(failure);
    switch (saveFailureOf(error)) {
    case SaveFailure::versionConflict:
    case SaveFailure::lockRefused:
        m_lock.enterCloudConflictState(projectID);
        return;
    case SaveFailure::signInLost:
        cloudAuthenticationLostSaveMessage();
        return;
    case SaveFailure::tooLarge:
        m_store.setStatusText(error->message());
        m_store.setAlertMessage(error->message());
        return;
    case SaveFailure::projectGone:
    case SaveFailure::other:
        break;
    }
    m_store.setStatusText(cloudFailureText(failure, QStringLiteral("Cloud project could not be saved")));
    m_store.setAlertMessage(saveFailedAlert);
    // The client reports its own failures; only an error of another kind is counted here.
    if (!error && m_services.reportFailure)
        m_services.reportFailure(QStringLiteral("cloud_project_save"), failure);
}

void CloudProjectSaving::endSaveInFlight(const std::shared_ptr<SaveInFlight>& inFlight)
{
    if (m_saveInFlight == inFlight)
        m_saveInFlight.reset();
    inFlight->task.finished = true;
    const QList<std::function<void()>> then = std::exchange(inFlight->task.then, {});
    for (const auto& next : then)
        next();
}

void CloudProjectSaving::cloudAuthenticationLostSaveMessage()
{
    m_store.cancelAutosave();
    CloudSessionModel& session = m_store.cloudSession();
    session.setIsZavovozCloudSyncing(false);
    session.setIsZavovozCloudRefreshing(false);
    m_store.setStatusText(QStringLiteral("Sign in again to keep saving this Cloud project"));
    if (!session.cloudAuthPresentation())
        m_store.cloudBridge().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
}

// --- background flushes ---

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
    if (m_unansweredSave && m_unansweredSave->projectID == project->id
        && m_unansweredSave->expectedVersion == project->latestVersion)
        flush.unansweredWorkbook = m_unansweredSave->workbook;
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
                setSaveStatus(flush.projectID, CloudProjectSaveStatus::saved());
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
            if (flush.unansweredWorkbook && holdsSameContent(stored.workbook, *flush.unansweredWorkbook))
                return { Landed::unansweredSave, stored.summary };
            return { Landed::no, stored.summary };
        },
        [this, alive, flush, conflict, done](const Outcome& outcome) {
            if (alive.expired())
                return;
            if (outcome.first == Landed::unansweredSave) {
                // The save before the flush landed: the flush goes whole from the version it made.
                PendingCloudFlush after = flush;
                after.expectedVersion = outcome.second.latestVersion;
                after.snapshotRequested = true;
                after.unansweredWorkbook.reset();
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
    setSaveStatus(flush.projectID, CloudProjectSaveStatus::saved());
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
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    // A release racing the reopened project's own lock request could end that lock.
    const std::shared_ptr<FlushTask> task = m_flushTasks.value(flush.projectID);
    if (!token || (open && open->id == flush.projectID) || (task && task->reopening))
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
