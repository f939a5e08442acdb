#include "Store/Cloud/CloudSyncSupport.h"

#include "Store/Cloud/CloudDiskQueue.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Services/CloudRequests.h"
#include "Store/Services/CloudSignIn.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Support/ZavovozError.h"

#include <QDateTime>

namespace zavovoz {

ZavovozCloudActiveProject activeCloudProject(const cloud::ZavovozCloudProjectSummary& summary)
{
    ZavovozCloudActiveProject project;
    project.id = summary.id;
    project.name = summary.name;
    project.role = summary.role;
    project.canEdit = summary.canEdit;
    project.canManage = summary.canManage;
    project.editLock = summary.editLock;
    project.latestVersion = summary.latestVersion;
    project.rowCount = summary.rowCount;
    return project;
}

void recordCloudProjectSummary(CloudIdentityModel& identity, const cloud::ZavovozCloudProjectSummary& summary)
{
    const auto merged = [&summary](QList<cloud::ZavovozCloudProjectSummary> projects, bool appendMissing) {
        bool found = false;
        for (cloud::ZavovozCloudProjectSummary& project : projects) {
            // The project's first entry takes the summary; a later one of it stays as it was.
            if (project.id == summary.id) {
                project = cloud::ZavovozCloudProjectSummary::mergingMissingDetails(project, summary);
                found = true;
                break;
            }
        }
        if (!found && appendMissing)
            projects.append(summary);
        return projects;
    };
    identity.setCloudProjects(merged(identity.cloudProjects(), false));
    identity.setCachedCloudProjects(merged(identity.cachedCloudProjects(), true));
}

void rememberCloudProject(const std::shared_ptr<const cloud::ZavovozCloudProjectCache>& cache, const QUuid& projectID,
    qint64 version, const Workbook& workbook, const CloudSignIn& signIn)
{
    if (!cache || !signIn.hasAuthenticatedSession())
        return;
    CloudDiskQueue::shared().enqueue(
        [cache, projectID, version, workbook] { cache->saveCachedCloudProject(projectID, version, workbook); });
}

void dropCachedCloudProject(const std::shared_ptr<const cloud::ZavovozCloudProjectCache>& cache, const QUuid& projectID)
{
    if (!cache)
        return;
    CloudDiskQueue::shared().enqueue([cache, projectID] { cache->removeCachedCloudProject(projectID); });
}

QString cloudRecoveryCopyName(const QString& name)
{
    return name + QStringLiteral(" Recovery Copy ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

std::optional<cloud::ZavovozCloudClientError> cloudClientError(const std::exception_ptr& failure)
{
    return CloudRequests::clientError(failure);
}

bool isLostCloudSignIn(const std::exception_ptr& failure)
{
    const auto error = cloudClientError(failure);
    if (!error)
        return false;
    using Kind = cloud::ZavovozCloudClientError::Kind;
    if (error->kind() == Kind::notConnected)
        return true;
    return error->kind() == Kind::server
        && (error->statusCode() == 401 || error->code() == QLatin1String("auth_required")
            || error->code() == QLatin1String("unauthorized"));
}

QString cloudFailureText(const std::exception_ptr& failure, const QString& fallback)
{
    return CloudRequests::failureText(failure, fallback);
}

} // namespace zavovoz
