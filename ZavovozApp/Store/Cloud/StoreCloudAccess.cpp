#include "Store/Cloud/StoreCloudAccess.h"

#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/CloudState.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudSignIn.h"

#include <QPointer>

namespace zavovoz {

StoreCloudAccess::StoreCloudAccess(CloudState& cloud, CloudSignIn& signIn)
    : m_cloud(cloud)
    , m_signIn(signIn)
{
}

StoreCloudAccess::~StoreCloudAccess() = default;

void StoreCloudAccess::setActiveCloudProject(const std::optional<ZavovozCloudActiveProject>& project)
{
    CloudSessionModel& session = m_cloud.cloudSession();
    const std::optional<QUuid> current
        = session.activeZavovozCloudProject() ? std::optional(session.activeZavovozCloudProject()->id) : std::nullopt;
    const std::optional<QUuid> next = project ? std::optional(project->id) : std::nullopt;
    if (current != next) {
        session.setZavovozCloudConflictState(std::nullopt);
        session.clearAutomationWebhooks();
    }
    // New metadata of the same project (version, role, edit lock) keeps its conflict and webhooks.
    session.setActiveZavovozCloudProject(project);
}

void StoreCloudAccess::scheduleDeferredInitialCloudAccountRefresh()
{
    if (!m_signIn.isConfigured() || m_deferredRefreshTask)
        return;
    m_deferredRefreshTask = std::make_unique<QObject>();
    QPointer<QObject> task(m_deferredRefreshTask.get());
    m_signIn.waitUntilLoaded(identityLoadWaitMilliseconds, task, [this, task](bool loaded) {
        // A cancelled wait, or one whose store is gone, took its task object with it.
        if (!task)
            return;
        // The handle goes before the refresh, so that the refresh may ask for a new wait.
        m_deferredRefreshTask.release()->deleteLater();
        if (loaded) {
            m_cloud.cloudBridge().refreshCloudAccount();
            return;
        }
        markCloudInitializationUnavailable();
        refreshOnceLoaded();
    });
}

void StoreCloudAccess::refreshOnceLoaded()
{
    // The client goes on trying to reach its service; the account follows once it has.
    m_deferredRefreshTask = std::make_unique<QObject>();
    QPointer<QObject> task(m_deferredRefreshTask.get());
    m_signIn.waitUntilLoaded(-1, task, [this, task](bool loaded) {
        if (!task)
            return;
        m_deferredRefreshTask.release()->deleteLater();
        if (loaded)
            m_cloud.cloudBridge().refreshCloudAccount();
    });
}

void StoreCloudAccess::cancelDeferredInitialCloudAccountRefresh() { m_deferredRefreshTask.reset(); }

void StoreCloudAccess::markCloudInitializationUnavailable()
{
    CloudIdentityModel& identity = m_cloud.cloudIdentity();
    // A known account stays shown: the cloud counts as unavailable only when nothing is known.
    if (identity.cloudAccount())
        return;
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.setCloudInitializationUnavailable(true);
    identity.setHasLoadedInitialCloudData(true);
}

} // namespace zavovoz
