// Renaming the open cloud project, and the conflict and recovery-copy actions.
#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudProjectOpening.h"
#include "Store/Cloud/CloudProjectSync.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Services/CloudRequests.h"
#include "Support/Logging.h"
#include "Support/TextServices.h"

#include <QDateTime>
#include <QFutureInterface>
#include <QPointer>
#include <QTimer>

namespace zavovoz {

namespace {

const QString recoveryCopyFailedAlert
    = QStringLiteral("Zavovoz could not create a local recovery copy. The Cloud project stayed open.");

// Only the first entry of the project changes; a later one of the same project stays as it was.
QList<ZavovozCloudProjectSummary> withSummary(QList<ZavovozCloudProjectSummary> projects, const QUuid& id,
    const std::function<void(ZavovozCloudProjectSummary&)>& change)
{
    for (ZavovozCloudProjectSummary& project : projects) {
        if (project.id == id) {
            change(project);
            break;
        }
    }
    return projects;
}

} // namespace

// --- rename ---

void ZavovozCloudBridge::updateCloudProjectSummary(
    const QUuid& id, const QString& name, std::optional<qint64> updatedAt)
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    const auto change = [&](ZavovozCloudProjectSummary& project) {
        project.name = name;
        if (updatedAt)
            project.updatedAt = *updatedAt;
    };
    identity.setCloudProjects(withSummary(identity.cloudProjects(), id, change));
    identity.setCachedCloudProjects(withSummary(identity.cachedCloudProjects(), id, change));
}

void ZavovozCloudBridge::renameActiveCloudProject(const QString& name)
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project)
        return;
    const QString trimmed = TextServices::trimmed(name);
    if (trimmed.isEmpty() || trimmed == project->name)
        return;
    if (!project->canManage) {
        m_store.setStatusText(QStringLiteral("Only a project manager can rename this project"));
        return;
    }
    if (!m_store.hasAuthenticatedSession()) {
        cloudAuthenticationLostSaveMessage();
        return;
    }
    const QUuid projectID = project->id;
    const QString previous = project->name;
    ZavovozCloudActiveProject renamed = *project;
    renamed.name = trimmed;
    m_store.cloudAccess().setActiveCloudProject(renamed);
    updateCloudProjectSummary(projectID, trimmed, QDateTime::currentMSecsSinceEpoch());

    const QUuid requestID = QUuid::createUuid();
    session.cloudProjectRenameRequestIDs.insert(projectID, requestID);
    session.cloudProjectRenameNames.insert(projectID, trimmed);
    // A background save of the project waits for this to end.
    auto ended = std::make_shared<QFutureInterface<void>>();
    ended->reportStarted();
    session.cloudProjectRenameTasks.insert(projectID, ended->future());
    CloudRequests::run(
        this, m_client,
        [projectID, trimmed](
            const cloud::ZavovozCloudClient& client) { return client.renameProject(projectID, trimmed); },
        [this, projectID, requestID, previous, ended](CloudRequests::Outcome<ZavovozCloudProjectSummary> outcome) {
            ended->reportFinished();
            CloudSessionModel& replySession = m_store.cloudSession();
            // Only the newest rename of the project applies its answer.
            if (replySession.cloudProjectRenameRequestIDs.value(projectID) != requestID)
                return;
            replySession.cloudProjectRenameRequestIDs.remove(projectID);
            replySession.cloudProjectRenameNames.remove(projectID);
            replySession.cloudProjectRenameTasks.remove(projectID);
            if (outcome.value) {
                finishCloudProjectRename(projectID, *outcome.value);
                return;
            }
            if (isOpenCloudProject(projectID))
                nameOpenCloudProject(previous);
            updateCloudProjectSummary(projectID, previous, std::nullopt);
            m_store.setStatusText(QStringLiteral("Could not rename the cloud project"));
        });
}

void ZavovozCloudBridge::finishCloudProjectRename(const QUuid& projectID, const ZavovozCloudProjectSummary& summary)
{
    // The name the service stored wins over the one typed.
    if (isOpenCloudProject(projectID)) {
        nameOpenCloudProject(summary.name);
        m_store.setStatusText(QStringLiteral("Renamed project"));
    }
    // The service's answer also carries the counts and version the lists show.
    recordCloudProjectSummary(m_store.cloudIdentity(), summary);
}

bool ZavovozCloudBridge::isOpenCloudProject(const QUuid& projectID) const
{
    const auto& active = m_store.cloudSession().activeZavovozCloudProject();
    return active && active->id == projectID;
}

void ZavovozCloudBridge::nameOpenCloudProject(const QString& name)
{
    ZavovozCloudActiveProject project = *m_store.cloudSession().activeZavovozCloudProject();
    project.name = name;
    m_store.cloudAccess().setActiveCloudProject(project);
    Workbook workbook = m_store.workbook();
    workbook.setName(name);
    m_context.setWorkbook(workbook);
}

// --- conflicts and recovery copies ---

std::optional<QUuid> ZavovozCloudBridge::createRecoveryProject(const Workbook& workbook, const QString& name)
{
    Workbook copy = workbook;
    copy.setName(name);
    try {
        return m_context.projectRepository().createProject(copy);
    } catch (const std::exception& error) {
        Logging::error("ZavovozCloud", QStringLiteral("recovery copy failed: ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

bool ZavovozCloudBridge::createLocalRecoveryCopy(const Workbook& workbook, const QString& name)
{
    return createRecoveryProject(workbook, name).has_value();
}

std::optional<ZavovozCloudConflictState> ZavovozCloudBridge::startConflictResolution()
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto& conflict = session.zavovozCloudConflictState();
    const auto& project = session.activeZavovozCloudProject();
    if (!conflict || !project || conflict->projectID != project->id || conflict->isResolving)
        return std::nullopt;
    m_store.autosaveScheduler().cancelAutosave();
    setCloudConflictResolving(true, conflict->projectID);
    return session.zavovozCloudConflictState();
}

void ZavovozCloudBridge::setCloudConflictResolving(bool resolving, const QUuid& projectID)
{
    CloudSessionModel& session = m_store.cloudSession();
    auto conflict = session.zavovozCloudConflictState();
    if (!conflict || conflict->projectID != projectID)
        return;
    conflict->isResolving = resolving;
    session.setZavovozCloudConflictState(conflict);
}

void ZavovozCloudBridge::dropUnsavedCloudEdits()
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setZavovozCloudConflictState(std::nullopt);
    session.setIsZavovozCloudSyncing(false);
    session.setIsZavovozCloudRefreshing(false);
    // Closing the cloud project must not send what the copy now keeps.
    m_context.setIsDirty(false);
    m_context.setProjectDirtySet({});
    m_store.autosaveScheduler().cancelAutosave();
}

void ZavovozCloudBridge::refreshAfterCloudConflict()
{
    const std::optional<ZavovozCloudConflictState> conflict = startConflictResolution();
    if (!conflict)
        return;
    m_store.cloudSession().setIsZavovozCloudRefreshing(true);
    m_store.setStatusText(QStringLiteral("Creating recovery copy"));
    QTimer::singleShot(0, this, [this, conflict = *conflict] {
        // Each failure leaves the conflict to be resolved again, and says why.
        const auto endWith = [this, conflict](const QString& alert) {
            setCloudConflictResolving(false, conflict.projectID);
            m_store.cloudSession().setIsZavovozCloudRefreshing(false);
            m_store.setStatusText(alert);
            m_store.setAlertMessage(alert);
        };
        if (!createRecoveryProject(m_store.workbook(), cloudRecoveryCopyName(conflict.projectName))) {
            endWith(QStringLiteral(
                "Zavovoz could not create a local recovery copy. Your Cloud project was not refreshed."));
            return;
        }
        m_store.loadLibraryList();
        const QUuid projectID = conflict.projectID;
        CloudRequests::run(
            this, m_client, [projectID](const cloud::ZavovozCloudClient& client) { return client.project(projectID); },
            [this, conflict, endWith](CloudRequests::Outcome<cloud::ZavovozCloudProjectEnvelope> outcome) {
                const auto& active = m_store.cloudSession().activeZavovozCloudProject();
                if (!active || active->id != conflict.projectID)
                    return;
                const QString notRefreshed = QStringLiteral(
                    "A local recovery copy was created, but Zavovoz could not refresh the Cloud project.");
                if (!outcome.value) {
                    endWith(notRefreshed);
                    return;
                }
                // The answer is made a workbook before anything of the window's goes: one that
                // cannot be read leaves the conflict as it was.
                ZavovozCloudMaterializedProject materialized;
                try {
                    materialized = materializeCloudProject(*outcome.value, std::nullopt, std::nullopt, 0);
                } catch (...) {
                    endWith(notRefreshed);
                    return;
                }
                dropUnsavedCloudEdits();
                QPointer<ZavovozCloudBridge> self(this);
                m_sync->opening().openMaterialized(outcome.value->project, materialized,
                    QStringLiteral("Refreshed cloud project"), [self, notRefreshed](bool opened) {
                        if (!self)
                            return;
                        if (!opened) {
                            self->m_store.setStatusText(notRefreshed);
                            self->m_store.setAlertMessage(notRefreshed);
                            return;
                        }
                        self->m_store.toasts().showCloudToast(
                            QStringLiteral("Created a local recovery copy"), ZavovozCloudToast::Tone::success);
                    });
            });
    });
}

void ZavovozCloudBridge::keepLocalCopyAfterCloudConflict()
{
    const std::optional<ZavovozCloudConflictState> conflict = startConflictResolution();
    if (!conflict)
        return;
    m_store.setStatusText(QStringLiteral("Creating local copy"));
    QTimer::singleShot(0, this, [this, conflict = *conflict] {
        const std::optional<QUuid> copy
            = createRecoveryProject(m_store.workbook(), cloudRecoveryCopyName(conflict.projectName));
        if (!copy) {
            setCloudConflictResolving(false, conflict.projectID);
            m_store.setAlertMessage(recoveryCopyFailedAlert);
            return;
        }
        dropUnsavedCloudEdits();
        m_store.openProject(*copy, QStringLiteral("Kept local copy"));
        m_store.loadLibraryList();
    });
}

void ZavovozCloudBridge::saveCloudRecoveryCopy()
{
    if (!m_store.cloudSession().activeZavovozCloudProject())
        return;
    const std::optional<QUuid> copy
        = createRecoveryProject(m_store.workbook(), cloudRecoveryCopyName(m_store.documentTitle()));
    if (!copy) {
        m_store.setAlertMessage(recoveryCopyFailedAlert);
        return;
    }
    dropUnsavedCloudEdits();
    m_store.toasts().showCloudToast(QStringLiteral("Created a local recovery copy"), ZavovozCloudToast::Tone::success);
    m_store.openProject(*copy, QStringLiteral("Saved recovery copy on this computer"));
    m_store.loadLibraryList();
}

} // namespace zavovoz
