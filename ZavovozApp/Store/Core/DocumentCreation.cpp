// Creating projects by the destination rule, locally or in the cloud, and opening them.
#include "Store/Core/DocumentCreation.h"

#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/StoreCloudAccess.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/ProjectCreationError.h"
#include "Store/Services/ProjectCreationWriter.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include <QFuture>
#include <QPointer>

#include <algorithm>

namespace zavovoz {

namespace {

const QString creationFailedAlert = QStringLiteral("The project could not be created.");
const QString cloudCreationFailedAlert = QStringLiteral("The Cloud project could not be created.");
const QString creatingCloudStatus = QStringLiteral("Creating Cloud project");

// A typed error's description is a sentence written for the user; anything else is not.
std::optional<QString> userFacingDescription(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        return error.description();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// --- the destination rule ---

ProjectCreationDestination DocumentCreation::projectCreationDestination() const
{
    // Verification folders and scratch repositories keep their projects to themselves.
    if (m_store.m_services.processRepository != &m_store.m_projectRepository)
        return ProjectCreationDestination::local();
    const ZavovozCloudAccessPolicy policy = m_store.editGate().cloudAccessPolicy();
    const std::optional<ZavovozCloudAccount>& account = policy.account;
    if (account && account->onboardingComplete && !account->onboardingRequired && account->organizationName)
        return ProjectCreationDestination::cloud();
    if (!m_store.cloudIdentity().hasLoadedInitialCloudData())
        return ProjectCreationDestination::blocked(
            QStringLiteral("Zavovoz is checking your Cloud account. Try again in a moment."));
    if (account || policy.hasAuthenticatedSession)
        return ProjectCreationDestination::blocked(policy.accountStatusLine());
    return ProjectCreationDestination::local();
}

bool DocumentCreation::isCreationRefused() const
{
    const ProjectLibraryModel& library = m_store.projectLibrary();
    // A project whose shell is still being read counts as opening.
    return library.isProjectCreationInFlight() || library.isProjectOpening() || library.openingProjectID();
}

void DocumentCreation::endCreation() { m_store.projectLibrary().setIsProjectCreationInFlight(false); }

void DocumentCreation::reportFailure(
    const char* area, const char* operation, const char* severity, const std::exception_ptr& failure) const
{
    m_store.m_services.reportFailure(QLatin1String(area), QLatin1String(operation), QLatin1String(severity), failure);
}

// --- blank and template projects ---

void DocumentCreation::createProject(const QString& title, const QString& localStatus, const QString& cloudStatus,
    LocalProducer makeLocalProject, WorkbookProducer makeCloudWorkbook)
{
    // A double click on a template, or a creation while a project opens, changes nothing.
    if (isCreationRefused())
        return;
    const ProjectCreationDestination destination = projectCreationDestination();
    QPointer<SpreadsheetStore> self(&m_store);
    switch (destination.kind) {
    case ProjectCreationDestination::Kind::blocked:
        m_store.setAlertMessage(destination.message);
        return;
    case ProjectCreationDestination::Kind::local: {
        m_store.projectLibrary().setIsProjectCreationInFlight(true);
        QUuid projectID;
        try {
            projectID = makeLocalProject();
        } catch (...) {
            reportFailure("project_storage", "local_project_create", "error", std::current_exception());
            m_store.setAlertMessage(creationFailedAlert);
            endCreation();
            return;
        }
        openNewLocalProject(projectID, localStatus, [self, this](bool) {
            if (self)
                endCreation();
        });
        return;
    }
    case ProjectCreationDestination::Kind::cloud: {
        Workbook workbook;
        try {
            workbook = makeCloudWorkbook();
        } catch (...) {
            reportFailure("project_storage", "cloud_project_prepare_create", "error", std::current_exception());
            m_store.setAlertMessage(creationFailedAlert);
            return;
        }
        m_store.projectLibrary().setIsProjectCreationInFlight(true);
        m_store.setStatusText(creatingCloudStatus);
        createCloudProject(title, workbook, cloudStatus, [self](std::exception_ptr failure) {
            if (!self || !failure)
                return;
            self->creation().reportFailure("cloud", "cloud_project_create", "error", failure);
            self->setAlertMessage(userFacingDescription(failure).value_or(cloudCreationFailedAlert));
        });
        return;
    }
    }
}

void DocumentCreation::createBlankProject()
{
    const ProjectRepository& repository = m_store.m_projectRepository;
    createProject(
        QStringLiteral("Untitled"), QStringLiteral("New project"), QStringLiteral("Created Cloud project"),
        [&repository] { return repository.createBlankProject(); }, [] { return makeBlankWorkbook(); });
}

void DocumentCreation::createSalesCRMProject()
{
    const std::shared_ptr<ProjectTemplateProducer> templates = m_store.m_services.templates;
    createTemplateProject(QStringLiteral("Sales CRM"),
        [templates](const ProjectRepository& repository) { return templates->createSalesCRMProject(repository); });
}

void DocumentCreation::createProjectTrackerProject()
{
    const std::shared_ptr<ProjectTemplateProducer> templates = m_store.m_services.templates;
    createTemplateProject(QStringLiteral("Project Tracker"), [templates](const ProjectRepository& repository) {
        return templates->createProjectTrackerProject(repository);
    });
}

void DocumentCreation::createProjectFromTemplate(SeededProjectTemplate seededTemplate)
{
    const std::shared_ptr<ProjectTemplateProducer> templates = m_store.m_services.templates;
    createTemplateProject(ProjectTemplateProducer::title(seededTemplate),
        [templates, seededTemplate](
            const ProjectRepository& repository) { return templates->createProject(seededTemplate, repository); });
}

void DocumentCreation::createTemplateProject(const QString& title, const TemplateBuilder& build)
{
    const ProjectRepository& repository = m_store.m_projectRepository;
    createProject(
        title, QStringLiteral("Created ") + title, QStringLiteral("Created ") + title + QStringLiteral(" in Cloud"),
        [build, &repository] { return build(repository); }, [build] { return makeTemplateWorkbook(build); });
}

Workbook DocumentCreation::makeBlankWorkbook()
{
    return Workbook(1, QStringLiteral("Untitled"), { ProjectRepository::makeStarterTable() }, 0, {}, {});
}

Workbook DocumentCreation::makeTemplateWorkbook(const TemplateBuilder& build)
{
    // The user's library never sees the template: it is built in a repository of its own,
    // whose folder goes with it.
    const ProjectRepository scratch(ProjectRepository::Location::temporaryFolder);
    return scratch.loadWorkbook(build(scratch));
}

void DocumentCreation::createCloudProject(const QString& name, const Workbook& workbook, const QString& status,
    Completion done, const CloudProjectCreationOptions& options)
{
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.cloudBridge().createCloudProject(
        name, workbook, status,
        [self, this, done = std::move(done)](std::exception_ptr failure) {
            if (!self)
                return;
            if (!failure)
                m_store.cloudBridge().refreshCloudProjects(CloudListRefresh::restart);
            endCreation();
            if (done)
                done(failure);
        },
        options);
}

void DocumentCreation::openNewLocalProject(const QUuid& id, const QString& status, std::function<void(bool)> done)
{
    // The road of every opening: the shell is read before anything changes and an open
    // document is closed first with its saves flushed, so a shell that cannot be read leaves
    // the old document as it was and never pairs its workbook with the new project.
    m_store.opening().openProject(id, status, std::move(done));
}

// --- projects from workbooks ---

void DocumentCreation::createProjectFromWorkbook(const Workbook& workbook, const QString& status, Completion done)
{
    if (isCreationRefused()) {
        if (done)
            done(nullptr);
        return;
    }
    m_store.projectLibrary().setIsProjectCreationInFlight(true);
    storeNewProject(workbook, status, [done = std::move(done)](std::exception_ptr failure, bool) {
        if (done)
            done(failure);
    });
}

void DocumentCreation::storeNewProject(
    const Workbook& workbook, const QString& status, Outcome done, std::shared_ptr<std::atomic<bool>> cancel)
{
    const ProjectCreationDestination destination = projectCreationDestination();
    QPointer<SpreadsheetStore> self(&m_store);
    switch (destination.kind) {
    case ProjectCreationDestination::Kind::blocked:
        endCreation();
        done(std::make_exception_ptr(
                 ProjectCreationError(ProjectCreationError::Kind::destinationRefused, destination.message)),
            false);
        return;
    case ProjectCreationDestination::Kind::local:
        createLibraryProject(
            workbook,
            [self, this, workbook, status, done, cancel](const QUuid& id, std::exception_ptr failure) {
                if (!self)
                    return;
                if (failure) {
                    endCreation();
                    done(failure, false);
                    return;
                }
                if (cancel)
                    settleImport(cancel);
                openCreatedProject(id, workbook, status, [self, this, done](bool opened) {
                    if (!self)
                        return;
                    endCreation();
                    done(nullptr, opened);
                });
            },
            cancel);
        return;
    case ProjectCreationDestination::Kind::cloud:
        // The service gives no way to take a creation back.
        if (cancel)
            settleImport(cancel);
        m_store.setStatusText(creatingCloudStatus);
        createCloudProject(
            workbook.name(), workbook, status + QStringLiteral(" in Cloud"), [self, done](std::exception_ptr failure) {
                if (self)
                    done(failure, !failure && self->cloudSession().activeZavovozCloudProject().has_value());
            });
        return;
    }
}

void DocumentCreation::createLibraryProject(const Workbook& workbook,
    std::function<void(const QUuid& id, std::exception_ptr failure)> done, std::shared_ptr<std::atomic<bool>> cancel)
{
    ProjectCreationWriter* writer = m_store.projectCreationWriter();
    if (!writer) {
        QUuid id;
        try {
            id = m_store.m_projectRepository.createProject(workbook);
        } catch (...) {
            done(QUuid(), std::current_exception());
            return;
        }
        done(id, nullptr);
        return;
    }
    QPointer<SpreadsheetStore> self(&m_store);
    // The writer counts the cell rows first, then the work that follows them up to the
    // library's row (indexes, the commit); the records written count the whole, as the bar
    // does, and reach the total with it.
    const auto onProgress = [self](qint64 written, qint64 total) {
        // Only an import shows the share written; a report queued before the import ended
        // must not bring its progress back.
        if (!self || !self->projectLibrary().projectImportProgress())
            return;
        ProjectImportProgress step = *self->projectLibrary().projectImportProgress();
        step.setShareWritten(written, total);
        // The writer heeds a cancel until the library lists the project, its last report.
        if (written >= total)
            step.canCancel = false;
        self->projectLibrary().setProjectImportProgress(step);
    };
    writer->createProject(workbook, &m_store, onProgress, cancel).then(&m_store, [self, done](QFuture<QUuid> created) {
        if (!self)
            return;
        QUuid id;
        try {
            id = created.result();
        } catch (...) {
            done(QUuid(), std::current_exception());
            return;
        }
        done(id, nullptr);
    });
}

void DocumentCreation::openCreatedProject(
    const QUuid& id, const Workbook& workbook, const QString& status, std::function<void(bool)> done)
{
    const auto answer = [done = std::move(done)](bool opened) {
        if (done)
            done(opened);
    };
    if (!m_store.hasActiveDocument()) {
        activateCreatedProject(id, workbook, status);
        answer(true);
        return;
    }
    // The open document goes first, its saves flushed, through the same close as every
    // opening; one that cannot close keeps the window, and the new project waits in the library.
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.closeActiveDocument([self, this, id, workbook, status, answer](bool closed) {
        if (!self)
            return;
        if (!closed) {
            Logging::warning("SpreadsheetStore",
                QStringLiteral("created project left unopened project_id=") + UuidText::format(id)
                    + QStringLiteral(": the open document could not be closed"));
            answer(false);
            return;
        }
        activateCreatedProject(id, workbook, status);
        answer(true);
    });
}

void DocumentCreation::activateCreatedProject(const QUuid& id, const Workbook& workbook, const QString& status)
{
    m_store.cloudAccess().setActiveCloudProject(std::nullopt);
    m_store.cloudBridge().clearCloudSharingState();
    m_store.cloudSession().setActiveCloudBadge(std::nullopt);
    m_store.cloudSession().setIsCloudSheetReadOnly(false);
    // The library may have stored the project under a numbered name ("Budget 2"); the open
    // workbook carries that name, or its next save would rename the row back.
    Workbook opened = workbook;
    try {
        opened.setName(m_store.m_projectRepository.projectLocation(id).name);
    } catch (const std::exception& failure) {
        Logging::warning("SpreadsheetStore",
            QStringLiteral("created project name unread: ") + ProjectRepository::errorText(failure));
    }
    m_store.opening().activateLibraryProject(id, opened);
    m_store.setStatusText(status);
    m_store.m_projectRepository.markProjectOpened(id);
    m_store.loadLibraryList();
}

} // namespace zavovoz
