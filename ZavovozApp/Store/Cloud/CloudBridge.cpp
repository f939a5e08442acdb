#include "Store/Cloud/CloudBridge.h"

#include "Store/Context/CloudState.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"

#include <QDateTime>

namespace zavovoz {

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
}

void LocalCloudBridge::presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent)
{
    m_cloud.cloudSession().setCloudAuthPresentation(
        ZavovozCloudAuthPresentation { QUuid::createUuid(), mode, nextIntent });
}

void LocalCloudBridge::noteCloudProjectInteraction()
{
    CloudSessionModel& session = m_cloud.cloudSession();
    if (session.activeZavovozCloudProject())
        session.lastCloudProjectInteractionAt = QDateTime::currentDateTimeUtc();
}

} // namespace zavovoz
