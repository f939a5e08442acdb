/*
 * Stands between the sign-in sheet and the app, passing each question and action on to the sign-in
 * service or the store and answering from their current state. Changes in either source are
 * funnelled into the one changed signal, which does not say what changed, so a listener has to ask
 * the getters again. The Clerk client can be null, and the identity getters then answer as if
 * nobody were signed in.
 */
#include "CloudSignIn/StoreCloudAuthSheetHost.h"

#include "Cloud/ZavovozCloudClerkAuth.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Services/ClerkCloudSignIn.h"

#include <QDesktopServices>

namespace zavovoz {

StoreCloudAuthSheetHost::StoreCloudAuthSheetHost(SpreadsheetStore& store, ClerkCloudSignIn& signIn, QObject* parent)
    : ZavovozCloudAuthSheetHost(parent)
    , m_store(store)
    , m_signIn(signIn)
{
    // The queued connection delivers the change through this object's event loop, after the
    // emitting call has moved on, so listeners don't run in the middle of the client's own update.
    if (cloud::ClerkIdentityClient* client = m_signIn.clerk().client())
        connect(client, &cloud::ClerkIdentityClient::stateChanged, this, &ZavovozCloudAuthSheetHost::changed,
            Qt::QueuedConnection);
    CloudIdentityModel& identity = m_store.cloudIdentity();
    // The braced list compiles only while all four signals have the same pointer-to-member type; a
    // signal with other parameters needs its own connect.
    for (auto signal :
        { &CloudIdentityModel::cloudAccountChanged, &CloudIdentityModel::cloudAccountLoadErrorMessageChanged,
            &CloudIdentityModel::hasLoadedInitialCloudDataChanged,
            &CloudIdentityModel::cloudInitializationUnavailableChanged })
        connect(&identity, signal, this, &ZavovozCloudAuthSheetHost::changed);
}

bool StoreCloudAuthSheetHost::isIdentityConfigured() const { return m_signIn.isConfigured(); }

bool StoreCloudAuthSheetHost::isIdentityLoaded() const
{
    const cloud::ClerkIdentityClient* client = m_signIn.clerk().client();
    return client && client->isLoaded();
}

std::optional<QString> StoreCloudAuthSheetHost::signedInUserID() const
{
    const cloud::ClerkIdentityClient* client = m_signIn.clerk().client();
    const std::optional<cloud::ClerkUser> user = client ? client->user() : std::nullopt;
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

std::optional<QString> StoreCloudAuthSheetHost::signedInUserEmail() const
{
    const cloud::ClerkIdentityClient* client = m_signIn.clerk().client();
    const std::optional<cloud::ClerkUser> user = client ? client->user() : std::nullopt;
    // The empty check also protects the first() at the end, which needs at least one address.
    if (!user || user->emailAddresses.isEmpty())
        return std::nullopt;
    // Prefers the primary address and otherwise takes the first. With ids 1 and 2 and primary 2
    // the second is returned; with no primary, or one that matches neither, the first.
    for (const cloud::ClerkEmailAddress& address : user->emailAddresses) {
        if (user->primaryEmailAddressID && address.id == *user->primaryEmailAddressID)
            return address.emailAddress;
    }
    return user->emailAddresses.first().emailAddress;
}

ZavovozCloudAccessPolicy StoreCloudAuthSheetHost::cloudAccessPolicy() const
{
    return m_store.editGate().cloudAccessPolicy();
}

void StoreCloudAuthSheetHost::refreshCloudAccount() { m_store.cloudBridge().refreshCloudAccount(); }

void StoreCloudAuthSheetHost::signOutOfCloud() { m_store.cloudAccount().signOutOfCloud(); }

void StoreCloudAuthSheetHost::continueAfterCloudAuth(const std::optional<QString>& nextIntent)
{
    m_store.cloudBridge().continueAfterCloudAuth(nextIntent);
}

bool StoreCloudAuthSheetHost::hasPendingInvitationTicket() const
{
    return m_store.cloudBridge().hasPendingInvitationTicket();
}

void StoreCloudAuthSheetHost::acceptProjectInvitation() { m_store.cloudBridge().confirmCloudInvitation(); }

void StoreCloudAuthSheetHost::declineProjectInvitation() { m_store.cloudBridge().declineCloudInvitation(); }

void StoreCloudAuthSheetHost::startBrowserSignIn()
{
    // Without a client there is no address to open, and the call does nothing.
    if (cloud::ClerkIdentityClient* client = m_signIn.clerk().client())
        QDesktopServices::openUrl(client->beginBrowserSignIn());
}

bool StoreCloudAuthSheetHost::finishOrganizationSetup() { return m_signIn.clerk().finishOrganizationSetup(); }

void StoreCloudAuthSheetHost::finishAccountSetup(const QString& heardAboutUs)
{
    // Comes first, so that the onboarding request is sent only once the organization step has
    // returned; if this throws, nothing is posted.
    m_signIn.clerk().ensureActiveOrganization(cloud::PendingTeamInvitation::accept, cloud::TeamCreation::allowed);
    cloud::ZavovozCloudClient::Services services;
    // Only the token source is set; the other services keep their defaults. The client is local to
    // this call.
    services.tokens = m_signIn.shared();
    const cloud::ZavovozCloudClient client(services);
    cloud::ZavovozCloudOnboardingRequest request;
    request.heardAboutUs = heardAboutUs;
    // Nothing is caught here, so an error thrown by either step reaches the caller.
    client.completeOnboarding(request);
}

} // namespace zavovoz
