#include "Store/Cloud/StoreEditGate.h"

#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/CloudState.h"
#include "Store/Context/DocumentState.h"
#include "Store/Context/StatusLine.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Support/TextServices.h"

#include <QFileInfo>

namespace zavovoz {

QString StoreEditGate::documentTitle() const
{
    const CloudSessionModel& session = m_cloud.cloudSession();
    if (session.activeZavovozCloudProject())
        return session.activeZavovozCloudProject()->name;
    const QString name = TextServices::trimmed(m_document.workbook().name());
    if (!name.isEmpty() && name != QLatin1String("Untitled"))
        return name;
    if (const std::optional<QUrl>& url = m_document.fileURL())
        return QFileInfo(url->path()).completeBaseName();
    return QStringLiteral("Untitled");
}

bool StoreEditGate::canEditActiveProject() const
{
    const CloudSessionModel& session = m_cloud.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project)
        return !session.isCloudSheetReadOnly();
    return project->canEdit && !hasCloudConflict() && !isEditLockedByAnotherEditor();
}

bool StoreEditGate::isEditLockedByAnotherEditor() const
{
    const auto& project = m_cloud.cloudSession().activeZavovozCloudProject();
    return project && project->editLock && !project->editLock->heldByCurrentUser && !project->editLock->hasExpired();
}

bool StoreEditGate::holdsCloudEditLock() const
{
    const auto& project = m_cloud.cloudSession().activeZavovozCloudProject();
    return project && project->hasUsableEditLock();
}

bool StoreEditGate::hasCloudConflict() const { return m_cloud.cloudSession().zavovozCloudConflictState().has_value(); }

bool StoreEditGate::isCloudSignInRequired() const
{
    return m_cloud.cloudSession().activeZavovozCloudProject() && !m_cloud.hasAuthenticatedSession();
}

std::optional<QString> StoreEditGate::cloudStatusBadge() const
{
    const auto& project = m_cloud.cloudSession().activeZavovozCloudProject();
    if (!project)
        return std::nullopt;
    if (isCloudSignInRequired())
        return QStringLiteral("Cloud · Sign in required");
    if (hasCloudConflict())
        return QStringLiteral("Cloud · Conflict");
    if (holdsCloudEditLock())
        return QStringLiteral("Cloud · Editing");
    if (isEditLockedByAnotherEditor() || !project->canEdit)
        return QStringLiteral("Cloud · Read only");
    return QStringLiteral("Cloud · Viewing");
}

std::optional<ZavovozCloudEditLockMetadata> StoreEditGate::otherEditorCloudEditLock() const
{
    const auto& project = m_cloud.cloudSession().activeZavovozCloudProject();
    if (!project || hasCloudConflict())
        return std::nullopt;
    if (project->editLock && !project->editLock->heldByCurrentUser)
        return project->editLock;
    return std::nullopt;
}

bool StoreEditGate::cloudEditingStatus() const
{
    const auto& project = m_cloud.cloudSession().activeZavovozCloudProject();
    return project && project->canEdit && !hasCloudConflict() && project->editLock
        && !project->editLock->heldByCurrentUser && project->editLock->hasExpired();
}

bool StoreEditGate::ensureCanEdit()
{
    // A window with nothing open still holds a workbook (the one just closed, until the
    // clean-up, then the empty one): an edit there would count as unsaved work of no project.
    // The status is left as it is, saying why the project went.
    if (!m_document.hasActiveDocument())
        return false;
    CloudSessionModel& session = m_cloud.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project) {
        if (canEditActiveProject())
            return true;
        m_status.setStatusText(QStringLiteral("This shared project is read only"));
        return false;
    }
    if (!m_cloud.hasAuthenticatedSession()) {
        if (!session.cloudAuthPresentation())
            m_cloud.cloudBridge().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
        // Why the edit was refused is the line to read, not that the sheet opened.
        m_status.setStatusText(QStringLiteral("Sign in again to keep editing this Cloud project"));
        return false;
    }
    if (!project->canEdit) {
        m_status.setStatusText(QStringLiteral("This cloud project is read only"));
        return false;
    }
    if (hasCloudConflict()) {
        m_status.setStatusText(QStringLiteral("Resolve the Cloud conflict before editing"));
        return false;
    }
    if (isEditLockedByAnotherEditor()) {
        m_status.setStatusText(project->editLock->holderLabel() + QStringLiteral(" is editing this project"));
        return false;
    }
    // The lock is taken in the background; edits go on meanwhile as long as nobody else
    // holds a live lock.
    m_cloud.cloudBridge().noteCloudProjectInteraction();
    m_cloud.cloudBridge().ensureCloudEditLock();
    return true;
}

ZavovozCloudAccessPolicy StoreEditGate::cloudAccessPolicy() const
{
    const CloudIdentityModel& identity = m_cloud.cloudIdentity();
    return ZavovozCloudAccessPolicy { identity.cloudAccount(), m_cloud.hasAuthenticatedSession(),
        identity.hasLoadedInitialCloudData(), identity.cloudAccountLoadErrorMessage(),
        identity.cloudInitializationUnavailable() };
}

StartScreenCloudStatus StoreEditGate::cloudAccountStatusText() const
{
    using Kind = StartScreenCloudStatus::Kind;
    const ZavovozCloudAccessPolicy policy = cloudAccessPolicy();
    if (!policy.hasLoadedAccountState)
        return { Kind::checking, QStringLiteral("Zavovoz is checking your Cloud account."), std::nullopt };
    const auto& account = policy.account;
    if (account && account->onboardingComplete && !account->onboardingRequired && account->organizationName)
        return { Kind::connected,
            QStringLiteral("Connected to ") + *account->organizationName
                + QStringLiteral(". New projects save to Cloud."),
            std::nullopt };
    const QString retry = QStringLiteral("Retry");
    if (!account && policy.cloudConnectivityUnavailable)
        return { Kind::unavailable,
            QStringLiteral("Zavovoz Cloud is temporarily unavailable — your local projects are still here."), retry };
    if (!account && policy.hasAuthenticatedSession && policy.accountLoadErrorMessage)
        return { Kind::unavailable, *policy.accountLoadErrorMessage, retry };
    if (!account && policy.hasAuthenticatedSession)
        return { Kind::unavailable, QStringLiteral("Zavovoz Cloud is temporarily unavailable."), retry };
    if (account)
        return { Kind::setupRequired, policy.accountStatusLine(), QStringLiteral("Finish Setup") };
    return { Kind::signedOut, QStringLiteral("Sign in to share projects and access Pro features."),
        QStringLiteral("Sign In") };
}

} // namespace zavovoz
