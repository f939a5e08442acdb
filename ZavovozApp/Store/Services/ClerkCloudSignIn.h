#pragma once
// The store's sign-in over the identity service's client: the session facts, the wait for
// the client to load, the browser sign-in's redirect and sign-out, with the network work on
// the pool and the answers back on the main thread. One per process; main thread.

#include "Store/Services/CloudSignIn.h"

#include <memory>

namespace zavovoz {

namespace cloud {
class ZavovozCloudClerkAuth;
}

class ClerkCloudSignIn final : public CloudSignIn {
public:
    explicit ClerkCloudSignIn(std::shared_ptr<cloud::ZavovozCloudClerkAuth> auth);

    cloud::ZavovozCloudClerkAuth& clerk() const { return *m_auth; }
    const std::shared_ptr<cloud::ZavovozCloudClerkAuth>& shared() const { return m_auth; }

    bool hasAuthenticatedSession() const override;
    void signOut() override;
    void watchSession(QObject* context, std::function<void()> changed) override;
    void removeLegacySessionSecret() override;
    bool isConfigured() const override;
    bool isLoaded() const override;
    void resetIdentityClient() override;
    bool completeInvitationTicket(const std::optional<QString>& ticket, const std::optional<QString>& status) override;
    bool acceptPendingTeamInvitation(const std::optional<QString>& projectInviteID) override;
    void activateTeam(const QString& organizationID) override;
    void ensureActiveTeam() override;
    void waitUntilLoaded(int timeoutMilliseconds, QObject* context, std::function<void(bool loaded)> done) override;
    void completeSignInRedirect(const QUrl& url, QObject* context, std::function<void(bool handled)> done) override;

private:
    std::shared_ptr<cloud::ZavovozCloudClerkAuth> m_auth;
};

} // namespace zavovoz
