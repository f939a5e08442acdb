#include "Zad/ZadProjectFlow.h"

#include "AppServices/Analytics/AnalyticsService.h"
#include "Assistant/ZadProjectWorkbookBuilder.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/CloudRequests.h"
#include "Support/TextServices.h"

#include <QPointer>

namespace zavovoz {

namespace {

const QString generalFailureMessage = QStringLiteral("Zad could not create the project. Try again.");

void reportToAnalytics(ZadProjectStage stage, const std::exception_ptr& failure)
{
    const QString workflow = zadStageRawValue(stage);
    AnalyticsErrorOptions options;
    options.properties.insert(QStringLiteral("workflow"), workflow);
    if (const auto error = CloudRequests::clientError(failure);
        error && error->kind() == cloud::ZavovozCloudClientError::Kind::server)
        options.httpStatus = error->statusCode();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        AnalyticsService::shared().captureError(
            AnalyticsErrorArea::zad, QStringLiteral("zad_") + workflow, AnalyticsErrorSeverity::error, error, options);
    } catch (...) {
    }
}

bool isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const cloud::CloudTaskCancelled&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

ZadProjectFlow::ZadProjectFlow(SpreadsheetStore& store, Services services, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_services(std::move(services))
{
    if (!m_services.client) {
        if (const auto* bridge = dynamic_cast<const ZavovozCloudBridge*>(&store.cloudBridge()))
            m_services.client = bridge->client();
    }
    if (!m_services.buildWorkbook)
        m_services.buildWorkbook = &ZadProjectWorkbookBuilder::makeWorkbook;
    if (!m_services.trackScreen)
        m_services.trackScreen = [](AnalyticsScreen screen) { AnalyticsService::shared().trackScreen(screen); };
    if (!m_services.reportFailure)
        m_services.reportFailure = reportToAnalytics;
    // A project that opens, by whichever road, ends the running task and keeps the phase, so a
    // late answer moves nothing behind the open project. The build's task is let run: the project
    // it opens is its own, and its end still shows what it created.
    connect(&m_store, &SpreadsheetStore::hasActiveDocumentChanged, this, [this] {
        if (m_store.hasActiveDocument() && m_phase.stage() != ZadProjectStage::building)
            cancelTask();
    });
}

ZadProjectFlow::~ZadProjectFlow() { cancelTask(); }

// --- the actions ---

void ZadProjectFlow::submitPrompt(const QString& description)
{
    if (m_phase.isRunning())
        return;
    cancelTask();
    m_sessionID.reset();
    setPhase(ZadFlowPhase::running(ZadProjectStage::understanding));
    const quint64 task = startTask();
    CloudRequests::run(
        this, m_services.client,
        [description](const cloud::ZavovozCloudClient& client) {
            const cloud::ZavovozCloudZadCapabilities capabilities = client.fetchZadCapabilities();
            if (!capabilities.available)
                throw ZadProjectCreationError::blocked(zadBlockedReasonMessage(capabilities.blockedReason));
            cloud::CloudCancellation::throwIfCancelled();
            return client.createZadSession(description);
        },
        [this, task](CloudRequests::Outcome<cloud::ZavovozCloudZadSession> opened) {
            if (!isCurrent(task))
                return;
            if (!opened.value) {
                fail(ZadProjectStage::understanding, opened.failure);
                return;
            }
            const QUuid session = opened.value->id;
            // Kept from here on, so that a retry after a failed intake drafts in this session.
            m_sessionID = session;
            CloudRequests::run(
                this, m_services.client,
                [session](const cloud::ZavovozCloudClient& client) {
                    const cloud::ZavovozCloudRunZadSessionResponse run
                        = client.runZadSession(session, QStringLiteral("intake"));
                    return client.fetchZadArtifact(run.artifact.id);
                },
                [this, task, session](CloudRequests::Outcome<cloud::ZavovozCloudZadArtifact> intake) {
                    if (!isCurrent(task))
                        return;
                    if (!intake.value) {
                        fail(ZadProjectStage::understanding, intake.failure);
                        return;
                    }
                    const std::optional<cloud::ZavovozCloudZadIntake>& questions = intake.value->intake;
                    if (!questions || !questions->needsClarification || questions->questions.isEmpty()) {
                        skipClarifications();
                        return;
                    }
                    finishTask();
                    m_services.trackScreen(AnalyticsScreen::zadClarify);
                    setPhase(ZadFlowPhase::clarifying(ZadClarification { session, questions->questions }));
                },
                m_cancellation);
        },
        m_cancellation);
}

void ZadProjectFlow::submitClarifications(const QList<ZadClarificationAnswer>& answers)
{
    if (!m_sessionID)
        return;
    const QString message = zadClarificationsMessage(answers);
    startDraft(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

void ZadProjectFlow::skipClarifications()
{
    if (m_sessionID)
        startDraft(std::nullopt);
}

void ZadProjectFlow::submitRefine(const QString& instruction)
{
    if (m_sessionID)
        startDraft(instruction);
}

void ZadProjectFlow::accept(const QString& projectName)
{
    const ZadReviewModel* reviewed = m_phase.review();
    if (!reviewed)
        return;
    const ZadReviewModel review = *reviewed;
    cancelTask();
    setPhase(ZadFlowPhase::running(ZadProjectStage::building));
    const quint64 task = startTask();

    QString name = TextServices::trimmed(projectName);
    if (name.isEmpty())
        name = review.workbook.name();
    Workbook workbook = review.workbook;
    workbook.setName(name);
    // The toast names the project as the service answered.
    auto createdName = std::make_shared<QString>(name);
    CloudProjectCreationOptions options;
    options.aiArtifactID = review.artifactID;
    options.cancellation = m_cancellation;
    options.statusForCreatedName = [createdName](const QString& created) {
        *createdName = created;
        return QStringLiteral("Created ") + created + QStringLiteral(" with Zad");
    };
    m_store.projectLibrary().setIsProjectCreationInFlight(true);
    m_store.creation().createCloudProject(
        name, workbook, QString(),
        [self = QPointer<ZadProjectFlow>(this), task, createdName](std::exception_ptr failure) {
            if (!self || !self->isCurrent(task))
                return;
            if (failure) {
                self->fail(ZadProjectStage::building, failure);
                return;
            }
            self->m_store.toasts().showCloudToast(
                QStringLiteral("Created ") + *createdName + QStringLiteral(" with Zad."),
                ZavovozCloudToast::Tone::success);
            self->finishTask();
            self->m_sessionID.reset();
            self->setPhase(ZadFlowPhase::idle());
        },
        options);
}

void ZadProjectFlow::retry(const QString& description)
{
    if (m_sessionID)
        skipClarifications();
    else
        submitPrompt(description);
}

void ZadProjectFlow::backToPrompt()
{
    cancelTask();
    m_sessionID.reset();
    setPhase(ZadFlowPhase::idle());
}

void ZadProjectFlow::exit()
{
    cancelTask();
    m_sessionID.reset();
    setPhase(ZadFlowPhase::idle());
    emit exited();
}

void ZadProjectFlow::cancel()
{
    cancelTask();
    m_sessionID.reset();
    setPhase(ZadFlowPhase::cancelled());
}

// --- the tasks ---

void ZadProjectFlow::startDraft(std::optional<QString> message)
{
    cancelTask();
    setPhase(ZadFlowPhase::running(ZadProjectStage::drafting));
    const quint64 task = startTask();
    const QUuid session = *m_sessionID;
    CloudRequests::run(
        this, m_services.client,
        [session, message, build = m_services.buildWorkbook](const cloud::ZavovozCloudClient& client) {
            if (message) {
                client.appendZadMessage(session, *message);
                cloud::CloudCancellation::throwIfCancelled();
            }
            const cloud::ZavovozCloudRunZadSessionResponse run
                = client.runZadSession(session, QStringLiteral("blueprint"));
            cloud::CloudCancellation::throwIfCancelled();
            cloud::ZavovozCloudZadArtifact artifact = client.fetchZadArtifact(run.artifact.id);
            if (!artifact.blueprint)
                throw ZadProjectCreationError::missingBlueprint();
            cloud::CloudCancellation::throwIfCancelled();
            Workbook workbook = build(*artifact.blueprint);
            return ZadReviewModel { session, artifact.id, std::move(*artifact.blueprint), std::move(workbook) };
        },
        [this, task](CloudRequests::Outcome<ZadReviewModel> drafted) {
            if (!isCurrent(task))
                return;
            if (!drafted.value) {
                fail(ZadProjectStage::drafting, drafted.failure);
                return;
            }
            finishTask();
            m_services.trackScreen(AnalyticsScreen::zadReview);
            setPhase(ZadFlowPhase::reviewing(std::move(*drafted.value)));
        },
        m_cancellation);
}

void ZadProjectFlow::fail(ZadProjectStage stage, const std::exception_ptr& failure)
{
    finishTask();
    if (isCancellation(failure)) {
        setPhase(ZadFlowPhase::cancelled());
        return;
    }
    m_services.reportFailure(stage, failure);
    setPhase(ZadFlowPhase::failed(ZadProjectRunFailure { failureMessage(failure), stage }));
}

QString ZadProjectFlow::failureMessage(const std::exception_ptr& failure)
{
    return CloudRequests::failureText(failure, generalFailureMessage);
}

void ZadProjectFlow::cancelTask()
{
    if (m_cancellation)
        m_cancellation->cancel();
    m_cancellation.reset();
}

quint64 ZadProjectFlow::startTask()
{
    m_cancellation = std::make_shared<cloud::CloudCancellation>();
    return ++m_task;
}

void ZadProjectFlow::finishTask() { m_cancellation.reset(); }

void ZadProjectFlow::setPhase(ZadFlowPhase phase)
{
    m_phase = std::move(phase);
    emit phaseChanged();
}

} // namespace zavovoz
