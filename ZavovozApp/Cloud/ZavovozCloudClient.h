#pragma once
// The application's one entry to the hosted service: every operation names its route, sends
// it through one pipeline (session token, URL on the configured base, the service's headers,
// gzip of large bodies, one repeat after HTTP 401, failures classified and reported) and
// returns the `data` of the answer's envelope. Operations block the calling thread until the
// answer: call them off the main thread (PoolTask::run); each may run alongside any other.
// Cancel through CloudCancellation::Scope. Holds no state besides its services.

#include "Cloud/CloudServices.h"
#include "Cloud/ZavovozAPIEndpoint.h"
#include "Cloud/ZavovozCloudProjectRecords.h"
#include "Cloud/ZavovozCloudSharingRecords.h"
#include "Cloud/ZavovozCloudZadSessionRecords.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>

namespace zavovoz::cloud {

struct CloudHTTPDeadline;

// Why URL loading delivered no answer.
enum class CloudLoadingError {
    cancelled,
    cannotConnectToHost,
    cannotFindHost,
    dnsLookupFailed,
    notConnectedToInternet,
    networkConnectionLost,
    timedOut,
    other,
};

struct CloudLoadingFailure {
    CloudLoadingError code = CloudLoadingError::other;
    QString localizedDescription;
};

struct CloudQueryParameter {
    QString name;
    std::optional<QString> value;
};

struct CloudEncodedBody {
    QByteArray payload;
    std::optional<QString> contentEncoding; // "gzip"
};

class ZavovozCloudClient {
public:
    struct Services {
        std::shared_ptr<CloudSessionTokenProvider> tokens; // none: no sign-in configured
        std::shared_ptr<CloudFailureReporter> reporter; // none: nothing is reported
        std::shared_ptr<CloudWaitClock> clock; // none: the system's
        std::optional<QString> appVersion = builtInAppVersion();
        // The longest silence of a request; a whole request ends after twice that, on the
        // clock's steady time, with the time-out's message.
        int requestTimeoutMilliseconds = 60'000;
    };

    // The application's short version string, built in.
    static std::optional<QString> builtInAppVersion();

    explicit ZavovozCloudClient(Services services);

    // --- endpoints and the pipeline ---
    // The endpoint's path on the base URL's scheme, host and port, with `queryItems`.
    static QUrl url(const ZavovozAPIEndpoint& endpoint, const QList<CloudQueryParameter>& queryItems = {});
    // The session token a request is sent with: the one held, which a refusal (401) renews for
    // one retry, or one refreshed first, which is not retried.
    enum class SessionToken { held, refreshed };
    // The request core: the body of a 2xx answer. Refuses an insecure base URL before anything
    // is fetched or sent.
    QByteArray data(const ZavovozAPIEndpoint& endpoint, const QString& method,
        const QList<CloudQueryParameter>& queryItems, const std::optional<QJsonValue>& body,
        SessionToken token = SessionToken::held) const;
    // The JSON of `body`, gzip-compressed above 1,024 bytes when that is shorter; throws
    // requestTooLarge above cloudRequestByteLimit.
    static CloudEncodedBody encodedBody(const QJsonValue& body);
    // The `data` of the answer's envelope as T; an undecodable answer is reported and throws
    // invalidResponse.
    template <class T>
    T request(const ZavovozAPIEndpoint& endpoint, const QString& method,
        const QList<CloudQueryParameter>& queryItems = {}, const std::optional<QJsonValue>& body = std::nullopt) const
    {
        return decodeEnvelope<T>(data(endpoint, method, queryItems, body), endpoint, method);
    }

    // --- failure reporting ---
    void reportFailure(
        const ZavovozCloudClientError& error, const ZavovozAPIEndpoint& endpoint, const QString& method) const;
    static bool isReportedFailure(const ZavovozCloudClientError& error);
    static QString failureSeverity(const ZavovozCloudClientError& error);
    static ZavovozCloudClientError transportError(
        const CloudLoadingFailure& failure, const QUrl& baseURL, std::optional<int> healthStatus);
    // The status of "/api/health" on the base URL's host, or none; never throws.
    std::optional<int> localHealthStatus(const QUrl& baseURL) const;

    // --- operations ---
    ZavovozCloudBootstrapResponse fetchBootstrap() const;
    void completeOnboarding(const ZavovozCloudOnboardingRequest& request) const;
    QList<ZavovozCloudProjectSummary> fetchProjects() const;
    ZavovozCloudProjectEnvelope createProject(const ZavovozCloudCreateProjectRequest& request) const;
    ZavovozCloudProjectEnvelope project(const QUuid& id, std::optional<qint64> sinceVersion = std::nullopt) const;
    ZavovozCloudProjectSummary renameProject(const QUuid& id, const QString& name) const;
    void deleteProject(const QUuid& id) const;
    ZavovozCloudSaveResponse saveChanges(const QUuid& projectID, const ZavovozCloudSaveChangesRequest& request) const;
    ZavovozCloudSaveResponse saveSnapshot(const QUuid& projectID, const ZavovozCloudSaveProjectRequest& request) const;
    ZavovozCloudEditLockResponse acquireEditLock(const QUuid& projectID) const;
    void releaseEditLock(const QUuid& projectID, const std::optional<QString>& lockToken) const;
    ZavovozCloudFileUploadTokenResponse fileUploadToken(
        const QUuid& projectID, const ZavovozCloudFileUploadTokenRequest& request) const;
    // Straight to the granted storage URL, outside the pipeline; nothing is reported.
    ZavovozCloudBlobUploadResult uploadFile(
        const ZavovozCloudFileUploadTokenResponse& grant, const QByteArray& data) const;
    ZavovozCloudProjectSharingResponse fetchProjectSharing(const QUuid& projectID) const;
    ZavovozCloudProjectSharingResponse inviteCollaborator(
        const QUuid& projectID, const QString& email, ZavovozCloudProjectRole role) const;
    ZavovozCloudResolvedProjectInvitation resolveInvitation(const QUuid& id) const;
    ZavovozCloudAutomationWebhookResponse fetchAutomationWebhook(
        const QUuid& projectID, const QUuid& automationID) const;
    ZavovozCloudAutomationWebhookResponse createAutomationWebhook(
        const QUuid& projectID, const QUuid& automationID) const;
    ZavovozCloudAutomationWebhookResponse resetAutomationWebhook(
        const QUuid& projectID, const QUuid& automationID) const;
    ZavovozCloudAutomationWebhookResponse updateAutomationWebhook(const QUuid& projectID, const QUuid& automationID,
        const ZavovozCloudAutomationWebhookUpdateRequest& request) const;
    void deleteAutomationWebhook(const QUuid& projectID, const QUuid& automationID) const;
    QUrl redditAuthorizationURL() const;
    ZavovozCloudRedditStatus fetchRedditStatus() const;
    ZavovozCloudRedditStatus disconnectReddit() const;
    QList<ZavovozCloudRedditSubreddit> fetchRedditSubreddits() const;
    QList<ZavovozCloudRedditPost> searchReddit(const ZavovozCloudRedditSearchRequest& request) const;

    // --- the assistant ---
    ZavovozCloudZadCapabilities fetchZadCapabilities() const;
    ZavovozCloudZadSession createZadSession(const QString& initialMessage) const;
    ZavovozCloudZadSession createAutomationSession(const ZavovozCloudCreateAutomationSessionRequest& request) const;
    void appendZadMessage(const QUuid& sessionID, const QString& text) const;
    ZavovozCloudZadRunStatusResponse startZadRun(const QUuid& sessionID, const QString& phase) const;
    // Polls every 2 s until the run is neither queued nor running, for at most 420 s,
    // absorbing up to 14 failed polls in a row.
    ZavovozCloudZadRunStatusResponse waitForZadRun(
        const QUuid& sessionID, const ZavovozCloudZadRunStatusResponse& initial) const;
    ZavovozCloudRunZadSessionResponse runZadSession(const QUuid& sessionID, const QString& phase) const;
    ZavovozCloudRunAutomationTurnResponse runAutomationTurn(const QUuid& sessionID) const;
    ZavovozCloudZadArtifact fetchZadArtifact(const QUuid& id) const;
    ZavovozCloudZadAutomationArtifactEnvelope fetchAutomationArtifact(const QUuid& id) const;
    void applyArtifact(const QUuid& id) const;
    static ZavovozCloudClientError zadRunError(const std::optional<QString>& code);

    static constexpr int zadPollIntervalMilliseconds = 2'000;
    static constexpr qint64 zadWaitLimitMilliseconds = 420'000;
    static constexpr int zadAbsorbedFailuresInARow = 14;

private:
    template <class T>
    T decodeEnvelope(const QByteArray& bytes, const ZavovozAPIEndpoint& endpoint, const QString& method) const
    {
        try {
            return decodeCloudJson<Envelope<T>>(bytes).data;
        } catch (const CloudDecodingError&) {
            const auto error = ZavovozCloudClientError::invalidResponse();
            reportFailure(error, endpoint, method);
            throw error;
        }
    }
    template <class T> struct Envelope {
        T data;
        static auto fields() { return std::make_tuple(field("data", &Envelope::data)); }
    };
    // The end of one request as a whole, from its start.
    CloudHTTPDeadline requestDeadline() const;
    [[noreturn]] void failTransport(
        const CloudLoadingFailure& failure, const ZavovozAPIEndpoint& endpoint, const QString& method) const;

    Services m_services;
};

} // namespace zavovoz::cloud
