#pragma once
// What the account screens ask of a window's store about the cloud account: the sign-in and
// setup requests, the account refresh, signing out, the hosted service's web pages, inviting
// a collaborator to the open cloud project and retrying a failed background save. Holds
// nothing of its own: make one over the store where it is needed. Main thread only; the
// store outlives it (an invitation's reply checks that the store still lives).

#include "Store/Cloud/ZavovozCloudProjectRole.h"
#include "Store/Models/ZavovozCloudAuthPresentation.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class StoreContext;

class StoreCloudAccount {
public:
    explicit StoreCloudAccount(StoreContext& store)
        : m_store(store)
    {
    }

    // A new sign-in or setup request for the panel, and the status "Opened Zavovoz Cloud
    // sign in" or "Opened Zavovoz Cloud setup".
    void presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent);
    // Announcements off: with a session a background account load, without one the account
    // and the project lists cleared.
    void refreshCloudAccount();
    // Closes the open cloud project (a refused close ends it here), ends the session, removes
    // the legacy session secret and clears the account, the project lists, the sign-in
    // request, the apps' connection states and the sharing and conflict state; status
    // "Signed out of Zavovoz Cloud".
    void signOutOfCloud();
    // Opens `path` (with `queryItems`, when any) on the hosted service's base URL in the
    // browser, then shows `statusText`.
    void openCloudWebPage(
        const QString& path, const QList<QPair<QString, QString>>& queryItems, const QString& statusText);
    // The URL openCloudWebPage opens.
    static QUrl cloudWebPageURL(const QString& path, const QList<QPair<QString, QString>>& queryItems);
    // Invites the trimmed `email` as `role` to the open cloud project. `completion` gets false
    // at once when no cloud project is open, the user may not manage it, or the address is
    // empty; otherwise the sharing state loads until the reply, which shows "Project invitation
    // sent" or sets the sharing error. A reply for a project no longer open changes nothing
    // and calls nobody.
    void inviteCloudCollaborator(
        const QString& email, ZavovozCloudProjectRole role, std::function<void(bool sent)> completion);
    void retryFailedCloudSave(const QUuid& projectID);

private:
    void finishSignOut();

    StoreContext& m_store;
};

} // namespace zavovoz
