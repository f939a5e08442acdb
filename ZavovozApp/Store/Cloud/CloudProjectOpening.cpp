#include "Store/Cloud/CloudProjectOpening.h"

#include "Cloud/CloudJson.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "Formula/FormulaEvaluator.h"
#include "Links/WorkbookLinkIntegrity.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/CloudChangeReplay.h"
#include "Store/Cloud/CloudEditLock.h"
#include "Store/Cloud/CloudProjectSaving.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/CloudSignIn.h"

#include <algorithm>
#include <climits>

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

ZavovozCloudMaterializedProject materializeCloudProject(const cloud::ZavovozCloudProjectEnvelope& envelope,
    const std::optional<Workbook>& baseWorkbook, std::optional<qint64> baseVersion, qint64 basePatchSaves)
{
    const bool delta = envelope.mode == QLatin1String("delta");
    ZavovozCloudMaterializedProject result;
    qint64 startVersion = 0;
    if (delta) {
        if (!baseWorkbook || !baseVersion)
            throw cloud::ZavovozCloudClientError::missingSnapshot();
        result.workbook = *baseWorkbook;
        startVersion = *baseVersion;
    } else {
        if (!envelope.snapshot)
            throw cloud::ZavovozCloudClientError::missingSnapshot();
        result.workbook = envelope.snapshot->payload.workbook;
        startVersion = envelope.snapshot->version;
    }
    QList<cloud::ZavovozCloudChangeBatch> batches = envelope.changes.value_or(QList<cloud::ZavovozCloudChangeBatch> {});
    sortChangeBatchesByVersion(batches);
    // Every batch is checked before any is applied, so nothing partial comes back.
    qint64 expected = startVersion + 1;
    for (const cloud::ZavovozCloudChangeBatch& batch : std::as_const(batches)) {
        if (batch.version != expected)
            throw ZavovozCloudChangeReplayError::nonContiguousBatches();
        if (batch.changeFormatVersion > supportedChangeFormat || batch.projectSchemaVersion > supportedProjectSchema)
            throw ZavovozCloudChangeReplayError::incompatibleBatch();
        ++expected;
    }
    // A snapshot alone stands whatever the summary says; batches must reach its version.
    if ((delta || !batches.isEmpty()) && expected != envelope.project.latestVersion + 1)
        throw ZavovozCloudChangeReplayError::nonContiguousBatches();
    for (const cloud::ZavovozCloudChangeBatch& batch : std::as_const(batches))
        applyChangeOps(changeOpsFromJson(batch.payload), result.workbook);
    // Every version saved after the snapshot was one patch save.
    const qint64 since = std::max<qint64>(0, envelope.project.latestVersion - startVersion);
    result.patchSavesSinceSnapshot = delta ? basePatchSaves + since : since;
    return result;
}

Workbook prepareCloudWorkbook(Workbook workbook)
{
    WorkbookLinkIntegrity::repair(workbook);
    WorkbookLinkIntegrity::pruneRecordLinks(workbook);
    for (SpreadsheetSheet& table : workbook.mutableSheets())
        table.trimTrailingEmptyColumns();
    // Only the table shown is recomputed; a project without tables has nothing to show.
    if (workbook.activeSheetIndex() >= 0 && workbook.activeSheetIndex() < workbook.sheets().size()) {
        SpreadsheetSheet active = workbook.activeSheet();
        FormulaEvaluator::recalculateSheet(
            active, FormulaEvaluationContext(FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets()), {}));
        workbook.setActiveSheet(active);
    }
    return workbook;
}

QString cloudEnvelopeOpenFailureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozCloudChangeReplayError&) {
        return CloudProjectOpening::newerVersionAlert;
    } catch (...) {
    }
    return CloudProjectOpening::openFailedAlert;
}

QString cloudLibraryOpenFailureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const cloud::ZavovozCloudClientError& error) {
        return error.message();
    } catch (const cloud::CloudDecodingError&) {
        // A change the client could not read is an answer it could not read.
        return cloud::ZavovozCloudClientError::invalidResponse().message();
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

void CloudProjectOpening::failOpening(const QString& message)
{
    ProjectLibraryModel& library = m_store.projectLibrary();
    library.setIsProjectOpening(false);
    library.setOpeningProjectID(std::nullopt);
    // The status line says why too, instead of still announcing the open.
    m_store.setStatusText(message);
    m_store.setAlertMessage(message);
}

void CloudProjectOpening::openCloudProject(
    const cloud::ZavovozCloudProjectEnvelope& envelope, const QString& statusMessage, std::function<void(bool)> done)
{
    auto answer = [done](bool opened) {
        if (done)
            done(opened);
    };
    ZavovozCloudMaterializedProject materialized;
    try {
        materialized = materializeCloudProject(envelope, std::nullopt, std::nullopt, 0);
    } catch (...) {
        failOpening(cloudEnvelopeOpenFailureMessage(std::current_exception()));
        answer(false);
        return;
    }
    openMaterialized(envelope.project, materialized, statusMessage, answer);
}

void CloudProjectOpening::openMaterialized(const cloud::ZavovozCloudProjectSummary& project,
    const ZavovozCloudMaterializedProject& materialized, const QString& statusMessage, std::function<void(bool)> done)
{
    std::weak_ptr<bool> alive = m_alive;
    // The preparation walks every link and formula of the active table: off the main thread.
    runCloudCall<Workbook>(
        m_store.storeObject(), [workbook = materialized.workbook] { return prepareCloudWorkbook(workbook); },
        [this, alive, project, patchSaves = materialized.patchSavesSinceSnapshot, statusMessage, done](
            const Workbook& prepared) {
            if (!alive.expired())
                installAfterClosing(project, prepared, patchSaves, statusMessage, done);
        },
        [this, alive, done](const std::exception_ptr&) {
            if (alive.expired())
                return;
            failOpening(openFailedAlert);
            if (done)
                done(false);
        });
}

void CloudProjectOpening::installAfterClosing(const cloud::ZavovozCloudProjectSummary& project,
    const Workbook& workbook, qint64 patchSaves, const QString& statusMessage, std::function<void(bool)> done)
{
    auto answer = [done](bool opened) {
        if (done)
            done(opened);
    };
    std::weak_ptr<bool> alive = m_alive;
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    if (m_store.hasActiveDocument()
        && !(open && open->id == project.id && !m_store.isDirty() && m_store.projectDirtySet().isEmpty())) {
        m_store.closeActiveDocument([this, alive, project, workbook, patchSaves, statusMessage, answer](bool closed) {
            if (alive.expired())
                return;
            if (!closed) {
                m_store.projectLibrary().setIsProjectOpening(false);
                m_store.projectLibrary().setOpeningProjectID(std::nullopt);
                answer(false);
                return;
            }
            installCloudProject(workbook, project, patchSaves, statusMessage);
            answer(true);
        });
        return;
    }
    installCloudProject(workbook, project, patchSaves, statusMessage);
    answer(true);
}

void CloudProjectOpening::installCloudProject(const Workbook& workbook,
    const cloud::ZavovozCloudProjectSummary& summary, qint64 patchSaves, const QString& statusText)
{
    CloudSessionModel& session = m_store.cloudSession();
    m_store.activateCloudDocument(workbook);
    m_store.cloudBridge().clearCloudSharingState();
    session.setZavovozCloudConflictState(std::nullopt);
    StoreCloudAccess(m_store, m_store.cloudSignIn()).setActiveCloudProject(activeCloudProject(summary));
    m_lock.syncCloudEditState();
    // The project is as the service holds it at this version: nothing to save.
    m_store.setActiveProjectID(std::nullopt);
    m_store.setIsDirty(false);
    m_store.setProjectDirtySet(ProjectDirtySet {});
    session.setIsCloudEditLockAcquiring(false);
    session.lastCloudProjectInteractionAt.reset();
    m_saving.setSavedState(tableShapes(workbook), static_cast<int>(std::min<qint64>(patchSaves, INT_MAX)), false);
    m_store.projectLibrary().setIsProjectOpening(false);
    m_store.projectLibrary().setOpeningProjectID(std::nullopt);
    session.setIsZavovozCloudRefreshing(false);
    m_store.setStatusText(statusText);
    rememberCloudProject(m_services.cache, summary.id, summary.latestVersion, workbook, m_store.cloudSignIn());
    if (summary.canManage)
        m_store.cloudBridge().loadCloudSharing();
}

void CloudProjectOpening::openCloudProject(const QUuid& id)
{
    ProjectLibraryModel& library = m_store.projectLibrary();
    if (library.isProjectOpening())
        return;
    if (!m_store.hasAuthenticatedSession()) {
        m_store.cloudBridge().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
        // Why the project did not open is the line to read, not that the sheet opened.
        m_store.setStatusText(QStringLiteral("Sign in to open this Cloud project"));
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
    auto client = m_services.client;
    auto cache = m_services.cache;
    std::weak_ptr<bool> alive = m_alive;
    // A cached state is the base: only the batches after it are fetched. One that the batches
    // do not continue is dropped and the project fetched whole.
    runCloudCall<FetchedCloudProject>(
        m_store.storeObject(),
        [client, cache, id] {
            const std::optional<cloud::ZavovozCloudCachedProject> cached
                = cache ? cache->loadCachedCloudProject(id) : std::nullopt;
            FetchedCloudProject fetched;
            fetched.envelope = client->project(id, cached ? std::optional<qint64>(cached->version) : std::nullopt);
            if (cached && fetched.envelope.mode == QLatin1String("delta")) {
                try {
                    fetched.materialized
                        = materializeCloudProject(fetched.envelope, cached->payload, cached->version, 0);
                    return fetched;
                } catch (...) {
                    dropCachedCloudProject(cache, id);
                    fetched.envelope = client->project(id, std::nullopt);
                }
            }
            fetched.materialized = materializeCloudProject(fetched.envelope, std::nullopt, std::nullopt, 0);
            return fetched;
        },
        [this, alive](const FetchedCloudProject& fetched) {
            if (!alive.expired())
                openMaterialized(fetched.envelope.project, fetched.materialized, QStringLiteral("Opened cloud project"),
                    [this, alive](bool opened) {
                        if (opened && !alive.expired())
                            m_store.cloudBridge().refreshCloudProjects(CloudListRefresh::joinRunning);
                    });
        },
        [this, alive](const std::exception_ptr& failure) {
            if (!alive.expired())
                failOpening(cloudLibraryOpenFailureMessage(failure));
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

bool CloudProjectOpening::canApplyCloudRefresh(const QUuid& projectID, qint64 workbookRevision) const
{
    const CloudSessionModel& session = m_store.cloudSession();
    const auto& open = session.activeZavovozCloudProject();
    return m_store.hasActiveDocument() && open && open->id == projectID
        && m_store.workbookRevision() == workbookRevision && !m_store.isDirty() && m_store.projectDirtySet().isEmpty()
        && !session.isZavovozCloudSyncing() && !session.isCloudSaveInFlight
        && !m_store.projectLibrary().isProjectOpening() && !session.zavovozCloudConflictState();
}

void CloudProjectOpening::refreshActiveCloudProject(CloudProjectRefresh asker)
{
    const bool userInitiated = asker == CloudProjectRefresh::userInitiated;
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

    RefreshRequest request { project->id, project->latestVersion, userInitiated, m_store.workbook(),
        m_store.workbookRevision() };
    auto client = m_services.client;
    std::weak_ptr<bool> alive = m_alive;
    runCloudCall<cloud::ZavovozCloudProjectEnvelope>(
        m_store.storeObject(),
        [client, id = request.projectID, version = request.localVersion] { return client->project(id, version); },
        [this, alive, request](const cloud::ZavovozCloudProjectEnvelope& envelope) {
            if (!alive.expired())
                applyCloudRefresh(envelope, request);
        },
        [this, alive, request](const std::exception_ptr& failure) {
            if (!alive.expired())
                handleCloudRefreshFailure(failure, request);
        });
}

void CloudProjectOpening::applyCloudRefresh(
    const cloud::ZavovozCloudProjectEnvelope& envelope, const RefreshRequest& request)
{
    CloudSessionModel& session = m_store.cloudSession();
    // Work of the window's own since the request left is never replaced: the answer is dropped.
    if (!canApplyCloudRefresh(request.projectID, request.workbookRevision)) {
        session.setIsZavovozCloudRefreshing(false);
        return;
    }
    if (envelope.project.latestVersion <= request.localVersion) {
        // Nothing new to replay, but the name, the lock or the rights may have moved on.
        applyCloudProjectSummary(envelope.project);
        m_store.cloudBridge().loadWebhooksOfWebhookAutomations();
        if (request.userInitiated)
            m_store.setStatusText(QStringLiteral("Cloud project is up to date"));
        session.setIsZavovozCloudRefreshing(false);
        return;
    }
    ZavovozCloudMaterializedProject materialized;
    try {
        materialized = materializeCloudProject(
            envelope, request.baseWorkbook, request.localVersion, m_saving.cloudPatchSavesSinceSnapshot());
    } catch (...) {
        session.setIsZavovozCloudRefreshing(false);
        if (envelope.mode == QLatin1String("delta")) {
            // The window's state does not continue into the batches: the project is read whole.
            dropCachedCloudProject(m_services.cache, request.projectID);
            openCloudProject(request.projectID);
        } else if (request.userInitiated) {
            m_store.setAlertMessage(cloudFailureText(
                std::current_exception(), QStringLiteral("The cloud project could not be refreshed.")));
        }
        return;
    }
    if (!canApplyCloudRefresh(request.projectID, request.workbookRevision)) {
        session.setIsZavovozCloudRefreshing(false);
        return;
    }
    installCloudProject(prepareCloudWorkbook(materialized.workbook), envelope.project,
        materialized.patchSavesSinceSnapshot, QStringLiteral("Refreshed cloud project"));
    m_store.cloudBridge().loadWebhooksOfWebhookAutomations();
    m_store.cloudBridge().refreshCloudProjects(CloudListRefresh::joinRunning);
    session.setIsZavovozCloudRefreshing(false);
}

void CloudProjectOpening::applyCloudProjectSummary(const cloud::ZavovozCloudProjectSummary& summary)
{
    const auto& open = m_store.cloudSession().activeZavovozCloudProject();
    if (!open || open->id != summary.id)
        return;
    StoreCloudAccess(m_store, m_store.cloudSignIn()).setActiveCloudProject(activeCloudProject(summary));
    m_lock.syncCloudEditState();
    recordCloudProjectSummary(m_store.cloudIdentity(), summary);
}

void CloudProjectOpening::handleCloudRefreshFailure(const std::exception_ptr& failure, const RefreshRequest& request)
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setIsZavovozCloudRefreshing(false);
    const auto& open = session.activeZavovozCloudProject();
    if (!open || open->id != request.projectID)
        return;
    if (request.userInitiated) {
        m_store.setAlertMessage(cloudFailureText(failure, QStringLiteral("The cloud project could not be refreshed.")));
        return;
    }
    // In the background only a required update is announced.
    const auto error = cloudClientError(failure);
    if (error && error->kind() == cloud::ZavovozCloudClientError::Kind::server
        && (error->statusCode() == 426 || error->code() == QLatin1String("client_upgrade_required")))
        m_store.setAlertMessage(cloudFailureText(failure, QStringLiteral("Update Zavovoz to open this project.")));
}

} // namespace zavovoz
