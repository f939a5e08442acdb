#pragma once
// The cloud bridge of a window whose application has a cloud client: the account and project
// list refresh of the shared identity model, sign-in completion and sign-out, sharing and
// moving the open project to the cloud, renaming, the conflict and recovery-copy actions and
// the webhooks of the open project's automations. Every request runs on the pool through the
// window's own client and reports back on the main thread; an answer that arrives after the
// store is gone, or for a project that is no longer open, changes nothing.
// Owned by its store (made with it, before its areas: nothing here touches an area until the
// store has been built); main thread only.

#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudDeepLinks.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/CloudProjectSync.h"
#include "Store/Models/ZavovozCloudAccount.h"
#include "Store/Models/ZavovozCloudAutomationWebhook.h"
#include "Store/Models/ZavovozCloudConflictState.h"
#include "Store/Models/ZavovozCloudProjectSummary.h"
#include "Store/Models/ZavovozCloudToast.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

struct Automation;
class SpreadsheetStore;
class StoreContext;
struct AutomationTriggerOutputOption;

class ZavovozCloudBridge final : public QObject, public CloudBridge {
public:
    struct Options {
        cloud::ZavovozCloudClient::Services client;
        // The application data folder the cloud project cache lives under; empty: the
        // application's own.
        QString appDataFolder;
        // The length of a "second" of the account refresh's retry waits.
        int retrySecondMilliseconds = 1000;
        // The open project's sync (its client is the bridge's own).
        CloudProjectSync::Services sync;
    };

    // `store` is the context of a SpreadsheetStore (its storeObject() is the store).
    ZavovozCloudBridge(StoreContext& store, Options options);
    ZavovozCloudBridge(
        StoreContext& store, cloud::ZavovozCloudClient::Services services, CloudProjectSync::Services sync = {});
    ~ZavovozCloudBridge() override;

    // What the application installs in its store services: the real bridge for every store,
    // with a client of its own on these options.
    static std::function<std::unique_ptr<CloudBridge>(StoreContext&)> factory(Options options);

    const std::shared_ptr<const cloud::ZavovozCloudClient>& client() const { return m_client; }
    std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient() const override { return m_client; }

    // --- account and project list ---
    void refreshCloudAccount() override;
    void refreshCloudProjects(CloudListRefresh refresh) override;
    void cancelCloudAccountRefresh();
    void cancelCloudProjectsRefresh();
    void retryCloudConnection() override;
    void presentCloudAuth(ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent) override;

    // --- sign-in completion and sign-out ---
    void continueAfterCloudAuth(const std::optional<QString>& nextIntent) override;
    void closeForSignOut(std::function<void(bool proceed)> done) override;
    void signOutOfCloud() override;
    void dismissCloudToast() override;

    void handleCloudRefreshLink(const QUrl& url) override;

    // --- invitation links ---
    // Keeps the link's invitation and asks the person, in the sign-in sheet, whether to join.
    void beginCloudInvitation(const cloud::ZavovozCloudInvitationCallbackContext& context);
    void confirmCloudInvitation() override;
    void declineCloudInvitation() override;
    bool hasPendingInvitationTicket() const override;
    // Signed in: joins the team, resolves the project invitation, finishes the invited
    // account's setup and opens the project; signed out: asks for the sign-in first. One
    // acceptance at a time.
    void acceptCloudInvitation(const cloud::ZavovozCloudInvitationCallbackContext& context);

    // --- the open cloud project: opening, refreshing, saving and the edit lock ---
    void noteCloudProjectInteraction() override;
    void ensureCloudEditLock() override;
    void takeOverCloudEditLock() override;
    void releaseCloudEditLock() override;
    void saveActiveZavovozCloudProject(
        SaveCompletion completion, CloudSaveForm form, std::function<void()> done) override;
    void autosaveActiveCloudProject() override;
    bool startBackgroundFlushOfActiveProject() override;
    void afterCloudFlushesOnDisk(std::function<void()> then) override;
    void cloudAuthenticationLostSaveMessage() override;
    void retryFailedCloudSave(const QUuid& projectID) override;
    void waitForBackgroundCloudFlushes(std::function<void()> done) override;
    void openCloudProject(const QUuid& id) override;
    void refreshActiveCloudProject(CloudProjectRefresh asker) override;
    // No confirmation is asked here; a project the service no longer knows leaves the lists too.
    void deleteCloudProject(const QUuid& id) override;
    // A deleted project leaves this application: hidden from the account's lists until the
    // service stops listing it, its cache entry and kept saves removed, and closed in every
    // window of the account that holds it (its unsaved edits kept as a local project first);
    // such another window then says `outcome`.
    void forgetCloudProject(const QUuid& id, const QString& outcome);
    // A loaded envelope (a project just created or moved to the cloud) as the open project,
    // the document open now closed first; `done` hears whether it became the open one.
    void openCloudProject(const cloud::ZavovozCloudProjectEnvelope& envelope, const QString& statusMessage,
        std::function<void(bool opened)> done = {});
    CloudProjectSync& projectSync() { return *m_sync; }

    // --- sharing and moving ---
    void clearCloudSharingState() override;
    void loadCloudSharing() override;
    void sendCloudCollaboratorInvitation(const QUuid& projectID, const QString& email, ZavovozCloudProjectRole role,
        std::function<void(std::exception_ptr failure)> done) override;
    // The share command: with no document nothing; signed out or not set up, the sheet with
    // the share intent; a cloud project already, the info toast; otherwise the move. The
    // completion gets the new project's envelope, or why there is none.
    void shareActiveProjectToCloud(
        std::function<void(std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString>)> completion);
    void moveActiveProjectToCloud(std::function<void(std::optional<QString> failure)> completion) override;
    // A new project made in the cloud from `workbook` (its size checked before anything is
    // sent) and opened with the status `status`.
    void createCloudProject(const QString& name, const Workbook& workbook, const QString& status,
        std::function<void(std::exception_ptr failure)> done, const CloudProjectCreationOptions& options = {}) override;

    // --- rename ---
    void renameActiveCloudProject(const QString& name) override;
    // The entry with that id in both cloud project lists takes the name (and the time, when given).
    void updateCloudProjectSummary(const QUuid& id, const QString& name, std::optional<qint64> updatedAt);
    // The two filters of every project list the service answers: a project deleted here stays
    // hidden until the service stops listing it (then its id is forgotten), and a project whose
    // rename is still out keeps the name given here.
    QList<ZavovozCloudProjectSummary> removingLocallyDeletedCloudProjects(QList<ZavovozCloudProjectSummary> projects);
    QList<ZavovozCloudProjectSummary> keepingPendingCloudProjectNames(QList<ZavovozCloudProjectSummary> projects) const;

    // --- conflicts and recovery copies ---
    bool createLocalRecoveryCopy(const Workbook& workbook, const QString& name) override;
    void refreshAfterCloudConflict() override;
    void keepLocalCopyAfterCloudConflict() override;
    void saveCloudRecoveryCopy() override;
    // Marks the recorded conflict of `projectID` as being resolved, or not; another project's
    // conflict is left alone.
    void setCloudConflictResolving(bool resolving, const QUuid& projectID);

    // --- webhooks of the open project's automations ---
    void loadAutomationWebhook(const QUuid& automationID) override;
    void createAutomationWebhook(const QUuid& automationID) override;
    void resetAutomationWebhook(const QUuid& automationID) override;
    void setAutomationWebhookEnabled(bool enabled, const QUuid& automationID) override;
    // Loads the webhook of every automation of the open cloud project that a webhook starts.
    void loadWebhooksOfWebhookAutomations() override;
    // A webhook trigger's one output, the payload with the stored record's sample; none for
    // other triggers. Sends nothing.
    QList<AutomationTriggerOutputOption> webhookTriggerOutputOptions(const Automation& automation) const;
    static QList<AutomationTriggerOutputOption> webhookTriggerOutputOptions(
        const Automation& automation, const QHash<QUuid, ZavovozCloudAutomationWebhook>& webhooks);

private:
    enum class WebhookOperation { load, create, reset, enable, disable };

    void startCloudMove(
        std::function<void(std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString>)> completion);
    // After a move's upload: the lists and the toast follow whether the cloud project opened.
    void finishCloudMove(const cloud::ZavovozCloudProjectEnvelope& envelope, bool opened,
        const std::function<void(std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString>)>&
            completion);
    std::optional<QUuid> createRecoveryProject(const Workbook& workbook, const QString& name);
    // This window's part of forgetting a deleted project; true when it kept unsent edits as a
    // local project.
    bool letGoOfDeletedCloudProject(const QUuid& id, const QString& outcome);
    void finishCloudProjectRename(const QUuid& projectID, const ZavovozCloudProjectSummary& summary);
    bool isOpenCloudProject(const QUuid& projectID) const;
    // The open cloud project and its workbook take `name`.
    void nameOpenCloudProject(const QString& name);
    std::optional<ZavovozCloudConflictState> startConflictResolution();
    void dropUnsavedCloudEdits();
    std::optional<QUuid> editableCloudProjectForWebhook();
    void startAutomationWebhookOperation(const QUuid& projectID, const QUuid& automationID, WebhookOperation operation);
    void finishAutomationWebhookOperation(const QUuid& projectID, const QUuid& automationID, WebhookOperation operation,
        const std::optional<cloud::ZavovozCloudAutomationWebhookResponse>& answer, const std::exception_ptr& failure);
    // One account load's answer: the account and the projects it may list (none otherwise).
    struct LoadedCloudAccount {
        ZavovozCloudAccount account;
        QList<ZavovozCloudProjectSummary> projects;
    };
    void startAccountLoad(const QUuid& requestID);
    void applyCloudAccountRefresh(const QUuid& requestID, const LoadedCloudAccount& loaded);
    // `hadAccount`: an account was known when the load started.
    void failCloudAccountRefresh(const QUuid& requestID, const std::exception_ptr& failure, bool hadAccount);
    void startProjectsLoad(const QUuid& requestID);
    bool scheduleCloudAccountRefreshRetry(const std::exception_ptr& failure);
    void cancelCloudAccountRefreshRetry();
    QString appDataFolder() const;
    void finishCloudInvitation(bool joinedTeam, const std::optional<QUuid>& projectID);
    void failCloudInvitation(const std::exception_ptr& failure);
    // A failure worth counting, of area "cloud" and severity "error", through the store's reporter.
    void reportCloudFailure(const QString& operation, const std::exception_ptr& failure) const;

    StoreContext& m_context;
    SpreadsheetStore& m_store; // the same store, for its document life-cycle
    std::shared_ptr<const cloud::ZavovozCloudClient> m_client;
    QString m_appDataFolder;
    int m_retrySecondMilliseconds;
    std::unique_ptr<CloudProjectSync> m_sync;
    // Local projects already made in the cloud whose library row could not be marked: a
    // retried move marks the row for that cloud project instead of making a second one.
    QHash<QUuid, QUuid> m_unmarkedCloudMoves;
    bool m_isInvitationTicketRunning = false;
};

} // namespace zavovoz
