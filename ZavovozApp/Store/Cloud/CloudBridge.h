#pragma once
// The cloud operations the store core calls: account refresh, the sign-in request, noting an
// interaction with the open cloud project and taking its edit lock. The cloud bridge supplies
// the real one; LocalCloudBridge is the store of a window with no cloud client: it keeps the
// models as a signed-out user with no cloud project sees them.
// One per store, owned by it; main thread only.

#include "Store/Cloud/ZavovozCloudProjectRole.h"
#include "Store/Context/SaveCompletion.h"
#include "Store/Models/ZavovozCloudAuthPresentation.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

namespace cloud {
class CloudCancellation;
class ZavovozCloudClient;
} // namespace cloud

class StoreContext;
class CloudState;
class DocumentState;
class Workbook;
struct ZavovozCloudAccessPolicy;

// What a cloud save sends: change operations when they may do, or a whole snapshot.
enum class CloudSaveForm { asNeeded, fullSnapshot };

// A refresh of the cloud project list that finds one running: it waits for that one, or
// starts over.
enum class CloudListRefresh { joinRunning, restart };

// Who asks for the open cloud project's newer state: the user sees the refresh's progress and
// refusals, and is not held to the spacing of automatic refreshes.
enum class CloudProjectRefresh { automatic, userInitiated };

// What a new cloud project may carry besides its name, workbook and status line.
struct CloudProjectCreationOptions {
    // The assistant's artifact the project was drafted from, sent with the request.
    std::optional<QUuid> aiArtifactID;
    // The opened project's status line, from the name the service gave the project; none: the
    // status given with the request.
    std::function<QString(const QString& createdName)> statusForCreatedName;
    // Cancelled by the time the answer arrives: nothing opens and the creation fails as
    // cancelled (the project the service made stays in the list).
    std::shared_ptr<cloud::CloudCancellation> cancellation;
};

class CloudBridge {
public:
    virtual ~CloudBridge() = default;
    // With a session: starts the account refresh unless one runs; without: clears the account
    // and the cloud project lists.
    virtual void refreshCloudAccount() = 0;
    // Asks for the sign-in or setup sheet with a new presentation and says so in the status
    // (cloudAuthOpenedStatus).
    virtual void presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent) = 0;
    // While a cloud project is open, its last interaction becomes now.
    virtual void noteCloudProjectInteraction() = 0;
    // Starts taking the open cloud project's edit lock when that is possible; never waits.
    virtual void ensureCloudEditLock() = 0;
    // Saves the open cloud project (a full snapshot when forced); `done` runs on the main
    // thread when the save has finished, or at once when it is not awaited.
    virtual void saveActiveZavovozCloudProject(
        SaveCompletion completion, CloudSaveForm form, std::function<void()> done)
    {
        Q_UNUSED(completion);
        Q_UNUSED(form);
        if (done)
            done();
    }
    // The debounced cloud save: a patch of change operations when it may be one.
    virtual void autosaveActiveCloudProject() { }

    // --- what closing, quitting and the start screen ask of the cloud side ---
    // Hands what the open cloud project has not sent yet to a background flush that outlives
    // the close; false when nothing is pending. Either way no save of the open project is
    // sent after this, and the answers of one out now are those of a project left behind.
    virtual bool startBackgroundFlushOfActiveProject() { return false; }
    // `then` once every background flush started so far is on disk, where a process that
    // ends meanwhile leaves it for the next run; at once when none is being written.
    virtual void afterCloudFlushesOnDisk(std::function<void()> then)
    {
        if (then)
            then();
    }
    virtual void releaseCloudEditLock() { }
    virtual void clearCloudSharingState() { }
    // Saves `workbook` as a new local library project named `name`; false when that failed.
    virtual bool createLocalRecoveryCopy(const Workbook& workbook, const QString& name)
    {
        Q_UNUSED(workbook);
        Q_UNUSED(name);
        return false;
    }
    // Stops the cloud autosave, clears the syncing flags, sets the sign-in status and asks
    // for the sign-in.
    virtual void cloudAuthenticationLostSaveMessage() { }
    virtual void openCloudProject(const QUuid& id) { Q_UNUSED(id); }
    virtual void deleteCloudProject(const QUuid& id) { Q_UNUSED(id); }
    virtual void refreshCloudProjects(CloudListRefresh refresh) { Q_UNUSED(refresh); }
    // The open cloud project's newer state, when there is one to fetch.
    virtual void refreshActiveCloudProject(CloudProjectRefresh asker) { Q_UNUSED(asker); }
    // A "zavovoz://cloud-refresh" link: an invitation is kept and asked about in the sign-in
    // sheet; otherwise, without a session, asks for the sign-in with the link's next intent;
    // with one refreshes the account and then announces the intent.
    virtual void handleCloudRefreshLink(const QUrl& url) { Q_UNUSED(url); }
    // --- invitation links: nothing happens until the person agrees in the sign-in sheet ---
    // The person agreed to the pending invitation: its ticket signs in, then it is accepted.
    virtual void confirmCloudInvitation() { }
    // The person turned the pending invitation down; it is forgotten.
    virtual void declineCloudInvitation() { }
    // The pending invitation carries a ticket that would sign in to the account it names.
    virtual bool hasPendingInvitationTicket() const { return false; }
    // The client the bridge reaches the hosted service through; none without one.
    virtual std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient() const { return {}; }
    // Renames the open cloud project to the trimmed `name` and tells the hosted service.
    virtual void renameActiveCloudProject(const QString& name) { Q_UNUSED(name); }
    // Sends the snapshot of `workbook` as a new cloud project named `name` (its size checked
    // before anything is sent) and opens the answer with the status line `status`; opening
    // failures are the opening's own alerts. `done` runs on the main thread with the failure
    // of the check, the request or the answer's decoding, or none. Without a cloud client
    // every creation fails.
    virtual void createCloudProject(const QString& name, const Workbook& workbook, const QString& status,
        std::function<void(std::exception_ptr failure)> done, const CloudProjectCreationOptions& options = {});
    // --- what the share flow and the cloud banners ask of the cloud side ---
    // Moves the open local project to the cloud; `completion` runs on the main thread with
    // the failure's message, or none once the project is in the cloud. Never called when no
    // project is open. Without a cloud client every move fails.
    virtual void moveActiveProjectToCloud(std::function<void(std::optional<QString> failure)> completion)
    {
        if (completion)
            completion(QStringLiteral("Zavovoz Cloud is not available."));
    }
    // Loads the collaborators and invitations of the open cloud project when the user may
    // manage it; with none open, clears the sharing state.
    virtual void loadCloudSharing() { }
    // Takes over the expired edit lock of another editor, in the background.
    virtual void takeOverCloudEditLock() { }
    // Resolve the pending conflict: a recovery copy, then the latest cloud version; or the
    // unsaved version kept as a local project and opened.
    virtual void refreshAfterCloudConflict() { }
    virtual void keepLocalCopyAfterCloudConflict() { }
    // The open cloud project saved as a new local project, which the window then shows.
    virtual void saveCloudRecoveryCopy() { }

    // The first step of signing out: closes the open cloud project (its edits flushed in the
    // background); `done` gets whether sign-out may go on (false when the close was refused).
    virtual void closeForSignOut(std::function<void(bool proceed)> done)
    {
        if (done)
            done(true);
    }
    // The cloud side of signing out, once the project is closed: the edit lock released, the
    // running refreshes cancelled, the apps' connection states and the cached cloud projects
    // dropped. The identity client and the models are the caller's (StoreCloudAccount).
    virtual void signOutOfCloud() { }
    // Sends the invitation of `email` (trimmed, not empty) as `role` to the cloud project
    // `projectID`, replacing the project's collaborator and invitation lists with the reply's
    // on success. `done` runs on the main thread with the failure, or none. Without a cloud
    // client every invitation fails.
    virtual void sendCloudCollaboratorInvitation(const QUuid& projectID, const QString& email,
        ZavovozCloudProjectRole role, std::function<void(std::exception_ptr failure)> done);
    // Runs the failed background save of the cloud project `projectID` once more, recording
    // `saving` as its status, while that save is still pending; otherwise nothing.
    virtual void retryFailedCloudSave(const QUuid& projectID) { Q_UNUSED(projectID); }
    // Runs `done` on the main thread once the background flushes running now have finished.
    virtual void waitForBackgroundCloudFlushes(std::function<void()> done)
    {
        if (done)
            done();
    }

    // --- sign-in completion and the account menu ---
    // The sign-in or setup sheet finished: the next intent's follow-up. Without a cloud client
    // only the intent's notification is posted.
    virtual void continueAfterCloudAuth(const std::optional<QString>& nextIntent) { Q_UNUSED(nextIntent); }
    // The account menu's cloud status action: a retry, a refresh or the sheet the policy asks for.
    virtual void openCloudStatus(const ZavovozCloudAccessPolicy& policy);
    // Clears the unavailable state and the load error and loads the account again.
    virtual void retryCloudConnection() { refreshCloudAccount(); }
    // Removes the cloud toast at once.
    virtual void dismissCloudToast() { }

    // --- webhooks of the open cloud project's automations ---
    // Fetches the automation's webhook record unless a request for it is in flight.
    virtual void loadAutomationWebhook(const QUuid& automationID) { Q_UNUSED(automationID); }
    // Loads the webhook of every automation of the open cloud project that a webhook starts
    // (after the project was refreshed).
    virtual void loadWebhooksOfWebhookAutomations() { }
    // These three need an open cloud project the member may edit, and say so in an alert.
    virtual void createAutomationWebhook(const QUuid& automationID) { Q_UNUSED(automationID); }
    virtual void resetAutomationWebhook(const QUuid& automationID) { Q_UNUSED(automationID); }
    virtual void setAutomationWebhookEnabled(bool enabled, const QUuid& automationID)
    {
        Q_UNUSED(enabled);
        Q_UNUSED(automationID);
    }

    static inline const QString acceptInvitationIntent = QStringLiteral("accept-invitation");
    static inline const QString migrateLibraryIntent = QStringLiteral("migrate-library");
    static inline const QString shareActiveProjectIntent = QStringLiteral("share-active-project");
    // After a sign-in or a cloud-refresh link that carried `intent`: posts the settings-page
    // notification for "migrate-library" and the share-resume one for "share-active-project",
    // with the store's object as the object; any other intent posts nothing.
    static void announceCloudAuthIntent(DocumentState& store, const std::optional<QString>& intent);
    // The status a request for the sign-in sheet leaves: "Opened Zavovoz Cloud setup" or
    // "Opened Zavovoz Cloud sign in".
    static QString cloudAuthOpenedStatus(ZavovozCloudAuthPresentationMode mode);
};

class LocalCloudBridge final : public CloudBridge {
public:
    explicit LocalCloudBridge(StoreContext& store);
    void refreshCloudAccount() override;
    void presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent) override;
    void noteCloudProjectInteraction() override;
    void ensureCloudEditLock() override { }
    void handleCloudRefreshLink(const QUrl& url) override;
    void continueAfterCloudAuth(const std::optional<QString>& nextIntent) override;
    // No cloud project can be open without a client: each says what to do first.
    void createAutomationWebhook(const QUuid& automationID) override;
    void resetAutomationWebhook(const QUuid& automationID) override;
    void setAutomationWebhookEnabled(bool enabled, const QUuid& automationID) override;

    static inline const QString noCloudProjectWebhookMessage
        = QStringLiteral("Move this project to Zavovoz Cloud before adding a webhook.");

private:
    StoreContext& m_store;
    CloudState& m_cloud;
};

} // namespace zavovoz
