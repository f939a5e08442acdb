#include "Store/Cloud/CloudProjectSaving.h"

#include "Store/Cloud/CloudSaveFailures.h"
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

using namespace CloudSaveFailures;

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
    // A project installed is read from the service: nothing sent before is waited on, and it
    // is saved again, the one the window left included.
    m_unansweredSaves.clear();
    m_leftProjectID.reset();
}

void CloudProjectSaving::leaveActiveProject()
{
    if (const auto& open = m_store.cloudSession().activeZavovozCloudProject())
        m_leftProjectID = open->id;
}

bool CloudProjectSaving::isSavedProjectOpen(const QUuid& projectID) const
{
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    return open && open->id == projectID && m_leftProjectID != projectID;
}

QList<Workbook> CloudProjectSaving::unansweredWorkbooks(const QUuid& projectID, qint64 expectedVersion) const
{
    QList<Workbook> workbooks;
    for (const UnansweredSave& save : m_unansweredSaves) {
        if (save.projectID == projectID && save.expectedVersion == expectedVersion)
            workbooks.append(save.workbook);
    }
    return workbooks;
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
    if (!project || !isSavedProjectOpen(project->id)) {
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
    m_lock.ensureCloudEditLockForSave(project->id,
        [this, alive, completion, form, projectID = project->id, done = std::move(done)](CloudEditLock::SaveLock lock) {
            if (alive.expired())
                return;
            if (lock != CloudEditLock::SaveLock::held) {
                // Edits that may not be saved under the lock are another editor's project now.
                // A lock request that got no answer says nothing of the sort: its own handling
                // keeps the edits for the next save.
                if (lock == CloudEditLock::SaveLock::refused
                    && (m_store.isDirty() || !m_store.projectDirtySet().isEmpty()))
                    m_lock.enterCloudConflictState(projectID);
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
    if (!project || !isSavedProjectOpen(project->id) || (!m_store.isDirty() && m_store.projectDirtySet().isEmpty())) {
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
            // The service was at the version this save went from: it holds none of the
            // unanswered saves before it.
            m_unansweredSaves.removeIf([&](const UnansweredSave& save) { return save.projectID == sent.projectID; });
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
    if (error && isVersionConflict(*error) && isSavedProjectOpen(sent.projectID)) {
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
    // Which of what was sent the service holds: this save (-1), one of the unanswered saves
    // from the same version (its place among them), or none.
    struct Landing {
        StoredCloudProject stored;
        bool holdsSent = false;
        std::optional<qsizetype> unanswered;
    };
    const QList<Workbook> unanswered = unansweredWorkbooks(sent.projectID, sent.expectedVersion);
    runCloudCall<Landing>(
        m_store.storeObject(),
        [client, id = sent.projectID, mine = sent.workbook, unanswered] {
            Landing landing { fetchStoredCloudProject(*client, id), false, std::nullopt };
            landing.holdsSent = holdsSameContent(landing.stored.workbook, mine);
            for (qsizetype i = 0; !landing.holdsSent && i < unanswered.size(); ++i) {
                if (holdsSameContent(landing.stored.workbook, unanswered.at(i))) {
                    landing.unanswered = i;
                    break;
                }
            }
            return landing;
        },
        [this, alive, conflict, sent, taken, inFlight, done, unanswered](const Landing& landing) {
            if (alive.expired())
                return;
            const bool stillOpen = isSavedProjectOpen(sent.projectID);
            const StoredCloudProject& stored = landing.stored;
            // The service is seen now: whatever it holds, no save sent before is waited on.
            m_unansweredSaves.removeIf([&](const UnansweredSave& save) { return save.projectID == sent.projectID; });
            if (stillOpen && landing.holdsSent) {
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
            if (stillOpen && landing.unanswered) {
                // An unanswered save landed: what was edited since goes on from its version.
                m_lastSavedShapes = tableShapes(unanswered.at(*landing.unanswered));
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
    const auto error = cloudClientError(failure);
    // The client reports its own failures; one of another kind is counted here, whichever
    // project the window shows by now.
    if (!error && m_services.reportFailure)
        m_services.reportFailure(QStringLiteral("cloud_project_save"), failure);
    m_store.cloudSession().setIsZavovozCloudSyncing(false);
    endSaveInFlight(inFlight);
    if (!isSavedProjectOpen(sent.projectID)) {
        // The window moved on: a flush captured meanwhile took the marks back.
        done();
        return;
    }
    m_store.setProjectDirtySet(mergedDirtySet(m_store.projectDirtySet(), taken));
    if (sent.wasPatch && error && isRefusedPatch(*error)) {
        performCloudSavePass(sent.completion, CloudSaveForm::fullSnapshot, done);
        return;
    }
    // Without a usable answer the service may hold the save all the same: a conflict met next
    // is checked against it and against every save sent without an answer before it, since
    // any one of them may be the one the service took.
    if (saveFailureOf(error) == SaveFailure::other)
        rememberUnansweredSave(UnansweredSave { sent.projectID, sent.expectedVersion, sent.workbook });
    handleCloudSaveFailure(failure, sent.projectID);
    done();
}

void CloudProjectSaving::applyCloudSaveResponse(const cloud::ZavovozCloudSaveResponse& response, const SentSave& sent)
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setIsZavovozCloudSyncing(false);
    if (!isSavedProjectOpen(sent.projectID)) {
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
        m_store.reportStatus(QStringLiteral("Saved ") + m_store.documentTitle(), StatusReport::saved);
        // Edits made while an awaited save was out still wait in the marks: they go next.
        if (!m_store.projectDirtySet().isEmpty())
            m_store.scheduleAutosave();
    } else if (m_store.isDirty()) {
        m_store.scheduleAutosave();
    }
    recordCloudProjectSummary(m_store.cloudIdentity(), response.project);
}

void CloudProjectSaving::rememberUnansweredSave(const UnansweredSave& save)
{
    // Saves sent again with nothing new are one save to the service.
    for (const UnansweredSave& kept : std::as_const(m_unansweredSaves)) {
        if (kept.projectID == save.projectID && kept.expectedVersion == save.expectedVersion
            && kept.workbook == save.workbook)
            return;
    }
    m_unansweredSaves.append(save);
    // Each holds a copy of the workbook, so a long outage keeps the first (sent as the trouble
    // began) and the newest; a landed save beyond them is met as the conflict state, whose
    // recovery copy keeps every edit.
    while (m_unansweredSaves.size() > maxUnansweredSaves)
        m_unansweredSaves.removeAt(1);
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
    if (!session.cloudAuthPresentation())
        m_store.cloudBridge().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
    // Why saving stopped is the line to read, not that the sheet opened.
    m_store.setStatusText(QStringLiteral("Sign in again to keep saving this Cloud project"));
}

} // namespace zavovoz
