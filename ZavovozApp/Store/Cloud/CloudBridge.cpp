#include "Store/Cloud/CloudBridge.h"

#include "Store/Context/CloudState.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"

#include <QDateTime>

#include <stdexcept>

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
    // With no cloud client there is nothing more to load: a signed-out account state is
    // complete, and new projects from files may be made locally.
    identity.setHasLoadedInitialCloudData(true);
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

void CloudBridge::createCloudProject(const QString& name, const Workbook& workbook, const QString& status,
    std::function<void(std::exception_ptr failure)> done)
{
    Q_UNUSED(name);
    Q_UNUSED(workbook);
    Q_UNUSED(status);
    // Not a typed error: it carries no sentence of its own, so the caller's plain alert shows.
    if (done)
        done(std::make_exception_ptr(std::runtime_error("no cloud client to create the project with")));
}

} // namespace zavovoz
