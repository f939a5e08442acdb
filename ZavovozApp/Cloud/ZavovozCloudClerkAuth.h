#pragma once
// The application's side of the identity service, one per process: where the publishable key
// comes from, the one configuration of the client, the instance fingerprint and the reset,
// session tokens raced against their time-out, team selection and invitations, invitation
// tickets and sign-out. Every cloud feature tests isConfigured() first. Blocking operations
// on the calling thread (any thread); the state they read is the client's guarded state.

#include "Cloud/ClerkIdentityClient.h"
#include "Cloud/CloudServices.h"

#include <QHash>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QVariant>
#include <atomic>
#include <memory>
#include <optional>

namespace zavovoz::cloud {

// The process's environment, as the key lookup reads it.
struct ClerkProcessInfo {
    QHash<QString, QString> environment;
    static ClerkProcessInfo current();
};

// The application's own settings (built in, never a key by default) and its identifier.
struct ClerkBundle {
    QHash<QString, QVariant> information;
    QString identifier;
};

// Whether making a team active first accepts an invitation waiting for the user.
enum class PendingTeamInvitation { leave, accept };
// Whether a user of no team gets a new one made, or is refused.
enum class TeamCreation { refused, allowed };

class ZavovozCloudClerkAuth final : public CloudSessionTokenProvider {
public:
    struct Options {
        QUrl identityBaseURL; // empty: ClerkIdentityClient::configuredBaseURL()
        std::shared_ptr<CredentialStore> credentials;
        QString settingsFile; // empty: the application's settings
        // The clock of the token deadline, the loading retries and the wait for the load;
        // none: the system's.
        std::shared_ptr<CloudWaitClock> clock;
    };

    // The deadline of one whole token request, from its start: the wait for the client to
    // load, the stored client token's read and the identity service's answer.
    static constexpr int tokenTimeoutMilliseconds = 12'000;
    static constexpr int tokenExpirationBufferSeconds = 10;
    // The waits between loads that could not reach the identity service: 1, 2, 4, 8, 16 s, then
    // every 30 s until one gets through.
    static int loadRetryDelayMilliseconds(int failedLoads);
    static QString fingerprintSettingKey() { return QStringLiteral("Zavovoz.cloud.clerkInstanceFingerprint"); }
    static QString legacyCloudServiceName() { return QStringLiteral("app.zavovoz.cloud"); }
    static QString legacySessionAccount() { return QStringLiteral("desktop-session"); }

    explicit ZavovozCloudClerkAuth(Options options);
    ~ZavovozCloudClerkAuth() override;

    static std::optional<QString> publishableKey(const ClerkProcessInfo& processInfo, const ClerkBundle& bundle);
    // Lower-case hexadecimal SHA-256 of the key's UTF-8 bytes.
    static QString instanceFingerprint(const QString& publishableKey);

    // Attempted once; with a key, the client loads in the background, again after each wait
    // of loadRetryDelayMilliseconds while the identity service cannot be reached, and the
    // fingerprint is checked after the load.
    void configure(const ClerkProcessInfo& processInfo, const ClerkBundle& bundle);
    bool isConfigured() const { return m_isConfigured.load(); }
    bool hasAttemptedConfiguration() const { return m_hasAttemptedConfiguration.load(); }
    void resetSessionIfInstanceChanged(const QString& publishableKey);
    void resetIdentityClient(const ClerkProcessInfo& processInfo, const ClerkBundle& bundle);
    // The reset with the process information and settings of the configuration.
    void resetIdentityClient() { resetIdentityClient(m_processInfo, m_bundle); }
    // True once the client has loaded; waits at most `timeoutMilliseconds` (none: no limit),
    // keeping the calling thread's events moving.
    bool waitUntilLoaded(std::optional<int> timeoutMilliseconds);
    // Joins the background load once it has loaded (tests); the destructor ends it sooner.
    void waitForBackgroundWork();
    CloudWaitClock& clock() const { return *m_clock; }

    // Throws, besides the provider's failures, transport "cannot reach" while the identity
    // service could not be reached and the client has not loaded.
    QString sessionToken(bool forceRefresh) override;
    bool hasAuthenticatedSession() const;
    void removeLegacySessionKeychainItem();

    bool finishOrganizationSetup();
    void ensureActiveOrganization(PendingTeamInvitation invitation, TeamCreation creation);
    bool acceptPendingOrganizationInvitation(const std::optional<QString>& projectInviteID);
    void activateOrganization(const QString& id);
    void setActiveOrganization(const QString& sessionID, const QString& organizationID);
    static bool hasChooseOrganizationTask(const std::optional<QStringList>& tasks);
    QString defaultTeamName() const;

    bool completeInvitationTicket(const std::optional<QString>& ticket, const std::optional<QString>& ticketStatus);
    bool signIn(const QString& ticket);
    bool signUp(const QString& ticket);
    bool activateCreatedSession(const std::optional<QString>& sessionID);
    void signOut();

    // The client, once configured; null before.
    ClerkIdentityClient* client() const { return m_client.get(); }

private:
    ClerkClientOptions clientOptions(const ClerkBundle& bundle) const;
    void reloadIgnoringFailure();
    void loadUntilReached(const QString& key, const ClerkClientOptions& options);
    // The token once the client has loaded; what a token request does apart from its deadline.
    std::optional<QString> fetchSessionToken(bool forceRefresh);

    Options m_options;
    std::shared_ptr<CloudWaitClock> m_clock;
    std::unique_ptr<ClerkIdentityClient> m_client;
    std::unique_ptr<QThread> m_loader;
    std::shared_ptr<CloudCancellation> m_loaderCancellation = std::make_shared<CloudCancellation>();
    // Token fetches run here, so a request can give up on one that is stuck.
    QThreadPool m_tokenFetches;
    ClerkProcessInfo m_processInfo;
    ClerkBundle m_bundle;
    std::atomic_bool m_hasAttemptedConfiguration { false };
    std::atomic_bool m_isConfigured { false };
};

// Whether a failure means the sign-in is no longer valid (not a network problem or a
// rejected request). Pure; any thread.
bool isCloudAuthenticationError(const std::exception& error);

} // namespace zavovoz::cloud
