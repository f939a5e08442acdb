#pragma once
// What the store asks of the identity service: whether it was configured at start-up, whether
// a session of the current user exists, and a wait for its client to finish loading. The
// sign-in subsystem supplies the real one; SignedOutCloudSignIn answers as a user who never
// signed in, with no identity service configured. One per process, shared by every store;
// main thread only.

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace zavovoz {

class CloudSignIn {
public:
    virtual ~CloudSignIn() = default;
    virtual bool hasAuthenticatedSession() const = 0;
    // Ends the signed-in session of the identity client; nothing when there is none.
    virtual void signOut() { }
    // Calls `changed` on the main thread, for as long as `context` lives, whenever the session
    // may have begun or ended: the sign-out ends it in the background, after the store has
    // already cleared the account.
    virtual void watchSession(QObject* context, std::function<void()> changed)
    {
        Q_UNUSED(context);
        Q_UNUSED(changed);
    }
    // Removes the session secret that earlier versions kept; nothing when there is none.
    virtual void removeLegacySessionSecret() { }
    // True once the identity client was configured (only when a publishable key was found).
    virtual bool isConfigured() const { return false; }
    // True once the configured client has finished loading; without one, true.
    virtual bool isLoaded() const { return true; }
    // Configures the identity client afresh and forgets its stored session, after the service
    // refused a session the client still held.
    virtual void resetIdentityClient() { }
    // Calls `done` on the main thread with whether the identity client has loaded, at the
    // latest after `timeoutMilliseconds` (a negative one: no limit); never when `context` is
    // gone by then. Without a configured service the client counts as loaded at once.
    virtual void waitUntilLoaded(int timeoutMilliseconds, QObject* context, std::function<void(bool loaded)> done)
    {
        Q_UNUSED(timeoutMilliseconds);
        if (context && done)
            done(true);
    }
    // --- invitations: blocking calls of the identity service, any thread; they throw ---
    // Signs in (or up, for the status "sign_up") with an invitation ticket; false without one.
    virtual bool completeInvitationTicket(const std::optional<QString>& ticket, const std::optional<QString>& status)
    {
        Q_UNUSED(ticket);
        Q_UNUSED(status);
        return false;
    }
    // Accepts the pending team invitation of the project invitation (the first pending one
    // without an identifier) and makes its team the session's; false when there is none.
    virtual bool acceptPendingTeamInvitation(const std::optional<QString>& projectInviteID)
    {
        Q_UNUSED(projectInviteID);
        return false;
    }
    // The session works in this team of the identity service from now on.
    virtual void activateTeam(const QString& organizationID) { Q_UNUSED(organizationID); }
    // Makes sure the session has an active team, neither accepting invitations nor creating one.
    virtual void ensureActiveTeam() { }

    // Offers `url` to the identity client as its sign-in redirect; `done` gets true when it
    // was one and the sign-in completed, false otherwise or on failure. Never when `context`
    // is gone by then.
    virtual void completeSignInRedirect(const QUrl& url, QObject* context, std::function<void(bool handled)> done)
    {
        Q_UNUSED(url);
        if (context && done)
            done(false);
    }
};

class SignedOutCloudSignIn final : public CloudSignIn {
public:
    bool hasAuthenticatedSession() const override { return false; }
};

} // namespace zavovoz
