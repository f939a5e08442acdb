// The sharing lists of the open cloud project, invitations, and moving the open local
// project to the cloud.
#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/CloudRequests.h"
#include "Store/Services/CloudSignIn.h"
#include "Support/UuidText.h"

#include <QPointer>

namespace zavovoz {

namespace {

// Why a move could not start, in the user's words.
class CloudMigrationPreparationError : public ZavovozError {
public:
    using ZavovozError::ZavovozError;
};

const QString localProjectSaveFailedText = QStringLiteral(
    "Zavovoz could not save the latest local data, so the project was not moved to Cloud. Your local project is "
    "still open.");
const QString projectNoLongerAvailableText
    = QStringLiteral("The project changed before it could be moved to Cloud. Try again.");

// A move's upload and the library mark after it; the mark can fail with the cloud project made.
struct CloudMoveResult {
    cloud::ZavovozCloudProjectEnvelope envelope;
    std::exception_ptr markFailure;
};

bool isMissingCloudProject(const cloud::ZavovozCloudClientError& error)
{
    return error.statusCode() == 404 || error.code() == QLatin1String("project_not_found");
}

// Why the project, once saved, cannot move: the save failed, or it is no longer the one asked for.
std::optional<QString> savedProjectRefusal(SpreadsheetStore& store, const std::optional<QUuid>& projectID)
{
    if (store.isDirty() || !store.projectDirtySet().isEmpty())
        return localProjectSaveFailedText;
    if (!store.hasActiveDocument() || store.cloudSession().activeZavovozCloudProject()
        || store.activeProjectID() != projectID)
        return projectNoLongerAvailableText;
    return std::nullopt;
}

// What a move uploads, read on the main thread before the upload starts.
struct CloudMoveSource {
    std::optional<QUuid> projectID;
    Workbook open;
    QString name;
    QString libraryPath;
    std::optional<QUuid> madeBefore;
};

// Off the main thread: makes the cloud project, or takes the one an earlier move made, and
// marks the library project moved.
CloudMoveResult uploadForCloudMove(const cloud::ZavovozCloudClient& client, const CloudMoveSource& source)
{
    CloudMoveResult result;
    bool made = false;
    if (source.madeBefore) {
        try {
            result.envelope = client.project(*source.madeBefore);
            made = true;
        } catch (const cloud::ZavovozCloudClientError& error) {
            // Deleted since: the move starts over.
            if (!isMissingCloudProject(error))
                throw;
        }
    }
    if (!made) {
        // A library project is read afresh from its file: the window may hold
        // only the rows it shows.
        const Workbook workbook = source.projectID
            ? ProjectRepository(ProjectRepository::Location::libraryFile, source.libraryPath)
                  .loadWorkbook(*source.projectID)
            : source.open;
        cloud::ZavovozCloudCreateProjectRequest request;
        request.name = source.name;
        request.snapshot = cloud::ZavovozCloudSnapshotRequest::fromWorkbook(workbook);
        request.snapshot.validateSize();
        result.envelope = client.createProject(request);
    }
    if (source.projectID) {
        try {
            ProjectRepository(ProjectRepository::Location::libraryFile, source.libraryPath)
                .markProjectMovedToCloud(*source.projectID, result.envelope.project.id);
        } catch (...) {
            result.markFailure = std::current_exception();
        }
    }
    return result;
}

QString migrationFailureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CloudMigrationPreparationError& error) {
        return error.description();
    } catch (const cloud::ZavovozCloudClientError& error) {
        using Kind = cloud::ZavovozCloudClientError::Kind;
        const int status = error.statusCode();
        if (error.kind() == Kind::server && (status == 403 || status == 409 || status == 429))
            return error.message();
    } catch (...) {
    }
    return QStringLiteral("This project could not be moved to Cloud.");
}

} // namespace

void ZavovozCloudBridge::clearCloudSharingState()
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setActiveCloudProjectCollaborators({});
    session.setActiveCloudProjectInvitations({});
    session.setIsCloudSharingLoading(false);
    session.setCloudSharingErrorMessage(std::nullopt);
}

void ZavovozCloudBridge::loadCloudSharing()
{
    CloudSessionModel& session = m_store.cloudSession();
    const auto& project = session.activeZavovozCloudProject();
    if (!project || !project->canManage) {
        clearCloudSharingState();
        return;
    }
    const QUuid projectID = project->id;
    session.setIsCloudSharingLoading(true);
    session.setCloudSharingErrorMessage(std::nullopt);
    CloudRequests::run(
        this, m_client,
        [projectID](const cloud::ZavovozCloudClient& client) { return client.fetchProjectSharing(projectID); },
        [this, projectID](CloudRequests::Outcome<cloud::ZavovozCloudProjectSharingResponse> outcome) {
            CloudSessionModel& replySession = m_store.cloudSession();
            const auto& active = replySession.activeZavovozCloudProject();
            if (!active || active->id != projectID)
                return;
            replySession.setIsCloudSharingLoading(false);
            if (!outcome.value) {
                replySession.setCloudSharingErrorMessage(
                    CloudRequests::failureText(outcome.failure, QStringLiteral("Project sharing could not load.")));
                return;
            }
            replySession.setActiveCloudProjectCollaborators(outcome.value->access);
            replySession.setActiveCloudProjectInvitations(outcome.value->invitations);
            replySession.setCloudSharingErrorMessage(std::nullopt);
        });
}

void ZavovozCloudBridge::sendCloudCollaboratorInvitation(const QUuid& projectID, const QString& email,
    ZavovozCloudProjectRole role, std::function<void(std::exception_ptr failure)> done)
{
    CloudRequests::run(
        this, m_client,
        [projectID, email, role](
            const cloud::ZavovozCloudClient& client) { return client.inviteCollaborator(projectID, email, role); },
        [this, projectID, done = std::move(done)](
            CloudRequests::Outcome<cloud::ZavovozCloudProjectSharingResponse> outcome) {
            CloudSessionModel& session = m_store.cloudSession();
            const auto& active = session.activeZavovozCloudProject();
            if (outcome.value && active && active->id == projectID) {
                session.setActiveCloudProjectCollaborators(outcome.value->access);
                session.setActiveCloudProjectInvitations(outcome.value->invitations);
                session.setCloudSharingErrorMessage(std::nullopt);
            }
            if (done)
                done(outcome.failure);
        });
}

void ZavovozCloudBridge::shareActiveProjectToCloud(
    std::function<void(std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString>)> completion)
{
    if (!m_store.hasActiveDocument())
        return;
    if (!m_store.hasAuthenticatedSession()) {
        presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, shareActiveProjectIntent);
        completion(std::nullopt, QStringLiteral("Sign in to Zavovoz Cloud first."));
        return;
    }
    const auto& account = m_store.cloudIdentity().cloudAccount();
    if (!account || !account->hasFinishedCloudSetup()) {
        presentCloudAuth(ZavovozCloudAuthPresentationMode::setup, shareActiveProjectIntent);
        completion(std::nullopt, QStringLiteral("Finish Cloud setup first."));
        return;
    }
    if (m_store.cloudSession().activeZavovozCloudProject()) {
        const QString text = QStringLiteral("This project is already in Zavovoz Cloud");
        m_store.setStatusText(text);
        m_store.toasts().showCloudToast(text, ZavovozCloudToast::Tone::info);
        completion(std::nullopt, text + QLatin1Char('.'));
        return;
    }
    startCloudMove(std::move(completion));
}

void ZavovozCloudBridge::moveActiveProjectToCloud(std::function<void(std::optional<QString> failure)> completion)
{
    startCloudMove([completion = std::move(completion)](
                       std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString> failure) {
        if (completion)
            completion(failure);
    });
}

void ZavovozCloudBridge::createCloudProject(const QString& name, const Workbook& workbook, const QString& status,
    std::function<void(std::exception_ptr failure)> done, const CloudProjectCreationOptions& options)
{
    CloudRequests::run(
        this, m_client,
        [name, workbook, artifact = options.aiArtifactID](const cloud::ZavovozCloudClient& client) {
            cloud::ZavovozCloudCreateProjectRequest request;
            request.name = name;
            request.snapshot = cloud::ZavovozCloudSnapshotRequest::fromWorkbook(workbook);
            request.snapshot.validateSize();
            if (artifact)
                request.aiArtifactId = UuidText::format(*artifact).toLower();
            return client.createProject(request);
        },
        [this, status, options, done = std::move(done)](
            CloudRequests::Outcome<cloud::ZavovozCloudProjectEnvelope> outcome) {
            if (!outcome.value) {
                if (done)
                    done(outcome.failure);
                return;
            }
            // The project exists now, but whoever asked for it has moved on: nothing opens.
            if (options.cancellation && options.cancellation->isCancelled()) {
                if (done)
                    done(std::make_exception_ptr(cloud::CloudTaskCancelled()));
                return;
            }
            const QString& createdName = outcome.value->project.name;
            // Opening failures are the opening's own alerts.
            openCloudProject(
                *outcome.value, options.statusForCreatedName ? options.statusForCreatedName(createdName) : status);
            if (done)
                done(nullptr);
        },
        options.cancellation);
}

void ZavovozCloudBridge::startCloudMove(
    std::function<void(std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString>)> completion)
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setIsZavovozCloudSyncing(true);
    m_store.setStatusText(QStringLiteral("Preparing project for Zavovoz Cloud"));
    m_store.toasts().showCloudToast(
        QStringLiteral("Preparing project for Zavovoz Cloud\u2026"), ZavovozCloudToast::Tone::progress);
    auto fail = [this, completion](const std::exception_ptr& failure) {
        reportCloudFailure(QStringLiteral("cloud_project_migration"), failure);
        m_store.cloudSession().setIsZavovozCloudSyncing(false);
        m_store.toasts().dismissCloudToast();
        const QString message = migrationFailureMessage(failure);
        m_store.setAlertMessage(message);
        completion(std::nullopt, message);
    };
    // What the upload holds is what the project's file holds: its pending edits go first.
    const std::optional<QUuid> projectID = m_store.activeProjectID();
    QPointer<ZavovozCloudBridge> self(this);
    m_store.saveProject([self, projectID, fail, completion] {
        if (!self)
            return;
        SpreadsheetStore& store = self->m_store;
        if (const std::optional<QString> refusal = savedProjectRefusal(store, projectID)) {
            fail(std::make_exception_ptr(CloudMigrationPreparationError(*refusal)));
            return;
        }
        store.setStatusText(QStringLiteral("Moving project to Zavovoz Cloud"));
        store.toasts().showCloudToast(
            QStringLiteral("Moving project to Zavovoz Cloud\u2026"), ZavovozCloudToast::Tone::progress);
        CloudMoveSource source;
        source.projectID = projectID;
        source.open = store.workbook();
        source.name = store.documentTitle();
        source.libraryPath = self->m_context.projectRepository().libraryPath();
        if (projectID && self->m_unmarkedCloudMoves.contains(*projectID))
            source.madeBefore = self->m_unmarkedCloudMoves.value(*projectID);
        CloudRequests::run(
            self.data(), self->m_client,
            [source](const cloud::ZavovozCloudClient& client) { return uploadForCloudMove(client, source); },
            [self, fail, completion, projectID](CloudRequests::Outcome<CloudMoveResult> outcome) {
                if (!outcome.value) {
                    fail(outcome.failure);
                    return;
                }
                if (projectID) {
                    if (outcome.value->markFailure) {
                        self->m_unmarkedCloudMoves.insert(*projectID, outcome.value->envelope.project.id);
                        fail(outcome.value->markFailure);
                        return;
                    }
                    self->m_unmarkedCloudMoves.remove(*projectID);
                }
                const cloud::ZavovozCloudProjectEnvelope envelope = outcome.value->envelope;
                self->openCloudProject(envelope, QStringLiteral("Moved project to Zavovoz Cloud"),
                    [self, envelope, completion](bool opened) {
                        if (self)
                            self->finishCloudMove(envelope, opened, completion);
                    });
            });
    });
}

void ZavovozCloudBridge::finishCloudMove(const cloud::ZavovozCloudProjectEnvelope& envelope, bool opened,
    const std::function<void(std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString>)>& completion)
{
    refreshCloudProjects(CloudListRefresh::restart);
    m_store.loadLibraryList();
    m_store.cloudSession().setIsZavovozCloudSyncing(false);
    if (!opened) {
        // The project is in the cloud, but the window kept what it showed.
        m_store.toasts().dismissCloudToast();
        completion(std::nullopt, QStringLiteral("The cloud project could not be opened."));
        return;
    }
    m_store.toasts().showCloudToast(QStringLiteral("Project moved to Zavovoz Cloud"), ZavovozCloudToast::Tone::success);
    completion(envelope, std::nullopt);
}

} // namespace zavovoz
