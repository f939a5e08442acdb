#pragma once
// Our own small client of the hosted identity service, over its HTTP interface under a base
// URL setting: the loaded state, the current session and user, session tokens with their own
// cache, teams and invitations, ticket and browser sign-in, sign-out. The client's session
// material (its client token) lives in the credential store under the keychain service, never
// in a file and never in a log. Blocking calls on the calling thread; the state is guarded,
// so any thread may read it. stateChanged() is emitted on the thread that changed it.

#include "Support/CredentialStore.h"
#include "Support/ZavovozError.h"

#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz::cloud {

struct ClerkSession {
    QString id;
    QString status; // "active", "pending", "ended", …; only "active" counts as signed in
    QStringList tasks; // pending tasks, e.g. "choose-organization"
    std::optional<QString> lastActiveOrganizationID;
};

struct ClerkEmailAddress {
    QString id;
    QString emailAddress;
};

struct ClerkOrganizationMembership {
    QString organizationID;
    QString organizationName;
};

struct ClerkUser {
    QString id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QList<ClerkEmailAddress> emailAddresses;
    std::optional<QString> primaryEmailAddressID;
    QList<ClerkOrganizationMembership> organizationMemberships;
    bool createOrganizationEnabled = false;
};

struct ClerkOrganizationInvitation {
    QString id;
    QString organizationID;
    QJsonValue publicMetadata;
};

struct ClerkClientOptions {
    QString logLevel = QStringLiteral("error");
    bool telemetryEnabled = true;
    QString keychainService;
    QString redirectURL = QStringLiteral("zavovoz://clerk-auth");
    QString callbackURLScheme = QStringLiteral("zavovoz");
    bool watchConnectivity = false;
};

// The identity service's own error, with its code ("session_not_found", …) and the HTTP
// status of its answer (0 when no answer came).
class ClerkAPIError : public ZavovozError {
public:
    ClerkAPIError(QString code, QString message, int httpStatus = 0);
    const QString& code() const noexcept { return m_code; }
    int httpStatus() const noexcept { return m_httpStatus; }
    // No answer came (the service could not be reached, or not in time), or the service
    // answered that it is in trouble: the same request may succeed later.
    bool isUnreachable() const noexcept;

private:
    QString m_code;
    int m_httpStatus = 0;
};

class ClerkIdentityClient : public QObject {
    Q_OBJECT
public:
    static constexpr const char* baseURLVariable = "ZAVOVOZ_IDENTITY_BASE_URL";
    // The environment's ZAVOVOZ_IDENTITY_BASE_URL, else the "Zavovoz.cloud.identityBaseURL"
    // setting, else the product's accounts host.
    static QUrl configuredBaseURL();
    // The account under which the client token is kept in the credential store.
    static QString clientTokenAccount();

    // `clock`: a steady clock in milliseconds for each answer's whole time (none: the system's).
    ClerkIdentityClient(QUrl baseURL, std::shared_ptr<CredentialStore> credentials, QObject* parent = nullptr,
        std::function<qint64()> clock = {});

    // Takes the key and options, then tries to load the client's state: true once loaded (the
    // service answered, a signed-out answer included). A service that cannot be reached leaves
    // the client not loaded and unreachable until a later load gets through.
    bool configure(const QString& publishableKey, const ClerkClientOptions& options);
    // Loads the state again after an unreachable service; the same answer as configure's.
    bool load();
    // Runs against the key again with the stored session discarded; throws on failure.
    void reconfigure(const QString& publishableKey, const ClerkClientOptions& options);
    // Forgets the stored client token and the state; never throws.
    void clearStoredItems();

    bool isLoaded() const;
    // The last load could not reach the service and the client has not loaded yet.
    bool isUnreachable() const;
    std::optional<ClerkSession> session() const;
    std::optional<ClerkUser> user() const;

    // The current session's token (none without an active session). The client's cache
    // answers unless `skipCache` or the cached token expires within `expirationBufferSeconds`.
    // Throws ClerkAPIError, or CloudTaskCancelled when the current work is cancelled.
    std::optional<QString> sessionToken(bool skipCache, int expirationBufferSeconds, int timeoutMilliseconds);

    QList<ClerkOrganizationInvitation> userOrganizationInvitations(int offset, int limit, const QString& status);
    // The accepted invitation's organization identifier.
    QString acceptOrganizationInvitation(const ClerkOrganizationInvitation& invitation);
    QList<ClerkOrganizationMembership> userOrganizationMemberships(int offset, int limit);
    // The new organization's identifier.
    QString createOrganization(const QString& name);
    void setActive(const QString& sessionID, const std::optional<QString>& organizationID);
    // Reads the state again; throws.
    void reload();
    // The created session's identifier, none when the attempt created none.
    std::optional<QString> signInWithTicket(const QString& ticket);
    std::optional<QString> signUpWithTicket(const QString& ticket);
    // The hosted sign-in page for the system browser. The page returns to the redirect URL
    // with a one-time code and the state given here; only that state is accepted back.
    QUrl beginBrowserSignIn();
    // True when `url` is the redirect of the sign-in begun here and it completed.
    bool completeBrowserSignIn(const QUrl& url);
    void signOut();

signals:
    void stateChanged();

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QByteArray call(const QByteArray& method, const QString& path, const QList<QPair<QString, QString>>& query,
        const std::optional<QByteArray>& body, int timeoutMilliseconds = 30000);
    void applyClientState(const QByteArray& body);
    std::optional<QString> completeAttempt(const QByteArray& body);
    void storeClientToken(const QString& token);

    const QUrl m_baseURL;
    const std::shared_ptr<CredentialStore> m_credentials;
    const std::function<qint64()> m_clock;
    mutable QMutex m_mutex;
    QString m_publishableKey;
    ClerkClientOptions m_options;
    bool m_loaded = false;
    bool m_unreachable = false;
    std::optional<ClerkSession> m_session;
    std::optional<ClerkUser> m_user;
    QString m_cachedToken;
    qint64 m_cachedTokenExpiresAt = 0;
    QString m_pendingBrowserState;
    std::optional<QString> m_clientToken; // read from the credential store once
};

} // namespace zavovoz::cloud
