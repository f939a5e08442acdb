#include "Store/Cloud/CloudEditLock.h"

#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"

#include <QThreadPool>
#include <algorithm>

namespace zavovoz {

CloudEditLock::CloudEditLock(StoreContext& store, Services services)
    : m_store(store)
    , m_services(std::move(services))
{
}

CloudEditLock::~CloudEditLock() { stopRenewal(); }

QDateTime CloudEditLock::now() const { return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc(); }

bool CloudEditLock::hasUnsavedWork() const { return m_store.isDirty() || !m_store.projectDirtySet().isEmpty(); }

bool CloudEditLock::isEditLockedByAnotherEditor() const
{
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    return project && project->editLock && !project->editLock->heldByCurrentUser
        && !project->editLock->hasExpired(now().toMSecsSinceEpoch());
}

void CloudEditLock::setEditLock(const std::optional<ZavovozCloudEditLockMetadata>& lock)
{
    auto project = m_store.cloudSession().activeZavovozCloudProject();
    if (!project)
        return;
    project->editLock = lock;
    m_store.cloudSession().setActiveZavovozCloudProject(project);
}

void CloudEditLock::noteCloudProjectInteraction()
{
    if (m_store.cloudSession().activeZavovozCloudProject())
        m_store.cloudSession().lastCloudProjectInteractionAt = now();
}

void CloudEditLock::acquireCloudEditLock()
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project || !project->canEdit || project->hasUsableEditLock() || isEditLockedByAnotherEditor()
        || session.isCloudEditLockAcquiring())
        return;
    session.setIsCloudEditLockAcquiring(true);
    m_store.setStatusText(QStringLiteral("Taking editing lock"));
    requestLock(LockRequest::first);
}

void CloudEditLock::takeOverCloudEditLock()
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project || !project->canEdit || !project->editLock || !project->editLock->hasExpired(now().toMSecsSinceEpoch())
        || session.isCloudEditLockAcquiring())
        return;
    noteCloudProjectInteraction();
    session.setIsCloudEditLockAcquiring(true);
    m_store.setStatusText(QStringLiteral("Taking over editing"));
    requestLock(LockRequest::takeover);
}

void CloudEditLock::requestLock(LockRequest request)
{
    const bool takingOver = request == LockRequest::takeover;
    const QUuid projectID = m_store.cloudSession().activeZavovozCloudProject()->id;
    auto client = m_services.client;
    runCloudCall<cloud::ZavovozCloudEditLockResponse>(
        m_store.storeObject(), [client, projectID] { return client->acquireEditLock(projectID); },
        [this, projectID](const cloud::ZavovozCloudEditLockResponse& response) {
            applyCloudEditLockResponse(response, projectID);
            m_store.cloudSession().setIsCloudEditLockAcquiring(false);
        },
        [this, projectID, takingOver](const std::exception_ptr& failure) {
            const auto& open = m_store.cloudSession().activeZavovozCloudProject();
            if (!open || open->id != projectID)
                return;
            m_store.cloudSession().setIsCloudEditLockAcquiring(false);
            if (isLostCloudSignIn(failure))
                m_store.cloudBridge().cloudAuthenticationLostSaveMessage();
            else if (takingOver)
                m_store.setAlertMessage(cloudFailureText(failure, QStringLiteral("Editing could not be taken over.")));
            else
                m_store.setStatusText(cloudFailureText(failure, QStringLiteral("Editing lock could not be taken")));
        });
}

void CloudEditLock::applyCloudEditLockResponse(
    const cloud::ZavovozCloudEditLockResponse& response, const QUuid& projectID)
{
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    if (!open || open->id != projectID)
        return;
    setEditLock(response.lock);
    syncCloudEditState();
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (project->hasUsableEditLock()) {
        m_store.setStatusText(editingStatus);
    } else if (isEditLockedByAnotherEditor()) {
        if (hasUnsavedWork())
            enterCloudConflictState(projectID);
        else
            m_store.setStatusText(project->editLock->holderLabel() + QStringLiteral(" is editing this project"));
    }
}

void CloudEditLock::syncCloudEditState()
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project) {
        session.setActiveCloudBadge(std::nullopt);
        session.setIsCloudSheetReadOnly(false);
        return;
    }
    const StoreEditGate gate(m_store, m_store, m_store);
    session.setActiveCloudBadge(gate.cloudStatusBadge());
    session.setIsCloudSheetReadOnly(
        !project->canEdit || isEditLockedByAnotherEditor() || session.zavovozCloudConflictState().has_value());
    if (project->hasUsableEditLock())
        startCloudEditLockRenewal();
    else
        stopRenewal();
}

void CloudEditLock::stopRenewal()
{
    if (!m_renewal)
        return;
    m_renewal->stop();
    m_renewal->deleteLater();
    m_renewal = nullptr;
}

void CloudEditLock::startCloudEditLockRenewal()
{
    if (m_renewal)
        return;
    m_renewal = new QTimer(m_store.storeObject());
    m_renewal->setSingleShot(true);
    m_renewal->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_renewal, &QTimer::timeout, m_store.storeObject(), [this] { checkRenewalClock(); });
    armRenewal();
}

void CloudEditLock::armRenewal()
{
    m_renewalDue = now().toMSecsSinceEpoch() + renewalIntervalMilliseconds;
    checkRenewalClock();
}

void CloudEditLock::checkRenewalClock()
{
    if (!m_renewal)
        return;
    const qint64 remaining = m_renewalDue - now().toMSecsSinceEpoch();
    if (remaining > 0) {
        m_renewal->start(int(std::min<qint64>(remaining, std::max(1, m_services.clockCheckIntervalMilliseconds))));
        return;
    }
    renewalTick();
}

void CloudEditLock::renewalTick()
{
    QPointer<QTimer> loop(m_renewal);
    if (!loop)
        return;
    const auto project = m_store.cloudSession().activeZavovozCloudProject();
    const qint64 nowMilliseconds = now().toMSecsSinceEpoch();
    if (!project || !project->editLock || !project->editLock->heldByCurrentUser || project->editLock->isExpired
        || nowMilliseconds >= project->editLock->expiresAt || !project->editLock->lockToken
        || project->editLock->lockToken->isEmpty()) {
        stopRenewal();
        return;
    }
    if (m_services.isApplicationActive && !m_services.isApplicationActive()) {
        armRenewal();
        return;
    }
    const auto& interaction = m_store.cloudSession().lastCloudProjectInteractionAt;
    if (!interaction || interaction->msecsTo(now()) > idleLimitMilliseconds) {
        stopRenewal();
        return;
    }
    const QUuid projectID = project->id;
    auto client = m_services.client;
    runCloudCall<cloud::ZavovozCloudEditLockResponse>(
        m_store.storeObject(), [client, projectID] { return client->acquireEditLock(projectID); },
        [this, loop, projectID](const cloud::ZavovozCloudEditLockResponse& response) {
            applyCloudEditLockResponse(response, projectID);
            // Applying the answer may have ended the loop (the lock moved on).
            if (loop && loop == m_renewal)
                armRenewal();
        },
        [this, loop, projectID](const std::exception_ptr& failure) {
            if (!loop || loop != m_renewal)
                return;
            stopRenewal();
            const auto& open = m_store.cloudSession().activeZavovozCloudProject();
            if (!open || open->id != projectID)
                return;
            setEditLock(std::nullopt);
            syncCloudEditState();
            if (isLostCloudSignIn(failure))
                m_store.cloudBridge().cloudAuthenticationLostSaveMessage();
            else if (!hasUnsavedWork())
                m_store.setStatusText(QStringLiteral("Editing lock was lost"));
            else
                enterCloudConflictState(projectID);
        });
}

void CloudEditLock::ensureCloudEditLockForSave(const QUuid& projectID, std::function<void(SaveLock)> done)
{
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (!project || project->id != projectID || !project->canEdit || isEditLockedByAnotherEditor()) {
        done(SaveLock::refused);
        return;
    }
    noteCloudProjectInteraction();
    if (project->hasUsableEditLock()) {
        done(SaveLock::held);
        return;
    }
    auto client = m_services.client;
    runCloudCall<cloud::ZavovozCloudEditLockResponse>(
        m_store.storeObject(), [client, projectID] { return client->acquireEditLock(projectID); },
        [this, projectID, done](const cloud::ZavovozCloudEditLockResponse& response) {
            applyCloudEditLockResponse(response, projectID);
            const auto& open = m_store.cloudSession().activeZavovozCloudProject();
            done(open && open->id == projectID && open->hasUsableEditLock() ? SaveLock::held : SaveLock::refused);
        },
        [this, done](const std::exception_ptr& failure) {
            if (isLostCloudSignIn(failure))
                m_store.cloudBridge().cloudAuthenticationLostSaveMessage();
            else {
                m_store.setStatusText(cloudFailureText(failure, QStringLiteral("Editing lock could not be taken")));
                // A lock request that did not get through says nothing about the project: the
                // edits wait for the next automatic save instead of for the next edit.
                if (hasUnsavedWork())
                    m_store.scheduleAutosave();
            }
            done(SaveLock::unanswered);
        });
}

void CloudEditLock::acquireCloudEditLockToken(const QUuid& projectID, std::function<void(std::optional<QString>)> done)
{
    auto client = m_services.client;
    runCloudCall<cloud::ZavovozCloudEditLockResponse>(
        m_store.storeObject(), [client, projectID] { return client->acquireEditLock(projectID); },
        [this, done](const cloud::ZavovozCloudEditLockResponse& response) {
            const auto& lock = response.lock;
            if (lock && lock->heldByCurrentUser && !lock->hasExpired(now().toMSecsSinceEpoch()) && lock->lockToken
                && !lock->lockToken->isEmpty())
                done(lock->lockToken);
            else
                done(std::nullopt);
        },
        [done](const std::exception_ptr&) { done(std::nullopt); });
}

void CloudEditLock::releaseCloudEditLock()
{
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (project && project->editLock && project->editLock->lockToken) {
        startCloudEditLockRelease(project->id, *project->editLock->lockToken);
        setEditLock(std::nullopt);
        syncCloudEditState();
        return;
    }
    stopRenewal();
}

void CloudEditLock::startCloudEditLockRelease(const QUuid& projectID, const QString& lockToken)
{
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    if (!open || open->id == projectID)
        stopRenewal();
    if (!m_store.hasAuthenticatedSession())
        return;
    // Holds the client only, so the release completes after the window has gone.
    auto client = m_services.client;
    QThreadPool::globalInstance()->start([client, projectID, lockToken] {
        try {
            client->releaseEditLock(projectID, lockToken);
        } catch (...) {
        }
    });
}

void CloudEditLock::enterCloudConflictState(const QUuid& projectID)
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto project = session.activeZavovozCloudProject();
    if (!project || project->id != projectID)
        return;
    m_store.cancelAutosave();
    session.setIsZavovozCloudSyncing(false);
    session.setIsZavovozCloudRefreshing(false);
    auto conflict = session.zavovozCloudConflictState();
    if (conflict && conflict->projectID == projectID) {
        conflict->isResolving = false;
    } else {
        conflict = ZavovozCloudConflictState { QUuid::createUuid(), projectID, project->name, project->latestVersion,
            now(), false };
    }
    session.setZavovozCloudConflictState(conflict);
    syncCloudEditState();
    m_store.setStatusText(conflictStatus);
}

} // namespace zavovoz
