#include "Store/Services/ClerkCloudSignIn.h"

#include "Cloud/ZavovozCloudClerkAuth.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>

namespace zavovoz {

ClerkCloudSignIn::ClerkCloudSignIn(std::shared_ptr<cloud::ZavovozCloudClerkAuth> auth)
    : m_auth(std::move(auth))
{
}

bool ClerkCloudSignIn::hasAuthenticatedSession() const { return m_auth->hasAuthenticatedSession(); }

bool ClerkCloudSignIn::isConfigured() const { return m_auth->isConfigured(); }

bool ClerkCloudSignIn::isLoaded() const
{
    const cloud::ClerkIdentityClient* client = m_auth->client();
    return !m_auth->isConfigured() || (client && client->isLoaded());
}

void ClerkCloudSignIn::resetIdentityClient() { m_auth->resetIdentityClient(); }

void ClerkCloudSignIn::removeLegacySessionSecret() { m_auth->removeLegacySessionKeychainItem(); }

bool ClerkCloudSignIn::completeInvitationTicket(
    const std::optional<QString>& ticket, const std::optional<QString>& status)
{
    return m_auth->completeInvitationTicket(ticket, status);
}

bool ClerkCloudSignIn::acceptPendingTeamInvitation(const std::optional<QString>& projectInviteID)
{
    return m_auth->acceptPendingOrganizationInvitation(projectInviteID);
}

void ClerkCloudSignIn::activateTeam(const QString& organizationID) { m_auth->activateOrganization(organizationID); }

void ClerkCloudSignIn::ensureActiveTeam()
{
    m_auth->ensureActiveOrganization(cloud::PendingTeamInvitation::leave, cloud::TeamCreation::refused);
}

void ClerkCloudSignIn::signOut()
{
    // The store does not wait for the identity client's sign-out.
    PoolTask::run(*QThreadPool::globalInstance(), [auth = m_auth] { auth->signOut(); });
}

void ClerkCloudSignIn::watchSession(QObject* context, std::function<void()> changed)
{
    // The client changes its session on the pool too; the context's thread gets the call.
    if (cloud::ClerkIdentityClient* client = m_auth->client())
        QObject::connect(client, &cloud::ClerkIdentityClient::stateChanged, context, std::move(changed));
}

void ClerkCloudSignIn::waitUntilLoaded(int timeoutMilliseconds, QObject* context, std::function<void(bool loaded)> done)
{
    if (!context || !done)
        return;
    cloud::ClerkIdentityClient* client = m_auth->client();
    if (!client) {
        done(true);
        return;
    }
    // Tested every 0.1 s on the main thread's timer, never blocking it; the limit runs on the
    // sign-in's clock, which the wait keeps alive.
    auto* timer = new QTimer(context);
    cloud::CloudWaitClock* clock = &m_auth->clock();
    const std::optional<qint64> deadline = timeoutMilliseconds >= 0
        ? std::optional<qint64>(clock->steadyMilliseconds() + timeoutMilliseconds)
        : std::nullopt;
    QObject::connect(timer, &QTimer::timeout, context, [timer, client, clock, deadline, done, auth = m_auth] {
        if (!client->isLoaded() && !(deadline && clock->steadyMilliseconds() >= *deadline))
            return;
        timer->deleteLater();
        done(client->isLoaded());
    });
    if (client->isLoaded()) {
        timer->deleteLater();
        done(true);
        return;
    }
    timer->start(100);
}

void ClerkCloudSignIn::completeSignInRedirect(const QUrl& url, QObject* context, std::function<void(bool handled)> done)
{
    cloud::ClerkIdentityClient* client = m_auth->client();
    if (!client) {
        if (context && done)
            done(false);
        return;
    }
    auto future = PoolTask::run(*QThreadPool::globalInstance(), [client, url] {
        try {
            return client->completeBrowserSignIn(url);
        } catch (const std::exception&) {
            return false;
        }
    });
    auto* watcher = new QFutureWatcher<bool>(context); // goes with its context
    QPointer<QObject> guard(context);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, future, guard, done]() mutable {
        watcher->deleteLater();
        if (guard && done)
            done(future.result());
    });
    watcher->setFuture(future);
}

} // namespace zavovoz
