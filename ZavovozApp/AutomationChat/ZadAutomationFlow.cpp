/*
 * Runs the conversation with the automation service and applies its proposals to the open
 * workbook. A first message goes from send through beginTurn, which creates the session; later
 * ones are appended to that session; both then meet in runTurn, whose answer becomes chat
 * messages. Each request belongs to a numbered task with its own cancellation, and callbacks drop
 * their result when isCurrent rejects the number. The phase is the lock: send and apply refuse to
 * start while it is busy, so each path has to end in idle or failed.
 */
#include "AutomationChat/ZadAutomationFlow.h"

#include "Assistant/ZadProjectDigest.h"
#include "Cloud/CloudServices.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudRequests.h"

#include <QPointer>
#include <algorithm>

namespace zavovoz {

using namespace cloud;

// What one turn brought back from the service: the finished run and, when it named one, the
// drafted artifact or the note that it could not be loaded.
struct ZadAutomationFlow::TurnAnswer {
    // The envelope is filled only if the turn named an artifact and it could be fetched; if the
    // fetch threw, artifactFailed is set instead.
    ZavovozCloudRunAutomationTurnResponse turn;
    std::optional<ZavovozCloudZadAutomationArtifactEnvelope> envelope;
    bool artifactFailed = false;
};

namespace {

QString lowerText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toLower(); }

// The automation itself is built from the blueprint through the maps in either case. The preview
// supplies the texts when there is one; otherwise the blueprint does, and the trigger and action
// summaries stay empty.
ZadAutomationProposal makeProposal(const QUuid& artifactID, const ZavovozCloudZadAutomationBlueprint& blueprint,
    const std::optional<ZavovozCloudZadAutomationPreview>& preview, const ZadDigestMaps& maps)
{
    ZadAutomationProposal proposal;
    proposal.artifactID = artifactID;
    proposal.automation = maps.automation(blueprint, 0);
    if (preview) {
        proposal.name = preview->name;
        proposal.explanation = preview->explanation;
        proposal.triggerSummary = preview->triggerSummary;
        proposal.actionSummaries = preview->actionSummaries;
        proposal.assumptions = preview->assumptions;
        proposal.warnings = preview->warnings;
    } else {
        proposal.name = blueprint.name;
        proposal.explanation = blueprint.explanation;
        proposal.assumptions = blueprint.assumptions;
        proposal.warnings = blueprint.warnings;
    }
    return proposal;
}

} // namespace

ZadAutomationFlow::ZadAutomationFlow(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

ZadAutomationFlow::~ZadAutomationFlow()
{
    // Tells a request still running that its result is no longer wanted.
    if (m_cancellation)
        m_cancellation->cancel();
}

QString ZadAutomationFlow::appliedText(const QString& name)
{
    return QStringLiteral("Added “") + name
        + QStringLiteral("” to your automations — review and turn it on when you’re ready.");
}

// Tries three sources in turn: the text CloudRequests has for the failure, the exception's own
// what(), and the general fallback. A null failure is not rethrown, and an exception of another
// type is swallowed, so both end at the fallback.
QString ZadAutomationFlow::failureMessage(const std::exception_ptr& failure)
{
    const QString own = CloudRequests::failureText(failure, QString());
    if (!own.isEmpty())
        return own;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    return fallbackFailureText();
}

std::shared_ptr<const ZavovozCloudClient> ZadAutomationFlow::clientFor(SpreadsheetStore& store) const
{
    // A client given in the services takes precedence over the store's. The result is null if the
    // store's bridge is of another kind.
    if (m_services.client)
        return m_services.client;
    if (const auto* bridge = dynamic_cast<const ZavovozCloudBridge*>(&store.cloudBridge()))
        return bridge->client();
    return nullptr;
}

// Call this before handing m_cancellation to a request. It cancels the previous task and raises
// the number, say from 4 to 5, so that callbacks which captured 4 can be told from current ones.
quint64 ZadAutomationFlow::startTask()
{
    if (m_cancellation)
        m_cancellation->cancel();
    m_cancellation = std::make_shared<CloudCancellation>();
    return ++m_task;
}

// Lets go of the cancellation but keeps the number, so the task's own callback can go on to set
// messages and phase.
void ZadAutomationFlow::endTask() { m_cancellation.reset(); }

void ZadAutomationFlow::send(const QString& text, SpreadsheetStore& store)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_phase.isBusy())
        return;
    // The message appears before the service has seen it, and stays in the list if the request
    // fails.
    append(ZadChatMessage::user(trimmed));
    // Busy from here on, so that a second send before the first request is refused.
    setPhase(ZadAutomationPhase::of(
        m_sessionID ? ZadAutomationPhase::Kind::awaitingReply : ZadAutomationPhase::Kind::starting));
    const quint64 task = startTask();
    if (m_sessionID) {
        // Copied for the request, since startNewConversation may clear the member meanwhile.
        const QUuid session = *m_sessionID;
        const auto client = clientFor(store);
        CloudRequests::run(
            this, client,
            [session, trimmed](const ZavovozCloudClient& client) { client.appendZadMessage(session, trimmed); },
            [this, task, client](CloudRequests::Outcome<bool> outcome) {
                if (!isCurrent(task))
                    return;
                if (outcome.failure)
                    return failTurn(task, outcome.failure);
                runTurn(task, client);
            },
            m_cancellation);
        return;
    }
    // The digest counts the records of the whole workbook, so it waits for an opening one.
    QPointer<ZadAutomationFlow> self(this);
    SpreadsheetStore* target = &store;
    // The wait may last past a new conversation or the flow itself, so both are checked before the
    // turn begins.
    store.opening().performWhenWorkbookLoaded([self, target, task, trimmed] {
        if (self && self->isCurrent(task))
            self->beginTurn(task, trimmed, *target);
    });
}

void ZadAutomationFlow::beginTurn(quint64 task, const QString& text, SpreadsheetStore& store)
{
    const std::optional<ZavovozCloudActiveProject>& cloudProject = store.cloudSession().activeZavovozCloudProject();
    ZadProjectDigestResult digest = ZadProjectDigest::digest(store.workbook(), cloudProject.has_value());
    // The maps belong to this digest and later turn blueprints back into automations. They are
    // kept for the whole session, because further messages do not pass through here.
    m_maps = std::move(digest.maps);
    ZavovozCloudCreateAutomationSessionRequest body;
    body.initialMessage = text;
    body.mode = QStringLiteral("create_automation");
    body.projectContext = std::move(digest.context);
    // The service knows a project by its cloud identifier; a local project sends none.
    if (cloudProject)
        body.projectId = lowerText(cloudProject->id);
    const auto client = clientFor(store);
    CloudRequests::run(
        this, client, [body](const ZavovozCloudClient& client) { return client.createAutomationSession(body).id; },
        [this, task, client](CloudRequests::Outcome<QUuid> outcome) {
            if (!isCurrent(task))
                return;
            if (outcome.failure)
                return failTurn(task, outcome.failure);
            // Must come before runTurn, which reads the session ID without checking it.
            setSessionID(*outcome.value);
            setPhase(ZadAutomationPhase::of(ZadAutomationPhase::Kind::awaitingReply));
            runTurn(task, client);
        },
        m_cancellation);
}

void ZadAutomationFlow::runTurn(quint64 task, std::shared_ptr<const ZavovozCloudClient> client)
{
    const QUuid session = *m_sessionID;
    CloudRequests::run(
        this, std::move(client),
        [session](const ZavovozCloudClient& client) {
            TurnAnswer answer;
            answer.turn = client.runAutomationTurn(session);
            if (answer.turn.artifact) {
                // Stops a cancelled turn between its two requests. It stands outside the try, so a
                // cancellation ends the turn and is not taken for a draft that could not be
                // loaded.
                CloudCancellation::throwIfCancelled();
                try {
                    answer.envelope = client.fetchAutomationArtifact(answer.turn.artifact->id);
                } catch (...) {
                    // A draft that cannot be loaded does not fail the turn.
                    answer.artifactFailed = true;
                }
            }
            return answer;
        },
        [this, task](CloudRequests::Outcome<TurnAnswer> outcome) {
            if (!isCurrent(task))
                return;
            if (outcome.failure)
                return failTurn(task, outcome.failure);
            endTask();
            // The messages are appended while the phase is still busy; idle comes last, so a new
            // send is refused until the whole answer is in.
            handleTurnAnswer(*outcome.value);
            setPhase(ZadAutomationPhase::of(ZadAutomationPhase::Kind::idle));
        },
        m_cancellation);
}

// Adds between zero and two messages: the assistant's text if it is not blank, then either a
// proposal or the note that the draft could not be loaded. Without maps the artifact is passed
// over.
void ZadAutomationFlow::handleTurnAnswer(const TurnAnswer& answer)
{
    if (answer.turn.assistantText) {
        const QString text = answer.turn.assistantText->trimmed();
        if (!text.isEmpty())
            append(ZadChatMessage::assistant(text));
    }
    if (!answer.turn.artifact || !m_maps)
        return;
    if (answer.artifactFailed) {
        append(ZadChatMessage::assistant(loadFailureText()));
        return;
    }
    if (!answer.envelope || !answer.envelope->automationBlueprint)
        return;
    append(ZadChatMessage::proposing(makeProposal(
        answer.turn.artifact->id, *answer.envelope->automationBlueprint, answer.envelope->preview, *m_maps)));
}

// The messages and any session ID are kept, so a later send goes on in the same session. If
// creating the session failed, there is none, and that send creates one with its own text.
void ZadAutomationFlow::failTurn(quint64 task, const std::exception_ptr& failure)
{
    if (!isCurrent(task))
        return;
    endTask();
    setPhase(ZadAutomationPhase::failed(failureMessage(failure)));
}

void ZadAutomationFlow::apply(
    const ZadAutomationProposal& proposal, SpreadsheetStore& store, std::function<void()> onApplied)
{
    if (m_phase.isBusy())
        return;
    setPhase(ZadAutomationPhase::of(ZadAutomationPhase::Kind::applying));
    const quint64 task = startTask();
    // The automation is added locally first, and the service is told afterwards. If the store
    // refuses, the phase becomes failed and the proposal stays in the list.
    const std::optional<QUuid> added = store.automationEditing().addZadAutomation(proposal.automation);
    if (!added) {
        endTask();
        setPhase(ZadAutomationPhase::failed(refusedApplyText()));
        return;
    }
    // Sent before the service answers, so listeners can open the automation while the phase is
    // still applying.
    emit automationAdded(*added);
    const QUuid artifact = proposal.artifactID;
    CloudRequests::run(
        this, clientFor(store), [artifact](const ZavovozCloudClient& client) { client.applyArtifact(artifact); },
        // The service's note of the apply is a courtesy: its failure changes nothing here.
        [this, task, proposal, onApplied = std::move(onApplied)](
            CloudRequests::Outcome<bool>) { finishApply(task, proposal, onApplied); },
        m_cancellation);
}

void ZadAutomationFlow::finishApply(
    quint64 task, const ZadAutomationProposal& proposal, const std::function<void()>& onApplied)
{
    if (!isCurrent(task))
        return;
    endTask();
    // Replaces the proposal by a sentence at the end of the list. Removal emits nothing itself;
    // the append that follows announces both, so three messages become two and then three again
    // before the view redraws.
    m_messages.removeIf([&](const ZadChatMessage& message) {
        return message.proposal && message.proposal->artifactID == proposal.artifactID;
    });
    append(ZadChatMessage::assistant(appliedText(proposal.name)));
    setPhase(ZadAutomationPhase::of(ZadAutomationPhase::Kind::idle));
    if (onApplied)
        onApplied();
}

// Unlike send and apply, this works in a busy phase too. Raising the number makes answers still
// under way outdated, and no new cancellation is made because no request starts.
void ZadAutomationFlow::startNewConversation()
{
    if (m_cancellation)
        m_cancellation->cancel();
    m_cancellation.reset();
    ++m_task;
    m_messages.clear();
    emit messagesChanged();
    setSessionID(std::nullopt);
    m_maps.reset();
    setPhase(ZadAutomationPhase::of(ZadAutomationPhase::Kind::idle));
}

// An equal phase emits nothing, which spares listeners a needless redraw. The member is set before
// the signal, so slots read the new value.
void ZadAutomationFlow::setPhase(const ZadAutomationPhase& phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void ZadAutomationFlow::setSessionID(const std::optional<QUuid>& sessionID)
{
    if (m_sessionID == sessionID)
        return;
    m_sessionID = sessionID;
    emit sessionIDChanged();
}

void ZadAutomationFlow::append(const ZadChatMessage& message)
{
    m_messages.append(message);
    emit messagesChanged();
}

} // namespace zavovoz
