#pragma once
// What the sign-in sheet reads and asks of the window and the identity service: the identity
// client's facts, the store's cloud access policy and its cloud actions. changed() is emitted
// on the main thread whenever a fact may have changed. The facts and the quick actions are
// main-thread calls; finishOrganizationSetup() and finishAccountSetup() block on the network
// and are called off the main thread.

#include "Store/Cloud/ZavovozCloudAccessPolicy.h"

#include <QObject>
#include <QString>
#include <optional>

namespace zavovoz {

class ZavovozCloudAuthSheetHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isIdentityConfigured() const = 0;
    virtual bool isIdentityLoaded() const = 0;
    virtual std::optional<QString> signedInUserID() const = 0;
    virtual std::optional<QString> signedInUserEmail() const = 0;
    virtual ZavovozCloudAccessPolicy cloudAccessPolicy() const = 0;
    // An invitation link left a ticket that would sign in to the account it names.
    virtual bool hasPendingInvitationTicket() const = 0;

    virtual void refreshCloudAccount() = 0;
    virtual void signOutOfCloud() = 0;
    virtual void continueAfterCloudAuth(const std::optional<QString>& nextIntent) = 0;
    // The person agreed to the pending invitation link: its ticket, if any, signs in, and the
    // invitation is accepted.
    virtual void acceptProjectInvitation() = 0;
    // The person turned the invitation link down.
    virtual void declineProjectInvitation() = 0;
    // Opens the hosted sign-in page in the system browser.
    virtual void startBrowserSignIn() = 0;

    // True when the session waited for a team and team selection ran. Throws.
    virtual bool finishOrganizationSetup() = 0;
    // Makes sure a team is active, then reports the answer to the service with a fresh token.
    // Throws.
    virtual void finishAccountSetup(const QString& heardAboutUs) = 0;

signals:
    void changed();
};

} // namespace zavovoz
