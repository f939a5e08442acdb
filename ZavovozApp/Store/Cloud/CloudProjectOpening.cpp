#include "Store/Cloud/CloudProjectOpening.h"

#include "Cloud/CloudJson.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/CloudChangeReplay.h"
#include "Store/Cloud/CloudEditLock.h"
#include "Store/Cloud/CloudProjectSaving.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/CloudSignIn.h"

#include <algorithm>

namespace zavovoz {

namespace {

constexpr qint64 supportedChangeFormat = 1;
constexpr qint64 supportedProjectSchema = 6;

} // namespace

void sortChangeBatchesByVersion(QList<cloud::ZavovozCloudChangeBatch>& batches)
{
    std::stable_sort(batches.begin(), batches.end(),
        [](const cloud::ZavovozCloudChangeBatch& a, const cloud::ZavovozCloudChangeBatch& b) {
            return a.version < b.version;
        });
}

MaterializedCloudProject materializeCloudProject(const cloud::ZavovozCloudProjectEnvelope& envelope,
    const std::optional<Workbook>& baseWorkbook, std::optional<qint64> baseVersion, int patchSaves)
{
    QList<cloud::ZavovozCloudChangeBatch> batches = envelope.changes.value_or(QList<cloud::ZavovozCloudChangeBatch> {});
    sortChangeBatchesByVersion(batches);
    for (const cloud::ZavovozCloudChangeBatch& batch : batches) {
        if (batch.changeFormatVersion > supportedChangeFormat || batch.projectSchemaVersion > supportedProjectSchema)
            throw ZavovozCloudChangeReplayError::incompatibleBatch();
    }
    const bool delta = envelope.mode == QLatin1String("delta");
    MaterializedCloudProject result;
    qint64 version = 0;
    if (delta && baseWorkbook && baseVersion) {
        result.workbook = *baseWorkbook;
        version = *baseVersion;
        result.patchSaves = patchSaves;
    } else {
        if (!envelope.snapshot)
            throw cloud::ZavovozCloudClientError::missingSnapshot();
        result.workbook = envelope.snapshot->payload.workbook;
        version = envelope.snapshot->version;
        result.patchSaves = 0;
    }
    for (const cloud::ZavovozCloudChangeBatch& batch : batches) {
        if (batch.version != version + 1)
            throw ZavovozCloudChangeReplayError::nonContiguousBatches();
        version = batch.version;
    }
    if (version != envelope.project.latestVersion)
        throw ZavovozCloudChangeReplayError::nonContiguousBatches();
    for (const cloud::ZavovozCloudChangeBatch& batch : batches) {
        applyChangeOps(changeOpsFromJson(batch.payload), result.workbook);
        ++result.patchSaves;
    }
    return result;
}

QString cloudOpenFailureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozCloudChangeReplayError& error) {
        if (error.needsNewerVersion())
            return CloudProjectOpening::newerVersionAlert;
        return QStringLiteral("The cloud project could not be opened: its saved changes do not fit together.");
    } catch (const cloud::CloudDecodingError&) {
        return QStringLiteral("The cloud project could not be opened: its saved changes do not fit together.");
    } catch (const cloud::ZavovozCloudClientError& error) {
        if (error.code() == QLatin1String("client_upgrade_required"))
            return QStringLiteral("Update Zavovoz to open this project.");
        return error.message();
    } catch (...) {
    }
    return CloudProjectOpening::openFailedAlert;
}

CloudProjectOpening::CloudProjectOpening(
    StoreContext& store, CloudEditLock& lock, CloudProjectSaving& saving, Services services)
    : m_store(store)
    , m_lock(lock)
    , m_saving(saving)
    , m_services(std::move(services))
{
}

CloudProjectOpening::~CloudProjectOpening() { *m_alive = false; }

QDateTime CloudProjectOpening::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
}

void CloudProjectOpening::failOpening(const std::exception_ptr& failure)
{
    ProjectLibraryModel& library = m_store.projectLibrary();
    library.setIsProjectOpening(false);
    library.setOpeningProjectID(std::nullopt);
    m_store.setAlertMessage(cloudOpenFailureMessage(failure));
}

void CloudProjectOpening::openCloudProject(
    const cloud::ZavovozCloudProjectEnvelope& envelope, const QString& statusMessage, std::function<void(bool)> done)
{
    auto answer = [done](bool opened) {
        if (done)
            done(opened);
    };
    MaterializedCloudProject materialized;
    try {
        materialized = materializeCloudProject(envelope, std::nullopt, std::nullopt, 0);
    } catch (...) {
        failOpening(std::current_exception());
        answer(false);
        return;
    }
    openMaterialized(envelope.project, materialized, statusMessage, answer);
}

void CloudProjectOpening::openMaterialized(const cloud::ZavovozCloudProjectSummary& project,
    const MaterializedCloudProject& materialized, const QString& statusMessage, std::function<void(bool)> done)
{
    auto answer = [done](bool opened) {
        if (done)
            done(opened);
    };
    std::weak_ptr<bool> alive = m_alive;
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    if (m_store.hasActiveDocument()
        && !(open && open->id == project.id && !m_store.isDirty() && m_store.projectDirtySet().isEmpty())) {
        m_store.closeActiveDocument([this, alive, project, materialized, statusMessage, answer](bool closed) {
            if (alive.expired())
                return;
            if (!closed) {
                m_store.projectLibrary().setIsProjectOpening(false);
                m_store.projectLibrary().setOpeningProjectID(std::nullopt);
                answer(false);
                return;
            }
            installMaterializedCloudProject(project, materialized, statusMessage);
            answer(true);
        });
        return;
    }
    installMaterializedCloudProject(project, materialized, statusMessage);
    answer(true);
}

void CloudProjectOpening::installMaterializedCloudProject(const cloud::ZavovozCloudProjectSummary& project,
    const MaterializedCloudProject& materialized, const QString& statusMessage)
{
    CloudSessionModel& session = m_store.cloudSession();
    m_store.activateCloudDocument(materialized.workbook);
    StoreCloudAccess(m_store, m_store.cloudSignIn()).setActiveCloudProject(activeCloudProject(project));
    m_saving.setSavedState(tableShapes(materialized.workbook), materialized.patchSaves, false);
    rememberCloudProject(m_services.cache, project.id, project.latestVersion, materialized.workbook);
    session.setZavovozCloudConflictState(std::nullopt);
    if (!m_store.projectDirtySet().requiresFullSave)
        m_store.setIsDirty(false);
    session.setIsZavovozCloudRefreshing(false);
    session.setIsCloudEditLockAcquiring(false);
    session.lastCloudProjectInteractionAt.reset();
    m_store.projectLibrary().setIsProjectOpening(false);
    m_store.projectLibrary().setOpeningProjectID(std::nullopt);
    m_store.setStatusText(statusMessage);
    m_store.cloudBridge().clearCloudSharingState();
    m_store.cloudBridge().loadCloudSharing();
    m_lock.syncCloudEditState();
}

void CloudProjectOpening::openCloudProject(const QUuid& id)
{
    ProjectLibraryModel& library = m_store.projectLibrary();
    if (library.isProjectOpening())
        return;
    if (!m_store.hasAuthenticatedSession()) {
        m_store.setStatusText(QStringLiteral("Sign in to open this Cloud project"));
        m_store.cloudBridge().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
        return;
    }
    library.setIsProjectOpening(true);
    library.setOpeningProjectID(id);
    m_store.setStatusText(QStringLiteral("Opening cloud project"));
    // A project just left is read once its last save has reached the service.
    std::weak_ptr<bool> waiting = m_alive;
    m_saving.afterBackgroundCloudFlush(id, [this, waiting, id] {
        if (!waiting.expired())
            fetchCloudProject(id);
    });
}

void CloudProjectOpening::fetchCloudProject(const QUuid& id)
{
    // A cached state is the base: only the batches after it are fetched.
    const std::optional<cloud::ZavovozCloudCachedProject> cached
        = m_services.cache ? m_services.cache->loadCachedCloudProject(id) : std::nullopt;
    const std::optional<qint64> since = cached ? std::optional<qint64>(cached->version) : std::nullopt;
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    runCloudCall<cloud::ZavovozCloudProjectEnvelope>(
        m_store.storeObject(), [client, id, since] { return client->project(id, since); },
        [this, alive, id, cached](const cloud::ZavovozCloudProjectEnvelope& envelope) {
            if (alive.expired())
                return;
            const QString opened = QStringLiteral("Opened cloud project");
            if (!cached || envelope.mode != QLatin1String("delta")) {
                openCloudProject(envelope, opened);
                return;
            }
            MaterializedCloudProject materialized;
            try {
                materialized = materializeCloudProject(envelope, cached->payload, cached->version, 0);
            } catch (...) {
                // A cached state the batches do not continue is dropped; the project opens whole.
                try {
                    m_services.cache->removeCachedCloudProject(id);
                } catch (...) {
                }
                m_store.projectLibrary().setIsProjectOpening(false);
                openCloudProject(id);
                return;
            }
            openMaterialized(envelope.project, materialized, opened, {});
        },
        [this, alive](const std::exception_ptr& failure) {
            if (!alive.expired())
                failOpening(failure);
        });
}

bool CloudProjectOpening::canRefreshActiveCloudProject() const
{
    const CloudSessionModel& session = m_store.cloudSession();
    return m_store.hasActiveDocument() && session.activeZavovozCloudProject() && !m_store.isDirty()
        && m_store.projectDirtySet().isEmpty() && !session.isZavovozCloudSyncing()
        && !session.isZavovozCloudRefreshing() && !m_store.projectLibrary().isProjectOpening()
        && !session.zavovozCloudConflictState() && !session.isCloudSaveInFlight;
}

void CloudProjectOpening::refreshActiveCloudProject(bool userInitiated)
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto project = session.activeZavovozCloudProject();
    if (!project)
        return;
    if (!m_store.hasAuthenticatedSession()) {
        if (userInitiated)
            m_store.setAlertMessage(QStringLiteral("Sign in to Zavovoz Cloud first."));
        return;
    }
    if (!canRefreshActiveCloudProject()) {
        if (userInitiated)
            m_store.setStatusText(QStringLiteral("Save local changes before refreshing from Cloud"));
        return;
    }
    const QDateTime started = now();
    if (!userInitiated && session.lastCloudProjectRefreshAt
        && session.lastCloudProjectRefreshAt->msecsTo(started) < automaticRefreshSpacingMilliseconds)
        return;
    session.lastCloudProjectRefreshAt = started;
    session.setIsZavovozCloudRefreshing(true);
    if (userInitiated)
        m_store.setStatusText(QStringLiteral("Refreshing cloud project"));

    const QUuid id = project->id;
    const qint64 version = project->latestVersion;
    const Workbook base = m_store.workbook();
    const int patchSaves = m_saving.cloudPatchSavesSinceSnapshot();
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    runCloudCall<cloud::ZavovozCloudProjectEnvelope>(
        m_store.storeObject(), [client, id, version] { return client->project(id, version); },
        [this, alive, id, version, base, patchSaves, userInitiated](
            const cloud::ZavovozCloudProjectEnvelope& envelope) {
            if (alive.expired())
                return;
            CloudSessionModel& session = m_store.cloudSession();
            session.setIsZavovozCloudRefreshing(false);
            const auto& open = session.activeZavovozCloudProject();
            if (!open || open->id != id)
                return;
            const bool hasChanges = envelope.changes && !envelope.changes->isEmpty();
            if (!hasChanges && envelope.project.latestVersion == version) {
                // Nothing new to replay, but the lock or the rights may have moved on.
                StoreCloudAccess(m_store, m_store.cloudSignIn())
                    .setActiveCloudProject(activeCloudProject(envelope.project));
                m_lock.syncCloudEditState();
                m_store.setStatusText(QStringLiteral("Cloud project is up to date"));
                m_store.cloudBridge().loadWebhooksOfWebhookAutomations();
                return;
            }
            if (!canRefreshActiveCloudProject()) {
                // Edits arrived while the refresh was out; they are not replaced, and the save
                // they schedule meets the newer version as a conflict.
                return;
            }
            MaterializedCloudProject materialized;
            try {
                materialized = materializeCloudProject(envelope, base, version, patchSaves);
            } catch (...) {
                forgetCloudProject(m_services.cache, id);
                reopenFromScratch(id);
                return;
            }
            installMaterializedCloudProject(envelope.project, materialized, QStringLiteral("Refreshed cloud project"));
            m_store.cloudBridge().refreshCloudProjects(true);
            m_store.cloudBridge().loadWebhooksOfWebhookAutomations();
        },
        [this, alive, id, userInitiated](const std::exception_ptr& failure) {
            if (alive.expired())
                return;
            CloudSessionModel& session = m_store.cloudSession();
            session.setIsZavovozCloudRefreshing(false);
            const auto& open = session.activeZavovozCloudProject();
            if (!open || open->id != id)
                return;
            const auto error = cloudClientError(failure);
            if (error && error->code() == QLatin1String("client_upgrade_required"))
                m_store.setAlertMessage(QStringLiteral("Update Zavovoz to open this project."));
            else if (userInitiated)
                m_store.setAlertMessage(
                    cloudFailureText(failure, QStringLiteral("The cloud project could not be refreshed.")));
        });
}

void CloudProjectOpening::reopenFromScratch(const QUuid& id)
{
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    m_store.cloudSession().setIsZavovozCloudRefreshing(true);
    runCloudCall<cloud::ZavovozCloudProjectEnvelope>(
        m_store.storeObject(), [client, id] { return client->project(id); },
        [this, alive, id](const cloud::ZavovozCloudProjectEnvelope& envelope) {
            if (alive.expired())
                return;
            m_store.cloudSession().setIsZavovozCloudRefreshing(false);
            const auto& open = m_store.cloudSession().activeZavovozCloudProject();
            if (!open || open->id != id)
                return;
            try {
                const MaterializedCloudProject materialized
                    = materializeCloudProject(envelope, std::nullopt, std::nullopt, 0);
                installMaterializedCloudProject(
                    envelope.project, materialized, QStringLiteral("Refreshed cloud project"));
            } catch (...) {
                m_store.setAlertMessage(cloudOpenFailureMessage(std::current_exception()));
            }
        },
        [this, alive](const std::exception_ptr& failure) {
            if (alive.expired())
                return;
            m_store.cloudSession().setIsZavovozCloudRefreshing(false);
            m_store.setAlertMessage(
                cloudFailureText(failure, QStringLiteral("The cloud project could not be refreshed.")));
        });
}

} // namespace zavovoz
