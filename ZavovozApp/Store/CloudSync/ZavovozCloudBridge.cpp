#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Persistence/Repository/AppDataDirectory.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Core/DataDeletion.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Services/CloudRequests.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

namespace zavovoz {

ZavovozCloudBridge::ZavovozCloudBridge(
    StoreContext& store, cloud::ZavovozCloudClient::Services services, CloudProjectSync::Services sync)
    : ZavovozCloudBridge(store, Options { std::move(services), QString(), 1000, std::move(sync) })
{
}

ZavovozCloudBridge::ZavovozCloudBridge(StoreContext& store, Options options)
    : m_context(store)
    , m_store(*qobject_cast<SpreadsheetStore*>(store.storeObject()))
    , m_client(std::make_shared<const cloud::ZavovozCloudClient>(std::move(options.client)))
    , m_appDataFolder(std::move(options.appDataFolder))
    , m_retrySecondMilliseconds(options.retrySecondMilliseconds)
    , m_sync(std::make_unique<CloudProjectSync>(store, [this, &options] {
        options.sync.client = m_client;
        // Unexpected save failures are counted where the store counts its own.
        if (!options.sync.reportFailure)
            options.sync.reportFailure = [this](const QString& operation, const std::exception_ptr& failure) {
                reportCloudFailure(operation, failure);
            };
        return std::move(options.sync);
    }()))
{
}

void ZavovozCloudBridge::reportCloudFailure(const QString& operation, const std::exception_ptr& failure) const
{
    if (m_store.m_services.reportFailure)
        m_store.m_services.reportFailure(QStringLiteral("cloud"), operation, QStringLiteral("error"), failure);
}

ZavovozCloudBridge::~ZavovozCloudBridge() = default;

std::function<std::unique_ptr<CloudBridge>(StoreContext&)> ZavovozCloudBridge::factory(Options options)
{
    return [options](StoreContext& context) -> std::unique_ptr<CloudBridge> {
        // Every store of the application is a SpreadsheetStore; anything else keeps the stand-in.
        if (qobject_cast<SpreadsheetStore*>(context.storeObject())) {
            Options made = options;
            // The cloud project cache lives in the application data folder; without one the
            // projects open from the service alone.
            const auto appData
                = [&made] { return made.appDataFolder.isEmpty() ? AppDataDirectory::url() : made.appDataFolder; };
            if (!made.sync.cache) {
                try {
                    made.sync.cache = std::make_shared<const cloud::ZavovozCloudProjectCache>(appData());
                } catch (const std::exception&) {
                }
            }
            // Flushes that failed wait there for a retry, across restarts.
            if (made.sync.keptFlushFolder.isEmpty()) {
                try {
                    made.sync.keptFlushFolder = QDir(appData()).filePath(QStringLiteral("Cloud/PendingFlushes"));
                } catch (const std::exception&) {
                }
            }
            return std::make_unique<ZavovozCloudBridge>(context, made);
        }
        return std::make_unique<LocalCloudBridge>(context);
    };
}

void ZavovozCloudBridge::dismissCloudToast() { m_store.toasts().dismissCloudToast(); }

QString ZavovozCloudBridge::appDataFolder() const
{
    return m_appDataFolder.isEmpty() ? AppDataDirectory::url() : m_appDataFolder;
}

// --- the open cloud project ---

void ZavovozCloudBridge::noteCloudProjectInteraction() { m_sync->lock().noteCloudProjectInteraction(); }

void ZavovozCloudBridge::ensureCloudEditLock() { m_sync->lock().acquireCloudEditLock(); }

void ZavovozCloudBridge::takeOverCloudEditLock() { m_sync->lock().takeOverCloudEditLock(); }

void ZavovozCloudBridge::releaseCloudEditLock() { m_sync->lock().releaseCloudEditLock(); }

void ZavovozCloudBridge::saveActiveZavovozCloudProject(
    SaveCompletion completion, CloudSaveForm form, std::function<void()> done)
{
    m_sync->saving().saveActiveZavovozCloudProject(completion, form, std::move(done));
}

void ZavovozCloudBridge::autosaveActiveCloudProject() { m_sync->saving().runCloudAutosave(); }

bool ZavovozCloudBridge::startBackgroundFlushOfActiveProject()
{
    const std::optional<PendingCloudFlush> flush = m_sync->saving().makePendingCloudFlush();
    // The window still shows the project until the flush is on disk, but saves no more of it.
    m_sync->saving().leaveActiveProject();
    if (!flush)
        return false;
    // The flush gives the lock back when it is done; the project leaves the window now.
    m_sync->lock().stopRenewal();
    m_sync->saving().startBackgroundCloudFlush(*flush);
    return true;
}

void ZavovozCloudBridge::afterCloudFlushesOnDisk(std::function<void()> then)
{
    m_sync->saving().afterCloudFlushesOnDisk(std::move(then));
}

void ZavovozCloudBridge::cloudAuthenticationLostSaveMessage() { m_sync->saving().cloudAuthenticationLostSaveMessage(); }

void ZavovozCloudBridge::retryFailedCloudSave(const QUuid& projectID)
{
    m_sync->saving().retryFailedCloudFlush(projectID);
}

void ZavovozCloudBridge::waitForBackgroundCloudFlushes(std::function<void()> done)
{
    m_sync->saving().waitForBackgroundCloudFlushes(std::move(done));
}

void ZavovozCloudBridge::openCloudProject(const QUuid& id) { m_sync->opening().openCloudProject(id); }

void ZavovozCloudBridge::openCloudProject(
    const cloud::ZavovozCloudProjectEnvelope& envelope, const QString& statusMessage, std::function<void(bool)> done)
{
    m_sync->opening().openCloudProject(envelope, statusMessage, std::move(done));
}

void ZavovozCloudBridge::refreshActiveCloudProject(CloudProjectRefresh asker)
{
    m_sync->opening().refreshActiveCloudProject(asker);
}

void ZavovozCloudBridge::deleteCloudProject(const QUuid& id)
{
    m_store.setStatusText(QStringLiteral("Deleting cloud project"));
    m_store.toasts().showCloudToast(QStringLiteral("Deleting cloud project…"), ZavovozCloudToast::Tone::progress);
    CloudRequests::run(
        this, m_client, [id](const cloud::ZavovozCloudClient& client) { client.deleteProject(id); },
        [this, id](CloudRequests::Outcome<bool> outcome) {
            if (!outcome.failure) {
                const QString deleted = QStringLiteral("Deleted cloud project");
                forgetCloudProject(id, deleted);
                refreshCloudProjects(CloudListRefresh::restart);
                m_store.setStatusText(deleted);
                m_store.toasts().showCloudToast(deleted, ZavovozCloudToast::Tone::success);
                return;
            }
            // A project the service no longer knows is gone all the same, whatever the answer's code.
            const auto error = CloudRequests::clientError(outcome.failure);
            if (error && error->kind() == cloud::ZavovozCloudClientError::Kind::server
                && (error->statusCode() == 404 || error->code() == QLatin1String("project_not_found"))) {
                const QString removed = QStringLiteral("Removed stale cloud project");
                forgetCloudProject(id, removed);
                m_store.setStatusText(removed);
                m_store.toasts().showCloudToast(removed, ZavovozCloudToast::Tone::success);
                return;
            }
            m_store.toasts().dismissCloudToast();
            m_store.setAlertMessage(
                CloudRequests::failureText(outcome.failure, QStringLiteral("The cloud project could not be deleted.")));
        });
}

void ZavovozCloudBridge::forgetCloudProject(const QUuid& id, const QString& outcome)
{
    CloudIdentityModel& identity = m_store.cloudIdentity();
    QSet<QUuid> deleted = identity.locallyDeletedCloudProjectIDs();
    deleted.insert(id);
    identity.setLocallyDeletedCloudProjectIDs(deleted);
    dropCachedCloudProject(m_sync->cache(), id);
    // The start screen deletes only in a window with nothing open, so the window that holds
    // the project is another one: every window of the account lets it go, and its kept saves.
    bool copiedElsewhere = false;
    for (SpreadsheetStore* holder : DataDeletion::liveStores()) {
        auto* bridge = dynamic_cast<ZavovozCloudBridge*>(&holder->cloudBridge());
        if (!bridge || &holder->cloudIdentity() != &identity)
            continue;
        const bool here = holder == &m_store;
        if (bridge->letGoOfDeletedCloudProject(id, here ? QString() : outcome) && !here)
            copiedElsewhere = true;
    }
    // This start screen lists the copy another window made.
    if (copiedElsewhere)
        m_store.loadLibraryList();
    const auto without = [id](QList<ZavovozCloudProjectSummary> projects) {
        projects.removeIf([id](const ZavovozCloudProjectSummary& project) { return project.id == id; });
        return projects;
    };
    identity.setCloudProjects(without(identity.cloudProjects()));
    identity.setCachedCloudProjects(without(identity.cachedCloudProjects()));
}

bool ZavovozCloudBridge::letGoOfDeletedCloudProject(const QUuid& id, const QString& outcome)
{
    m_sync->saving().forgetDeletedCloudProject(id);
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    if (!open || open->id != id)
        return false;
    // Nothing of the window's goes to a project that is gone: edits it had not sent become a
    // local project first, as those of a conflict do.
    const bool unsent = m_store.isDirty() || !m_store.projectDirtySet().isEmpty();
    if (unsent) {
        if (!createRecoveryProject(m_store.workbook(), cloudRecoveryCopyName(m_store.documentTitle()))) {
            m_store.autosaveScheduler().cancelAutosave();
            m_store.setAlertMessage(
                QStringLiteral("Zavovoz could not create a local recovery copy. The Cloud project stayed open."));
            return false;
        }
        m_store.loadLibraryList();
    }
    m_store.closing().discardActiveCloudProject(id);
    // The window now shows its start screen, where only the toast is seen.
    if (!outcome.isEmpty()) {
        m_store.setStatusText(outcome);
        m_store.toasts().showCloudToast(outcome, ZavovozCloudToast::Tone::success);
    }
    return unsent;
}

void ZavovozCloudBridge::handleCloudRefreshLink(const QUrl& url)
{
    if (const std::optional<cloud::ZavovozCloudInvitationCallbackContext> invitation
        = cloud::invitationCallbackContext(url)) {
        beginCloudInvitation(*invitation);
        return;
    }
    std::optional<QString> intent = cloud::cloudRefreshNextIntent(url);
    if (intent && intent->isEmpty())
        intent.reset();
    if (!m_store.hasAuthenticatedSession()) {
        presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, intent);
        return;
    }
    QTimer::singleShot(0, this, [this, intent] {
        refreshCloudAccount();
        announceCloudAuthIntent(m_context, intent);
    });
}

} // namespace zavovoz
