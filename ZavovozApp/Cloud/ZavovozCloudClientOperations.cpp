#include "Cloud/CloudHTTPExchange.h"
#include "Cloud/ZavovozCloudClient.h"

namespace zavovoz::cloud {

namespace {

using Endpoint = ZavovozAPIEndpoint;
using EndpointKind = ZavovozAPIEndpoint::Kind;

const QString getMethod = QStringLiteral("GET");
const QString postMethod = QStringLiteral("POST");
const QString putMethod = QStringLiteral("PUT");
const QString patchMethod = QStringLiteral("PATCH");
const QString deleteMethod = QStringLiteral("DELETE");

struct ProjectsAnswer {
    QList<ZavovozCloudProjectSummary> projects;
    static auto fields() { return std::make_tuple(field("projects", &ProjectsAnswer::projects)); }
};

struct ProjectAnswer {
    ZavovozCloudProjectSummary project;
    static auto fields() { return std::make_tuple(field("project", &ProjectAnswer::project)); }
};

struct RenameRequest {
    QString name;
    static auto fields() { return std::make_tuple(field("name", &RenameRequest::name)); }
};

struct EditLockReleaseRequest {
    std::optional<QString> lockToken;
    static auto fields() { return std::make_tuple(field("lockToken", &EditLockReleaseRequest::lockToken)); }
};

template <class T> std::optional<QJsonValue> bodyOf(const T& record) { return json::write(record); }

} // namespace

ZavovozCloudBootstrapResponse ZavovozCloudClient::fetchBootstrap() const
{
    return request<ZavovozCloudBootstrapResponse>(Endpoint::fixed(EndpointKind::bootstrap), getMethod);
}

void ZavovozCloudClient::completeOnboarding(const ZavovozCloudOnboardingRequest& request) const
{
    data(Endpoint::fixed(EndpointKind::onboarding), postMethod, {}, bodyOf(request), SessionToken::refreshed);
}

QList<ZavovozCloudProjectSummary> ZavovozCloudClient::fetchProjects() const
{
    return request<ProjectsAnswer>(Endpoint::fixed(EndpointKind::projects), getMethod).projects;
}

ZavovozCloudProjectEnvelope ZavovozCloudClient::createProject(const ZavovozCloudCreateProjectRequest& body) const
{
    return request<ZavovozCloudProjectEnvelope>(Endpoint::fixed(EndpointKind::projects), postMethod, {}, bodyOf(body));
}

ZavovozCloudProjectEnvelope ZavovozCloudClient::project(const QUuid& id, std::optional<qint64> sinceVersion) const
{
    QList<CloudQueryParameter> query;
    if (sinceVersion)
        query.append({ QStringLiteral("sinceVersion"), QString::number(*sinceVersion) });
    return request<ZavovozCloudProjectEnvelope>(Endpoint::project(id), getMethod, query);
}

ZavovozCloudProjectSummary ZavovozCloudClient::renameProject(const QUuid& id, const QString& name) const
{
    return request<ProjectAnswer>(Endpoint::project(id), patchMethod, {}, bodyOf(RenameRequest { name })).project;
}

void ZavovozCloudClient::deleteProject(const QUuid& id) const
{
    data(Endpoint::project(id), deleteMethod, {}, std::nullopt);
}

ZavovozCloudSaveResponse ZavovozCloudClient::saveChanges(
    const QUuid& projectID, const ZavovozCloudSaveChangesRequest& body) const
{
    return request<ZavovozCloudSaveResponse>(Endpoint::projectChanges(projectID), postMethod, {}, bodyOf(body));
}

ZavovozCloudSaveResponse ZavovozCloudClient::saveSnapshot(
    const QUuid& projectID, const ZavovozCloudSaveProjectRequest& body) const
{
    return request<ZavovozCloudSaveResponse>(Endpoint::projectSnapshot(projectID), putMethod, {}, bodyOf(body));
}

ZavovozCloudEditLockResponse ZavovozCloudClient::acquireEditLock(const QUuid& projectID) const
{
    return request<ZavovozCloudEditLockResponse>(Endpoint::projectLock(projectID), postMethod);
}

void ZavovozCloudClient::releaseEditLock(const QUuid& projectID, const std::optional<QString>& lockToken) const
{
    data(Endpoint::projectLock(projectID), deleteMethod, {}, bodyOf(EditLockReleaseRequest { lockToken }));
}

ZavovozCloudFileUploadTokenResponse ZavovozCloudClient::fileUploadToken(
    const QUuid& projectID, const ZavovozCloudFileUploadTokenRequest& body) const
{
    return request<ZavovozCloudFileUploadTokenResponse>(
        Endpoint::projectFileUploadToken(projectID), postMethod, {}, bodyOf(body));
}

ZavovozCloudBlobUploadResult ZavovozCloudClient::uploadFile(
    const ZavovozCloudFileUploadTokenResponse& grant, const QByteArray& bytes) const
{
    const QUrl target(grant.uploadUrl, QUrl::StrictMode);
    if (grant.uploadUrl.isEmpty() || !target.isValid() || target.scheme().isEmpty() || target.host().isEmpty())
        throw ZavovozCloudClientError::invalidResponse();
    QList<QPair<QByteArray, QByteArray>> headers;
    for (auto it = grant.headers.begin(); it != grant.headers.end(); ++it)
        headers.append(QPair<QByteArray, QByteArray>(it.key().toUtf8(), it.value().toUtf8()));
    const CloudHTTPAnswer answer
        = exchangeCloudHTTP(target, grant.method.toLatin1(), headers, bytes, m_services.requestTimeoutMilliseconds);
    if (answer.failure) {
        if (answer.failure->code == CloudLoadingError::cancelled)
            throw CloudTaskCancelled();
        throw ZavovozCloudClientError::transport(answer.failure->localizedDescription);
    }
    if (!answer.status)
        throw ZavovozCloudClientError::invalidResponse();
    if (*answer.status < 200 || *answer.status > 299)
        throw ZavovozCloudClientError::server(QStringLiteral("blob_upload_failed"),
            QStringLiteral("The file could not be uploaded. Please try again."), *answer.status);
    try {
        return decodeCloudJson<ZavovozCloudBlobUploadResult>(answer.body);
    } catch (const CloudDecodingError&) {
        throw ZavovozCloudClientError::invalidResponse();
    }
}

ZavovozCloudProjectSharingResponse ZavovozCloudClient::fetchProjectSharing(const QUuid& projectID) const
{
    return request<ZavovozCloudProjectSharingResponse>(Endpoint::projectCollaborators(projectID), getMethod);
}

ZavovozCloudProjectSharingResponse ZavovozCloudClient::inviteCollaborator(
    const QUuid& projectID, const QString& email, ZavovozCloudProjectRole role) const
{
    return request<ZavovozCloudProjectSharingResponse>(Endpoint::projectInvitations(projectID), postMethod, {},
        bodyOf(ZavovozCloudInviteProjectCollaboratorRequest { email, role }));
}

ZavovozCloudResolvedProjectInvitation ZavovozCloudClient::resolveInvitation(const QUuid& id) const
{
    return request<ZavovozCloudResolvedProjectInvitation>(Endpoint::projectInvitationResolve(id), postMethod);
}

ZavovozCloudAutomationWebhookResponse ZavovozCloudClient::fetchAutomationWebhook(
    const QUuid& projectID, const QUuid& automationID) const
{
    return request<ZavovozCloudAutomationWebhookResponse>(
        Endpoint::automationWebhook(projectID, automationID), getMethod);
}

ZavovozCloudAutomationWebhookResponse ZavovozCloudClient::createAutomationWebhook(
    const QUuid& projectID, const QUuid& automationID) const
{
    return request<ZavovozCloudAutomationWebhookResponse>(
        Endpoint::automationWebhook(projectID, automationID), postMethod);
}

ZavovozCloudAutomationWebhookResponse ZavovozCloudClient::resetAutomationWebhook(
    const QUuid& projectID, const QUuid& automationID) const
{
    return request<ZavovozCloudAutomationWebhookResponse>(
        Endpoint::automationWebhookReset(projectID, automationID), postMethod);
}

ZavovozCloudAutomationWebhookResponse ZavovozCloudClient::updateAutomationWebhook(
    const QUuid& projectID, const QUuid& automationID, const ZavovozCloudAutomationWebhookUpdateRequest& body) const
{
    return request<ZavovozCloudAutomationWebhookResponse>(
        Endpoint::automationWebhook(projectID, automationID), patchMethod, {}, bodyOf(body));
}

void ZavovozCloudClient::deleteAutomationWebhook(const QUuid& projectID, const QUuid& automationID) const
{
    data(Endpoint::automationWebhook(projectID, automationID), deleteMethod, {}, std::nullopt);
}

QUrl ZavovozCloudClient::redditAuthorizationURL() const
{
    const auto answer
        = request<ZavovozCloudRedditAuthorizeResponse>(Endpoint::fixed(EndpointKind::redditAuthorize), postMethod);
    const QUrl url(answer.url, QUrl::StrictMode);
    if (answer.url.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        throw ZavovozCloudClientError::invalidResponse();
    return url;
}

ZavovozCloudRedditStatus ZavovozCloudClient::fetchRedditStatus() const
{
    return request<ZavovozCloudRedditStatus>(Endpoint::fixed(EndpointKind::redditStatus), getMethod);
}

ZavovozCloudRedditStatus ZavovozCloudClient::disconnectReddit() const
{
    return request<ZavovozCloudRedditStatus>(Endpoint::fixed(EndpointKind::redditDisconnect), postMethod);
}

QList<ZavovozCloudRedditSubreddit> ZavovozCloudClient::fetchRedditSubreddits() const
{
    return request<ZavovozCloudRedditSubredditsResponse>(Endpoint::fixed(EndpointKind::redditSubreddits), getMethod)
        .subreddits;
}

QList<ZavovozCloudRedditPost> ZavovozCloudClient::searchReddit(const ZavovozCloudRedditSearchRequest& body) const
{
    return request<ZavovozCloudRedditSearchResponse>(
        Endpoint::fixed(EndpointKind::redditSearch), postMethod, {}, bodyOf(body))
        .posts;
}

} // namespace zavovoz::cloud
