// The account and project-list refresh of the shared identity model, the account menu's
// status action, sign-in completion and sign-out.
#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Cloud/ZavovozCloudClerkAuth.h"
#include "Cloud/ZavovozCloudProjectCache.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/Cloud/CloudDiskQueue.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Core/DataDeletion.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/CloudRequests.h"
#include "Store/Services/CloudSignIn.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace zavovoz {

namespace {

// Flattens the service's answer into the account the models hold. Without an organization,
// organizationName and isAdmin keep the defaults of ZavovozCloudAccount.
ZavovozCloudAccount accountOfBootstrap(const cloud::ZavovozCloudBootstrapResponse& answer)
{
    ZavovozCloudAccount account;
    account.userEmail = answer.user.email;
    account.displayName = answer.user.displayName;
    // An answer that leaves the onboarding flags out counts as onboarded: complete reads as true,
    // required as false.
    account.onboardingComplete = answer.user.onboardingComplete.value_or(true);
    account.onboardingRequired = answer.user.onboardingRequired.value_or(false);
    if (answer.organization) {
        account.organizationName = answer.organization->name;
        account.isAdmin = answer.organization->isAdmin;
    }
    return account;
}

// The failure has to be rethrown to look at its type, so it must hold an exception. Anything not
// derived from std::exception counts as another kind of failure.
bool isAuthenticationFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return cloud::isCloudAuthenticationError(error);
    } catch (...) {
    }
    return false;
}

// Tells failures to reach the service from errors it answered with; only the former are worth a
// timed retry.
bool isTransportFailure(const std::exception_ptr& failure)
{
    const auto error = CloudRequests::clientError(failure);
    return error && error->kind() == cloud::ZavovozCloudClientError::Kind::transport;
}

// Having no account and having one whose setup is unfinished come to the same here: projects may
// not be listed yet.
bool accountIsReady(const std::optional<ZavovozCloudAccount>& account)
{
    return account && account->hasFinishedCloudSetup();
}

} // namespace

// Entry point of the account load, with three outcomes: wait while the sign-in is still loading,
// start one load when there is a session, or clear the account state when there is none.
void ZavovozCloudBridge::refreshCloudAccount()
{
    CloudSignIn& signIn = m_store.cloudSignIn();
    // The sign-in has not yet said whether a session exists. Going on would take the signed-out
    // path below and clear the account, so the refresh is put off instead.
    if (signIn.isConfigured() && !signIn.isLoaded() && !signIn.hasAuthenticatedSession()) {
        m_store.cloudAccess().scheduleDeferredInitialCloudAccountRefresh();
        return;
    }
    CloudIdentityModel& identity = m_store.cloudIdentity();
    identity.setCloudInitializationUnavailable(false);
    if (signIn.hasAuthenticatedSession()) {
        // Without an account the windows go back to the loading state. With one, the present
        // account stays on show while it is refreshed.
        if (!identity.cloudAccount()) {
            identity.setHasLoadedInitialCloudData(false);
            identity.setCloudAccountLoadErrorMessage(std::nullopt);
        }
        // One refresh serves every window of the process.
        if (identity.cloudAccountRefreshTask)
            return;
        // The account load fetches the projects too, so a separate list load would be redundant
        // and could set an older list over the newer one.
        cancelCloudProjectsRefresh();
        // The answer is accepted only while the identity still holds this identifier. Cancelling
        // empties it and a newer load replaces it, so late answers fall away.
        const QUuid requestID = QUuid::createUuid();
        identity.cloudAccountRefreshRequestID = requestID;
        // Marks the start of the load, so a failed attempt counts as well.
        identity.lastCloudAccountRefreshAt = QDateTime::currentDateTimeUtc();
        startAccountLoad(requestID);
        return;
    }
    // No session: running work is stopped before the state is cleared, so that no answer can fill
    // it again.
    cancelCloudAccountRefreshRetry();
    cancelCloudAccountRefresh();
    cancelCloudProjectsRefresh();
    identity.setCloudAccount(std::nullopt);
    identity.setCloudProjects({});
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.didAttemptStaleSessionReset = false;
    // Signed out is a finished state, with nothing left to wait for.
    identity.setHasLoadedInitialCloudData(true);
}

// Expects the request identifier to be stored in the identity already, as both result handlers
// compare against it.
void ZavovozCloudBridge::startAccountLoad(const QUuid& requestID)
{
    auto* task = new CloudTask(this);
    CloudIdentityModel& identity = m_store.cloudIdentity();
    identity.cloudAccountRefreshTask = task;
    // Taken before the request starts, so that the failure handler can tell a failed first load
    // from a failed refresh.
    const bool hadAccount = identity.cloudAccount().has_value();
    // The account and, when it may list them, its projects are one load: a failure of either
    // is the account load's.
    CloudRequests::run(
        task, m_client,
        [](const cloud::ZavovozCloudClient& client) {
            LoadedCloudAccount loaded;
            loaded.account = accountOfBootstrap(client.fetchBootstrap());
            // An account that has not finished its setup is still a successful load, only with an
            // empty project list.
            if (loaded.account.hasFinishedCloudSetup())
                loaded.projects = client.fetchProjects();
            return loaded;
        },
        [this, task, requestID, hadAccount](CloudRequests::Outcome<LoadedCloudAccount> outcome) {
            task->deleteLater();
            if (outcome.value) {
                applyCloudAccountRefresh(requestID, *outcome.value);
                return;
            }
            failCloudAccountRefresh(requestID, outcome.failure, hadAccount);
        },
        task->cancellation());
}

// Takes over a finished load. Projects deleted here are dropped first and pending renames laid
// over the rest, so an answer that lags behind local edits does not undo them on screen.
void ZavovozCloudBridge::applyCloudAccountRefresh(const QUuid& requestID, const LoadedCloudAccount& loaded)
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    if (identity.cloudAccountRefreshRequestID != requestID)
        return;
    // Success also sets the retry count back to zero, so a later outage gets its full series of
    // retries.
    cancelCloudAccountRefreshRetry();
    const QList<ZavovozCloudProjectSummary> projects
        = keepingPendingCloudProjectNames(removingLocallyDeletedCloudProjects(loaded.projects));
    identity.setCloudAccount(loaded.account);
    identity.setCloudProjects(projects);
    identity.setCachedCloudProjects(projects);
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.setCloudInitializationUnavailable(false);
    // Allows the identity client one more reset if the session goes stale again after this
    // success.
    identity.didAttemptStaleSessionReset = false;
    identity.setHasLoadedInitialCloudData(true);
    m_store.appConnections().refreshAutomationAppConnections();
    // Until these two are cleared, refreshCloudAccount takes the load as still running and returns
    // early.
    identity.cloudAccountRefreshTask.clear();
    identity.cloudAccountRefreshRequestID.reset();
}

// Sorts a failed load into three cases: a refused session, a first load that failed, and a failed
// refresh of a known account. A failure whose identifier is no longer current changes nothing.
void ZavovozCloudBridge::failCloudAccountRefresh(
    const QUuid& requestID, const std::exception_ptr& failure, bool hadAccount)
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    if (identity.cloudAccountRefreshRequestID != requestID)
        return;
    // Each path below has to end the load, or later refreshes would be held off by a task that is
    // already over.
    const auto endLoad = [&identity] {
        identity.cloudAccountRefreshTask.clear();
        identity.cloudAccountRefreshRequestID.reset();
    };
    if (isAuthenticationFailure(failure)) {
        // A session the service no longer takes may be a stale one the identity client kept:
        // it starts afresh once, and the load is asked again at once.
        const bool repeat = !identity.didAttemptStaleSessionReset;
        // The flag is set before the repeated load starts. If that one is refused too, repeat is
        // false and the code settles without an account instead of looping.
        if (repeat) {
            m_store.cloudSignIn().resetIdentityClient();
            identity.didAttemptStaleSessionReset = true;
        }
        cancelCloudAccountRefreshRetry();
        identity.setCloudAccount(std::nullopt);
        identity.setCloudProjects({});
        identity.setCachedCloudProjects({});
        m_store.appConnections().resetAutomationAppConnectionStatuses(RedditConnection::disconnected);
        identity.setCloudAccountLoadErrorMessage(std::nullopt);
        // Has to come before refreshCloudAccount below, which returns at once while a refresh task
        // is set.
        endLoad();
        if (repeat) {
            identity.setHasLoadedInitialCloudData(false);
            refreshCloudAccount();
        } else {
            identity.setHasLoadedInitialCloudData(true);
        }
        return;
    }
    if (!hadAccount && !identity.cloudAccount()) {
        // The first load failed: the last list stays cached for the start screen.
        if (scheduleCloudAccountRefreshRetry(failure)) {
            // A retry is waiting, so the state stays at loading, without an error message. The
            // load itself has ended, which lets the retry start a new one.
            identity.setCloudAccountLoadErrorMessage(std::nullopt);
            identity.setHasLoadedInitialCloudData(false);
            endLoad();
            return;
        }
        // No retry is left or allowed: the loading state ends with a message. The cached list is
        // not touched, unlike after a refused session.
        identity.setCloudAccount(std::nullopt);
        identity.setCloudProjects({});
        identity.setCloudAccountLoadErrorMessage(
            CloudRequests::failureText(failure, QStringLiteral("Zavovoz Cloud could not be reached.")));
        identity.setHasLoadedInitialCloudData(true);
        endLoad();
        return;
    }
    // A known account and its lists outlast a failed refresh, silently.
    cancelCloudAccountRefreshRetry();
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.setHasLoadedInitialCloudData(true);
    endLoad();
}

// Returns true when a retry is now waiting and false when the caller has to report the failure.
// Only transport failures against a local base URL are retried; giving up also resets the count.
bool ZavovozCloudBridge::scheduleCloudAccountRefreshRetry(const std::exception_ptr& failure)
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    // The count is tested before it is raised, so counts 0 to 4 pass and five retries can follow
    // each other. The next failure finds 5 and gives up.
    if (!cloud::isLocalCloudBaseURL(cloud::cloudAPIBaseURL()) || !isTransportFailure(failure)
        || identity.cloudAccountRefreshRetryAttempt > 4) {
        cancelCloudAccountRefreshRetry();
        return false;
    }
    // At most one retry waits at a time; the newer one takes the place of the older.
    if (identity.cloudAccountRefreshRetryTask)
        identity.cloudAccountRefreshRetryTask->cancel();
    ++identity.cloudAccountRefreshRetryAttempt;
    // Every window shows the account as being checked until the retry ends, so the retry is
    // the process's: a window that closes meanwhile leaves it to the windows that remain.
    auto* task = new CloudTask(&identity);
    identity.cloudAccountRefreshRetryTask = task;
    // The wait grows with the count: the first retry comes after one unit of
    // m_retrySecondMilliseconds, the third after three, the fifth after five.
    const qint64 seconds = std::min<qint64>(identity.cloudAccountRefreshRetryAttempt, 5);
    // The task is the timer's context object, so Qt does not run the callback once the task is
    // destroyed. The bridge is held by a QPointer because it may go before the timer fires.
    QTimer::singleShot(static_cast<int>(seconds) * m_retrySecondMilliseconds, task,
        [scheduler = QPointer<ZavovozCloudBridge>(this), task, shared = &identity] {
            task->deleteLater();
            // Only the task is cleared. The attempt count stays, so that the next failure waits
            // longer and the series comes to an end.
            shared->cloudAccountRefreshRetryTask.clear();
            if (scheduler) {
                scheduler->refreshCloudAccount();
                return;
            }
            // The scheduling bridge is gone: the first live store that shares this identity asks
            // for the refresh. One is enough, as the result lands in the shared identity. With no
            // such store the retry lapses.
            for (SpreadsheetStore* store : DataDeletion::liveStores()) {
                if (&store->cloudIdentity() == shared) {
                    store->cloudBridge().refreshCloudAccount();
                    return;
                }
            }
        });
    return true;
}

// Ends the whole series, not just the waiting retry: with the count at zero the next failure
// starts again at the shortest wait.
void ZavovozCloudBridge::cancelCloudAccountRefreshRetry()
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    if (identity.cloudAccountRefreshRetryTask)
        identity.cloudAccountRefreshRetryTask->cancel();
    identity.cloudAccountRefreshRetryTask.clear();
    identity.cloudAccountRefreshRetryAttempt = 0;
}

// Cancelling alone does not rule out a result already on its way. With the identifier emptied,
// both result handlers reject it.
void ZavovozCloudBridge::cancelCloudAccountRefresh()
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    if (identity.cloudAccountRefreshTask)
        identity.cloudAccountRefreshTask->cancel();
    identity.cloudAccountRefreshTask.clear();
    identity.cloudAccountRefreshRequestID.reset();
}

// Works as cancelCloudAccountRefresh does, for the separate load of the project list.
void ZavovozCloudBridge::cancelCloudProjectsRefresh()
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    if (identity.cloudProjectsRefreshTask)
        identity.cloudProjectsRefreshTask->cancel();
    identity.cloudProjectsRefreshTask.clear();
    identity.cloudProjectsRefreshRequestID.reset();
}

// Reloads the list alone, for an account that is already known and set up. Without a session or a
// ready account the list is emptied instead, after stopping a load that could fill it again.
void ZavovozCloudBridge::refreshCloudProjects(CloudListRefresh refresh)
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    if (!m_store.hasAuthenticatedSession()) {
        cancelCloudProjectsRefresh();
        identity.setCloudProjects({});
        return;
    }
    // The account refresh loads the list itself once it has the account.
    if (identity.cloudAccountRefreshTask)
        return;
    if (!accountIsReady(identity.cloudAccount())) {
        cancelCloudProjectsRefresh();
        identity.setCloudProjects({});
        return;
    }
    if (identity.cloudProjectsRefreshTask) {
        // With joinRunning the caller is content with the answer under way. Otherwise that load
        // may have begun before the change the caller wants to see, so it is replaced.
        if (refresh == CloudListRefresh::joinRunning)
            return;
        cancelCloudProjectsRefresh();
    }
    const QUuid requestID = QUuid::createUuid();
    identity.cloudProjectsRefreshRequestID = requestID;
    startProjectsLoad(requestID);
}

// Fetches the projects under the given identifier, which the caller has stored beforehand.
void ZavovozCloudBridge::startProjectsLoad(const QUuid& requestID)
{
    auto* task = new CloudTask(this);
    m_store.cloudIdentity().cloudProjectsRefreshTask = task;
    CloudRequests::run(
        task, m_client, [](const cloud::ZavovozCloudClient& client) { return client.fetchProjects(); },
        [this, task, requestID](CloudRequests::Outcome<QList<ZavovozCloudProjectSummary>> outcome) {
            CloudIdentityModel& identity = m_store.cloudIdentity();
            task->deleteLater();
            // This check comes before the clearing below: by now the stored task may belong to a
            // newer load, which an outdated answer must not mark as ended.
            if (identity.cloudProjectsRefreshRequestID != requestID)
                return;
            identity.cloudProjectsRefreshTask.clear();
            identity.cloudProjectsRefreshRequestID.reset();
            if (outcome.value) {
                const QList<ZavovozCloudProjectSummary> projects
                    = keepingPendingCloudProjectNames(removingLocallyDeletedCloudProjects(*outcome.value));
                identity.setCloudProjects(projects);
                identity.setCachedCloudProjects(projects);
                return;
            }
            // Other failures leave the account and the lists as they are and show no message.
            if (!isAuthenticationFailure(outcome.failure))
                return;
            // A session the service no longer takes: the identity client starts afresh, once
            // between account loads, and the account is gone until it is loaded again.
            if (!identity.didAttemptStaleSessionReset) {
                m_store.cloudSignIn().resetIdentityClient();
                identity.didAttemptStaleSessionReset = true;
            }
            // Unlike the account load, this path does not start a new load itself.
            identity.setCloudAccount(std::nullopt);
            identity.setCloudProjects({});
            identity.setCachedCloudProjects({});
        },
        task->cancellation());
}

// Hides projects deleted on this computer that the service still lists, and forgets deletions the
// service has caught up with. With A and B deleted and B and C fetched, the stored set shrinks to
// B and the result is C alone.
QList<ZavovozCloudProjectSummary> ZavovozCloudBridge::removingLocallyDeletedCloudProjects(
    QList<ZavovozCloudProjectSummary> projects)
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    const QSet<QUuid>& deleted = identity.locallyDeletedCloudProjectIDs();
    if (deleted.isEmpty())
        return projects;
    QSet<QUuid> stillListed;
    for (const ZavovozCloudProjectSummary& project : std::as_const(projects)) {
        if (deleted.contains(project.id))
            stillListed.insert(project.id);
    }
    // Writes only on a real change. An identifier no longer listed needs no hiding, so the set
    // does not grow without end.
    if (stillListed != deleted)
        identity.setLocallyDeletedCloudProjectIDs(stillListed);
    if (!stillListed.isEmpty())
        projects.removeIf([&](const ZavovozCloudProjectSummary& project) { return stillListed.contains(project.id); });
    return projects;
}

// Lays local names over the fetched ones by project identifier. Only the copy in hand is changed;
// the pending renames themselves stay as they are.
QList<ZavovozCloudProjectSummary> ZavovozCloudBridge::keepingPendingCloudProjectNames(
    QList<ZavovozCloudProjectSummary> projects) const
{
    // The renames carry their names: a project that was in no list yet when it was renamed
    // (just made or moved here) keeps its new name too.
    const QHash<QUuid, QString>& names = m_store.cloudSession().cloudProjectRenameNames;
    if (names.isEmpty())
        return projects;
    for (ZavovozCloudProjectSummary& project : projects) {
        const auto name = names.constFind(project.id);
        if (name != names.constEnd())
            project.name = *name;
    }
    return projects;
}

// The retry asked for by the user: it forgets earlier failures, so one reset of the identity
// client and the full series of timed retries are available again.
void ZavovozCloudBridge::retryCloudConnection()
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    identity.setCloudInitializationUnavailable(false);
    identity.setCloudAccountLoadErrorMessage(std::nullopt);
    identity.didAttemptStaleSessionReset = false;
    // With a known account the windows keep showing it instead of falling back to the loading
    // state.
    if (!identity.cloudAccount())
        identity.setHasLoadedInitialCloudData(false);
    cancelCloudAccountRefreshRetry();
    refreshCloudAccount();
}

// Each call makes a new identifier, so asking twice with the same mode and intent still gives two
// distinct presentations.
void ZavovozCloudBridge::presentCloudAuth(
    ZavovozCloudAuthPresentationMode mode, const std::optional<QString>& nextIntent)
{
    m_store.cloudSession().setCloudAuthPresentation(
        ZavovozCloudAuthPresentation { QUuid::createUuid(), mode, nextIntent });
    const QString opened = cloudAuthOpenedStatus(mode);
    m_store.setStatusText(opened);
    Logging::info("ZavovozCloud", opened);
}

// Runs after a completed sign-in. The old session secret is removed whatever the intent; the rest
// is skipped when an invitation is being accepted.
void ZavovozCloudBridge::continueAfterCloudAuth(const std::optional<QString>& nextIntent)
{
    m_store.cloudSignIn().removeLegacySessionSecret();
    // The sheet accepts the invitation itself and reports its own outcome.
    if (nextIntent == acceptInvitationIntent)
        return;
    // Assigned in both directions: any other intent, or none, also withdraws a prompt still
    // pending from an earlier sign-in.
    m_store.cloudIdentity().setPendingCloudLibraryMigrationPrompt(nextIntent == migrateLibraryIntent);
    m_store.setStatusText(QStringLiteral("Connected to Zavovoz Cloud"));
    m_store.toasts().showCloudToast(QStringLiteral("Connected to Zavovoz Cloud"), ZavovozCloudToast::Tone::success);
    refreshCloudAccount();
    announceCloudAuthIntent(m_context, nextIntent);
    // Saving stopped when the sign-in was lost; it goes on now.
    if (m_store.cloudSession().activeZavovozCloudProject()
        && (m_store.isDirty() || !m_store.projectDirtySet().isEmpty()))
        m_context.scheduleAutosave();
}

// Calls done with true at once when no cloud project is open, so the caller must be ready for that
// before this function returns. Otherwise done is called when the closing reports its result.
void ZavovozCloudBridge::closeForSignOut(std::function<void(bool proceed)> done)
{
    if (!m_store.cloudSession().activeZavovozCloudProject()) {
        done(true);
        return;
    }
    QPointer<ZavovozCloudBridge> self(this);
    // Signing out may proceed only if the closing succeeded and no document is active afterwards.
    // The pointer is tested first: a bridge destroyed meanwhile answers false and its store is not
    // touched.
    m_store.closeActiveDocument(
        [self, done = std::move(done)](bool closed) { done(self && closed && !self->m_store.hasActiveDocument()); });
}

// Stops the cloud work and removes the project cache. The account and the lists are not cleared
// here; refreshCloudAccount does that when it finds no session.
void ZavovozCloudBridge::signOutOfCloud()
{
    releaseCloudEditLock();
    // All three are stopped before the removal is queued, so that no pending answer or retry
    // brings account data back.
    cancelCloudAccountRefreshRetry();
    cancelCloudAccountRefresh();
    cancelCloudProjectsRefresh();
    m_store.appConnections().resetAutomationAppConnectionStatuses(RedditConnection::disconnected);
    // No cached cloud project stays on this computer; a folder that cannot go is left.
    // The removal goes after every cache write asked for before it; none is asked for after.
    const QString cacheFolder = cloud::ZavovozCloudProjectCache(appDataFolder()).cloudProjectCacheDirectory();
    // The job holds only the folder path, worked out beforehand, so it does not depend on the
    // bridge still existing when its turn comes.
    CloudDiskQueue::shared().enqueue(
        [cacheFolder] { cloud::ZavovozCloudProjectCache::removeCloudProjectCache(cacheFolder); });
}

} // namespace zavovoz
