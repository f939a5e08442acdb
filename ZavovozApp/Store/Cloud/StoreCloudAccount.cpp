#include "Store/Cloud/StoreCloudAccount.h"

#include "Store/Cloud/CloudAPIBaseURL.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudSignIn.h"
#include "Store/Services/FilePanels.h"
#include "Support/TextServices.h"
#include "Support/ZavovozError.h"

#include <QPointer>
#include <QUrlQuery>

#include <exception>

namespace zavovoz {

namespace {

QString invitationFailureText(const std::exception_ptr& failure)
{
    // Only the typed errors carry a sentence for the user; anything else gets the plain one.
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        if (!error.description().isEmpty())
            return error.description();
    } catch (...) {
    }
    return QStringLiteral("Project invitation could not be sent.");
}

} // namespace

void StoreCloudAccount::presentCloudAuth(
    ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent)
{
    m_store.cloudBridge().presentCloudAuth(mode, nextIntent);
}

void StoreCloudAccount::refreshCloudAccount() { m_store.cloudBridge().refreshCloudAccount(); }

void StoreCloudAccount::signOutOfCloud()
{
    // The open cloud project goes first, its last changes out while the session still lives;
    // a refused close leaves everything as it was.
    StoreContext* store = &m_store;
    QPointer<QObject> alive(m_store.storeObject());
    m_store.cloudBridge().closeForSignOut([store, alive](bool proceed) {
        if (alive && proceed)
            StoreCloudAccount(*store).finishSignOut();
    });
}

void StoreCloudAccount::finishSignOut()
{
    m_store.cloudBridge().signOutOfCloud();
    m_store.cloudSignIn().signOut();
    m_store.cloudSignIn().removeLegacySessionSecret();

    CloudIdentityModel& identity = m_store.cloudIdentity();
    identity.cloudAccountRefreshRequestID.reset();
    identity.cloudProjectsRefreshRequestID.reset();
    identity.setCloudAccount(std::nullopt);
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.setCloudProjects({});
    identity.setCachedCloudProjects({});
    identity.setLocallyDeletedCloudProjectIDs({});
    identity.setHasLoadedInitialCloudData(true);
    identity.setPendingCloudLibraryMigrationPrompt(false);

    CloudSessionModel& session = m_store.cloudSession();
    session.setCloudAuthPresentation(std::nullopt);
    m_store.cloudBridge().clearCloudSharingState();
    session.setIsCloudSharingLoading(false);
    session.setCloudSharingErrorMessage(std::nullopt);
    session.setZavovozCloudConflictState(std::nullopt);
    session.setIsZavovozCloudRefreshing(false);
    m_store.setStatusText(QStringLiteral("Signed out of Zavovoz Cloud"));
}

QUrl StoreCloudAccount::cloudWebPageURL(const QString& path, const QList<QPair<QString, QString>>& queryItems)
{
    const QUrl base = CloudAPIBaseURL::url();
    QUrl url = base;
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!queryItems.isEmpty()) {
        QUrlQuery query;
        query.setQueryItems(queryItems);
        url.setQuery(query);
    }
    if (url.isValid())
        return url;
    // A base that cannot take the path as given: the path goes after the base's own.
    QUrl appended = base;
    appended.setPath(base.path() + path);
    return appended;
}

void StoreCloudAccount::openCloudWebPage(
    const QString& path, const QList<QPair<QString, QString>>& queryItems, const QString& statusText)
{
    m_store.filePanels().openWebPage(cloudWebPageURL(path, queryItems));
    m_store.setStatusText(statusText);
}

void StoreCloudAccount::inviteCloudCollaborator(
    const QString& email, ZavovozCloudProjectRole role, std::function<void(bool sent)> completion)
{
    const QString address = TextServices::trimmed(email);
    CloudSessionModel& session = m_store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project || !project->canManage || address.isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    const QUuid projectID = project->id;
    session.setIsCloudSharingLoading(true);
    session.setCloudSharingErrorMessage(std::nullopt);
    // The reply may come after the store is gone: it checks the store's object first.
    QPointer<QObject> alive(m_store.storeObject());
    StoreContext* store = &m_store;
    m_store.cloudBridge().sendCloudCollaboratorInvitation(projectID, address, role,
        [alive, store, projectID, completion = std::move(completion)](std::exception_ptr failure) {
            if (!alive)
                return;
            CloudSessionModel& replySession = store->cloudSession();
            const auto& active = replySession.activeZavovozCloudProject();
            if (!active || active->id != projectID)
                return;
            replySession.setIsCloudSharingLoading(false);
            if (failure) {
                replySession.setCloudSharingErrorMessage(invitationFailureText(failure));
                if (completion)
                    completion(false);
                return;
            }
            store->setStatusText(QStringLiteral("Project invitation sent"));
            if (completion)
                completion(true);
        });
}

void StoreCloudAccount::retryFailedCloudSave(const QUuid& projectID)
{
    m_store.cloudBridge().retryFailedCloudSave(projectID);
}

} // namespace zavovoz
