#pragma once
// The state of the cloud project open in one window: the project with its rights and edit
// lock, a pending save conflict, the sign-in request, the toast, save and sharing progress.
// Observed values notify only on a real change. Owned by its store; main thread only.

#include "Cloud/ZavovozCloudDeepLinks.h"
#include "Store/Models/CloudProjectSaveStatus.h"
#include "Store/Models/ZavovozCloudActiveProject.h"
#include "Store/Models/ZavovozCloudAuthPresentation.h"
#include "Store/Models/ZavovozCloudAutomationWebhook.h"
#include "Store/Models/ZavovozCloudConflictState.h"
#include "Store/Models/ZavovozCloudToast.h"
#include "Support/ObservableValue.h"

#include "Cloud/ZavovozCloudSharingRecords.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

#include <QObject>

namespace zavovoz {

class CloudSessionModel : public QObject {
    Q_OBJECT
public:
    // No cloud project, no conflict, nothing in flight.
    explicit CloudSessionModel(QObject* parent = nullptr);

    // Present exactly while a cloud project is open in the window.
    const std::optional<ZavovozCloudActiveProject>& activeZavovozCloudProject() const
    {
        return m_activeZavovozCloudProject;
    }
    void setActiveZavovozCloudProject(const std::optional<ZavovozCloudActiveProject>& value)
    {
        if (assignIfChanged(m_activeZavovozCloudProject, value))
            emit activeZavovozCloudProjectChanged();
    }
    // While present, saves and edits of the project are refused.
    const std::optional<ZavovozCloudConflictState>& zavovozCloudConflictState() const
    {
        return m_zavovozCloudConflictState;
    }
    void setZavovozCloudConflictState(const std::optional<ZavovozCloudConflictState>& value)
    {
        if (assignIfChanged(m_zavovozCloudConflictState, value))
            emit zavovozCloudConflictStateChanged();
    }
    // The cached webhook of each automation of the open cloud project.
    const QHash<QUuid, ZavovozCloudAutomationWebhook>& automationWebhooks() const { return m_automationWebhooks; }
    void setAutomationWebhooks(const QHash<QUuid, ZavovozCloudAutomationWebhook>& value)
    {
        if (assignIfChanged(m_automationWebhooks, value))
            emit automationWebhooksChanged();
    }
    // Empties the webhooks and their operations, telling observers of both even when they
    // were empty already: the webhooks of another project must never show.
    void clearAutomationWebhooks()
    {
        m_automationWebhooks.clear();
        emit automationWebhooksChanged();
        m_automationWebhookOperationIDs.clear();
        emit automationWebhookOperationIDsChanged();
    }
    const QSet<QUuid>& automationWebhookOperationIDs() const { return m_automationWebhookOperationIDs; }
    void setAutomationWebhookOperationIDs(const QSet<QUuid>& value)
    {
        if (assignIfChanged(m_automationWebhookOperationIDs, value))
            emit automationWebhookOperationIDsChanged();
    }
    const std::optional<QString>& activeCloudBadge() const { return m_activeCloudBadge; }
    void setActiveCloudBadge(const std::optional<QString>& value)
    {
        if (assignIfChanged(m_activeCloudBadge, value))
            emit activeCloudBadgeChanged();
    }
    const bool& isCloudSheetReadOnly() const { return m_isCloudSheetReadOnly; }
    void setIsCloudSheetReadOnly(const bool& value)
    {
        if (assignIfChanged(m_isCloudSheetReadOnly, value))
            emit isCloudSheetReadOnlyChanged();
    }
    const bool& isZavovozCloudSyncing() const { return m_isZavovozCloudSyncing; }
    void setIsZavovozCloudSyncing(const bool& value)
    {
        if (assignIfChanged(m_isZavovozCloudSyncing, value))
            emit isZavovozCloudSyncingChanged();
    }
    const bool& isZavovozCloudRefreshing() const { return m_isZavovozCloudRefreshing; }
    void setIsZavovozCloudRefreshing(const bool& value)
    {
        if (assignIfChanged(m_isZavovozCloudRefreshing, value))
            emit isZavovozCloudRefreshingChanged();
    }
    const bool& isCloudSharingLoading() const { return m_isCloudSharingLoading; }
    void setIsCloudSharingLoading(const bool& value)
    {
        if (assignIfChanged(m_isCloudSharingLoading, value))
            emit isCloudSharingLoadingChanged();
    }
    // Who has access to the open cloud project, and its pending invitations.
    const QList<cloud::ZavovozCloudProjectAccessEntry>& activeCloudProjectCollaborators() const
    {
        return m_activeCloudProjectCollaborators;
    }
    void setActiveCloudProjectCollaborators(const QList<cloud::ZavovozCloudProjectAccessEntry>& value)
    {
        if (assignIfChanged(m_activeCloudProjectCollaborators, value))
            emit activeCloudProjectCollaboratorsChanged();
    }
    const QList<cloud::ZavovozCloudProjectInvitation>& activeCloudProjectInvitations() const
    {
        return m_activeCloudProjectInvitations;
    }
    void setActiveCloudProjectInvitations(const QList<cloud::ZavovozCloudProjectInvitation>& value)
    {
        if (assignIfChanged(m_activeCloudProjectInvitations, value))
            emit activeCloudProjectInvitationsChanged();
    }
    const std::optional<QString>& cloudSharingErrorMessage() const { return m_cloudSharingErrorMessage; }
    void setCloudSharingErrorMessage(const std::optional<QString>& value)
    {
        if (assignIfChanged(m_cloudSharingErrorMessage, value))
            emit cloudSharingErrorMessageChanged();
    }
    // A value asks for the sign-in or setup sheet; none closes it.
    const std::optional<ZavovozCloudAuthPresentation>& cloudAuthPresentation() const { return m_cloudAuthPresentation; }
    void setCloudAuthPresentation(const std::optional<ZavovozCloudAuthPresentation>& value)
    {
        if (assignIfChanged(m_cloudAuthPresentation, value))
            emit cloudAuthPresentationChanged();
    }
    // Set while this window's share flow waits for a sign-in to finish; only then may a
    // "share-active-project" link resume the share. Links from outside start nothing.
    bool isShareResumePending() const { return m_isShareResumePending; }
    void setIsShareResumePending(bool value)
    {
        if (assignIfChanged(m_isShareResumePending, value))
            emit isShareResumePendingChanged();
    }
    const std::optional<ZavovozCloudToast>& cloudToast() const { return m_cloudToast; }
    void setCloudToast(const std::optional<ZavovozCloudToast>& value)
    {
        if (assignIfChanged(m_cloudToast, value))
            emit cloudToastChanged();
    }
    const bool& isCloudInvitationAcceptanceInFlight() const { return m_isCloudInvitationAcceptanceInFlight; }
    void setIsCloudInvitationAcceptanceInFlight(const bool& value)
    {
        if (assignIfChanged(m_isCloudInvitationAcceptanceInFlight, value))
            emit isCloudInvitationAcceptanceInFlightChanged();
    }
    const bool& isCloudEditLockAcquiring() const { return m_isCloudEditLockAcquiring; }
    void setIsCloudEditLockAcquiring(const bool& value)
    {
        if (assignIfChanged(m_isCloudEditLockAcquiring, value))
            emit isCloudEditLockAcquiringChanged();
    }
    const QHash<QUuid, CloudProjectSaveStatus>& cloudProjectSaveStatuses() const { return m_cloudProjectSaveStatuses; }
    void setCloudProjectSaveStatuses(const QHash<QUuid, CloudProjectSaveStatus>& value)
    {
        if (assignIfChanged(m_cloudProjectSaveStatuses, value))
            emit cloudProjectSaveStatusesChanged();
    }

    // Bookkeeping that notifies nobody.
    std::optional<QDateTime> lastCloudProjectRefreshAt;
    std::optional<QDateTime> lastCloudProjectInteractionAt;
    QHash<QUuid, QUuid> cloudProjectRenameRequestIDs;
    // The name each of those renames gives, for the lists the service answers meanwhile.
    QHash<QUuid, QString> cloudProjectRenameNames;
    // The newest rename of each project; finished once its request has ended, so a background
    // save of the project can wait for it.
    QHash<QUuid, QFuture<void>> cloudProjectRenameTasks;
    bool isCloudSaveInFlight = false;
    // The invitation link being handled, kept while the person decides and signs in.
    std::optional<cloud::ZavovozCloudInvitationCallbackContext> pendingCloudInvitationContext;
    bool cloudSavePendingRerun = false;
    bool cloudSavePendingForceSnapshot = false;
    bool cloudSavePendingWaitForCompletion = false;

signals:
    void activeZavovozCloudProjectChanged();
    void zavovozCloudConflictStateChanged();
    void automationWebhooksChanged();
    void automationWebhookOperationIDsChanged();
    void activeCloudBadgeChanged();
    void isCloudSheetReadOnlyChanged();
    void isZavovozCloudSyncingChanged();
    void isZavovozCloudRefreshingChanged();
    void isCloudSharingLoadingChanged();
    void activeCloudProjectCollaboratorsChanged();
    void activeCloudProjectInvitationsChanged();
    void cloudSharingErrorMessageChanged();
    void cloudAuthPresentationChanged();
    void cloudToastChanged();
    void isShareResumePendingChanged();
    void isCloudInvitationAcceptanceInFlightChanged();
    void isCloudEditLockAcquiringChanged();
    void cloudProjectSaveStatusesChanged();

private:
    std::optional<ZavovozCloudActiveProject> m_activeZavovozCloudProject;
    std::optional<ZavovozCloudConflictState> m_zavovozCloudConflictState;
    QHash<QUuid, ZavovozCloudAutomationWebhook> m_automationWebhooks;
    QSet<QUuid> m_automationWebhookOperationIDs;
    std::optional<QString> m_activeCloudBadge;
    bool m_isCloudSheetReadOnly = false;
    bool m_isZavovozCloudSyncing = false;
    bool m_isZavovozCloudRefreshing = false;
    bool m_isCloudSharingLoading = false;
    QList<cloud::ZavovozCloudProjectAccessEntry> m_activeCloudProjectCollaborators;
    QList<cloud::ZavovozCloudProjectInvitation> m_activeCloudProjectInvitations;
    std::optional<QString> m_cloudSharingErrorMessage;
    std::optional<ZavovozCloudAuthPresentation> m_cloudAuthPresentation;
    std::optional<ZavovozCloudToast> m_cloudToast;
    bool m_isShareResumePending = false;
    bool m_isCloudInvitationAcceptanceInFlight = false;
    bool m_isCloudEditLockAcquiring = false;
    QHash<QUuid, CloudProjectSaveStatus> m_cloudProjectSaveStatuses;
};

} // namespace zavovoz
