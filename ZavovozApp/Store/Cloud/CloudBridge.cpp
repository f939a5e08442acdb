#include "Store/Cloud/CloudBridge.h"

#include "Store/Cloud/ZavovozCloudAccessPolicy.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/ZavovozNotificationCenter.h"

#include <QDateTime>
#include <QTimer>
#include <QUrlQuery>

#include <stdexcept>

namespace zavovoz {

LocalCloudBridge::LocalCloudBridge(StoreContext& store)
    : m_store(store)
    , m_cloud(store)
{
}

void LocalCloudBridge::continueAfterCloudAuth(const std::optional<QString>& nextIntent)
{
    announceCloudAuthIntent(m_store, nextIntent);
}

void LocalCloudBridge::createAutomationWebhook(const QUuid& automationID)
{
    Q_UNUSED(automationID);
    m_store.setAlertMessage(noCloudProjectWebhookMessage);
}

void LocalCloudBridge::resetAutomationWebhook(const QUuid& automationID)
{
    Q_UNUSED(automationID);
    m_store.setAlertMessage(noCloudProjectWebhookMessage);
}

void LocalCloudBridge::setAutomationWebhookEnabled(bool enabled, const QUuid& automationID)
{
    Q_UNUSED(enabled);
    Q_UNUSED(automationID);
    m_store.setAlertMessage(noCloudProjectWebhookMessage);
}

void CloudBridge::openCloudStatus(const ZavovozCloudAccessPolicy& policy)
{
    if (policy.cloudConnectivityUnavailable && !policy.account) {
        retryCloudConnection();
        return;
    }
    const bool loading = !policy.account && !policy.hasLoadedAccountState;
    const bool loadedWithoutAccount = policy.hasAuthenticatedSession && policy.hasLoadedAccountState && !policy.account;
    if (loading || loadedWithoutAccount) {
        refreshCloudAccount();
        return;
    }
    if (!policy.account) {
        presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
        return;
    }
    if (!policy.account->hasFinishedCloudSetup())
        presentCloudAuth(ZavovozCloudAuthPresentationMode::setup, std::nullopt);
}

void LocalCloudBridge::refreshCloudAccount()
{
    // Without a cloud client there is no refresh to start; with no session the account state
    // is cleared, as the signed-out path of the real bridge does.
    if (m_cloud.hasAuthenticatedSession())
        return;
    CloudIdentityModel& identity = m_cloud.cloudIdentity();
    identity.setCloudAccount(std::nullopt);
    identity.setCloudProjects({});
    identity.setCachedCloudProjects({});
    identity.cloudAccountRefreshRequestID.reset();
    identity.cloudProjectsRefreshRequestID.reset();
    // With no cloud client there is nothing more to load: a signed-out account state is
    // complete, and new projects from files may be made locally.
    identity.setHasLoadedInitialCloudData(true);
}

void LocalCloudBridge::presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent)
{
    m_cloud.cloudSession().setCloudAuthPresentation(
        ZavovozCloudAuthPresentation { QUuid::createUuid(), mode, nextIntent });
    m_store.setStatusText(cloudAuthOpenedStatus(mode));
}

QString CloudBridge::cloudAuthOpenedStatus(ZavovozCloudAuthPresentationMode mode)
{
    return mode == ZavovozCloudAuthPresentationMode::setup ? QStringLiteral("Opened Zavovoz Cloud setup")
                                                           : QStringLiteral("Opened Zavovoz Cloud sign in");
}

void LocalCloudBridge::handleCloudRefreshLink(const QUrl& url)
{
    const QString next = QUrlQuery(url).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded);
    const std::optional<QString> intent = next.isEmpty() ? std::nullopt : std::optional<QString>(next);
    if (!m_cloud.hasAuthenticatedSession()) {
        presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, intent);
        return;
    }
    // Acted on after the current event, as the real bridge does once its refresh has started;
    // the store is the context, so nothing runs once it is gone.
    QTimer::singleShot(0, m_store.storeObject(), [this, intent] {
        refreshCloudAccount();
        announceCloudAuthIntent(m_store, intent);
    });
}

void LocalCloudBridge::noteCloudProjectInteraction()
{
    CloudSessionModel& session = m_cloud.cloudSession();
    if (session.activeZavovozCloudProject())
        session.lastCloudProjectInteractionAt = QDateTime::currentDateTimeUtc();
}

void CloudBridge::announceCloudAuthIntent(DocumentState& store, const std::optional<QString>& intent)
{
    if (!intent)
        return;
    // The posting store is the object, so only its own window reacts.
    QObject* object = store.storeObject();
    ZavovozNotificationCenter& center = ZavovozNotificationCenter::defaultCenter();
    if (*intent == migrateLibraryIntent)
        center.post(ZavovozNotificationCenter::showSettingsPageNotification(), object);
    else if (*intent == shareActiveProjectIntent)
        center.post(ZavovozNotificationCenter::resumeActiveProjectShareNotification(), object);
}

void CloudBridge::sendCloudCollaboratorInvitation(const QUuid& projectID, const QString& email,
    ZavovozCloudProjectRole role, std::function<void(std::exception_ptr failure)> done)
{
    Q_UNUSED(projectID);
    Q_UNUSED(email);
    Q_UNUSED(role);
    if (done)
        done(std::make_exception_ptr(std::runtime_error("no cloud client to send the invitation with")));
}

void CloudBridge::createCloudProject(const QString& name, const Workbook& workbook, const QString& status,
    std::function<void(std::exception_ptr failure)> done, const CloudProjectCreationOptions& options)
{
    Q_UNUSED(options);
    Q_UNUSED(name);
    Q_UNUSED(workbook);
    Q_UNUSED(status);
    // Not a typed error: it carries no sentence of its own, so the caller's plain alert shows.
    if (done)
        done(std::make_exception_ptr(std::runtime_error("no cloud client to create the project with")));
}

} // namespace zavovoz
