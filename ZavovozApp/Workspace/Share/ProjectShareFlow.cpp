#include "Workspace/Share/ProjectShareFlow.h"

#include "Store/Cloud/CloudBridge.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"

namespace zavovoz {

using Kind = ProjectShareFlowState::Kind;

const QString& ProjectShareFlow::noProjectMessage()
{
    static const QString text = QStringLiteral("Open a project to share it.");
    return text;
}

const QString& ProjectShareFlow::accountLoadFailedMessage()
{
    static const QString text = QStringLiteral("Zavovoz Cloud could not load your account. Try again later.");
    return text;
}

const QString& ProjectShareFlow::moveNotReportedMessage()
{
    static const QString text = QStringLiteral(
        "Zavovoz Cloud did not finish moving this project. Check your connection and try sharing again.");
    return text;
}

const QString& ProjectShareFlow::projectClosedDuringMoveMessage()
{
    static const QString text = QStringLiteral("The project was closed before it was moved to Cloud.");
    return text;
}

ProjectShareFlow::ProjectShareFlow(
    SpreadsheetStore& store, std::chrono::milliseconds moveReportTimeout, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    m_moveWatchdog.setSingleShot(true);
    m_moveWatchdog.setInterval(moveReportTimeout);
    connect(&m_moveWatchdog, &QTimer::timeout, this, [this] { endUnreportedMove(moveNotReportedMessage()); });

    // The window's handlers of cloud changes: the retry after the account state has loaded
    // first, then the continuation after a sign-in. They run a turn later, once an account
    // refresh has set all it sets: a state marked loaded a moment before its account arrives
    // must not read as a failed load.
    CloudIdentityModel& identity = store.cloudIdentity();
    connect(
        &identity, &CloudIdentityModel::cloudAccountChanged, this,
        [this] {
            retryShareAfterCloudRefreshIfNeeded();
            continueShareAfterSignIn();
        },
        Qt::QueuedConnection);
    for (auto signal : { &CloudIdentityModel::hasLoadedInitialCloudDataChanged,
             &CloudIdentityModel::cloudAccountLoadErrorMessageChanged,
             &CloudIdentityModel::cloudInitializationUnavailableChanged })
        connect(&identity, signal, this, &ProjectShareFlow::retryShareAfterCloudRefreshIfNeeded, Qt::QueuedConnection);

    // A move whose project went away never reports: the sheet must not stay on it.
    connect(&store, &SpreadsheetStore::hasActiveDocumentChanged, this, [this] {
        if (!m_store.hasActiveDocument())
            endUnreportedMove(projectClosedDuringMoveMessage());
    });
    // A share left waiting was agreed to for one project; another project starts afresh.
    connect(&store, &SpreadsheetStore::activeProjectIDChanged, this, [this] { setShareLeftPending(false); });
}

ProjectShareFlow::~ProjectShareFlow() = default;

void ProjectShareFlow::setState(const ProjectShareFlowState& state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (state.kind != Kind::uploading)
        m_moveWatchdog.stop();
    emit stateChanged();
}

void ProjectShareFlow::setShareLeftPending(bool pending)
{
    m_shareLeftPending = pending;
    // The application's link routing passes a share intent on only while this is set.
    m_store.cloudSession().setIsShareResumePending(pending);
}

void ProjectShareFlow::showInviteView()
{
    m_store.cloudBridge().loadCloudSharing();
    setState(ProjectShareFlowState::of(Kind::readyToInvite));
}

void ProjectShareFlow::shareActiveProject()
{
    if (!m_store.hasActiveDocument()) {
        m_store.toasts().showCloudToast(noProjectMessage(), ZavovozCloudToast::Tone::info);
        return;
    }
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (!project) {
        setState(ProjectShareFlowState::of(Kind::confirmingMove));
        return;
    }
    if (project->canManage)
        showInviteView();
}

void ProjectShareFlow::confirmMoveToCloud()
{
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (project && project->canManage) {
        showInviteView();
        return;
    }
    const ZavovozCloudAccessPolicy policy = m_store.editGate().cloudAccessPolicy();
    if (policy.isAccountStatePending()) {
        m_pendingShareRetryAfterCloudRefresh = true;
        m_store.cloudBridge().refreshCloudAccount();
        return;
    }
    if (!m_store.hasAuthenticatedSession()) {
        m_pendingShareCloudAuthRequest = PendingShareCloudAuthRequest { PendingShareCloudAuthRequest::Kind::signUp,
            CloudBridge::shareActiveProjectIntent };
        setState(ProjectShareFlowState::idle());
        return;
    }
    if (policy.accountLoadFailedWithMessage()) {
        setState(ProjectShareFlowState::failed(*policy.accountLoadErrorMessage));
        return;
    }
    if (policy.accountLoadFailedWithoutMessage()) {
        setState(ProjectShareFlowState::failed(accountLoadFailedMessage()));
        return;
    }
    if (policy.isAccountReady()) {
        m_pendingShareRetryAfterCloudRefresh = false;
        startMoveToCloud();
        return;
    }
    m_pendingShareCloudAuthRequest = PendingShareCloudAuthRequest { PendingShareCloudAuthRequest::Kind::onboarding,
        CloudBridge::shareActiveProjectIntent };
    setState(ProjectShareFlowState::idle());
}

void ProjectShareFlow::startMoveToCloud()
{
    if (m_state.kind == Kind::uploading)
        return;
    const quint64 move = ++m_move;
    setState(ProjectShareFlowState::of(Kind::uploading));
    m_moveWatchdog.start();
    QPointer<ProjectShareFlow> flow(this);
    m_store.cloudBridge().moveActiveProjectToCloud([flow, move](std::optional<QString> failure) {
        if (flow)
            flow->finishMove(move, failure);
    });
}

void ProjectShareFlow::finishMove(quint64 move, const std::optional<QString>& failure)
{
    // A report of a move the flow has already left (timed out, closed, replaced) changes nothing.
    if (move != m_move || m_state.kind != Kind::uploading)
        return;
    if (failure) {
        // A move that found the user signed out or not set up asked for the sheet itself,
        // with the share intent: the sign-in it leads to may resume this share.
        const auto& presentation = m_store.cloudSession().cloudAuthPresentation();
        if (presentation && presentation->nextIntent == CloudBridge::shareActiveProjectIntent)
            setShareLeftPending(true);
        setState(ProjectShareFlowState::failed(*failure));
        return;
    }
    showInviteView();
}

void ProjectShareFlow::endUnreportedMove(const QString& message)
{
    if (m_state.kind != Kind::uploading)
        return;
    ++m_move;
    setState(ProjectShareFlowState::failed(message));
}

void ProjectShareFlow::retryShareAfterCloudRefreshIfNeeded()
{
    if (!m_pendingShareRetryAfterCloudRefresh || m_store.editGate().cloudAccessPolicy().isAccountStatePending())
        return;
    m_pendingShareRetryAfterCloudRefresh = false;
    // A confirmation the user has closed meanwhile is no longer theirs to go on with.
    if (m_state.kind == Kind::confirmingMove)
        confirmMoveToCloud();
}

void ProjectShareFlow::continueShareAfterSignIn()
{
    if (m_state.kind != Kind::signingIn)
        return;
    if (m_store.editGate().cloudAccessPolicy().isAccountReady())
        startMoveToCloud();
}

void ProjectShareFlow::resumeActiveProjectShare()
{
    const bool leftPending = m_shareLeftPending;
    setShareLeftPending(false);
    if (!m_store.hasActiveDocument()) {
        setState(ProjectShareFlowState::idle());
        m_store.toasts().showCloudToast(noProjectMessage(), ZavovozCloudToast::Tone::info);
        return;
    }
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (project && project->canManage) {
        showInviteView();
        return;
    }
    // Only a share that this window started and sent to sign in goes on by itself; any other
    // resume (a link from outside, another window's sign-in) asks the user first.
    // A flow already under way is left alone.
    if (!leftPending) {
        if (!project && m_state.kind == Kind::idle)
            setState(ProjectShareFlowState::of(Kind::confirmingMove));
        return;
    }
    setState(ProjectShareFlowState::of(Kind::signingIn));
    continueShareAfterSignIn();
}

void ProjectShareFlow::presentPendingShareCloudAuth(const PendingShareCloudAuthRequest& request)
{
    QPointer<ProjectShareFlow> flow(this);
    QTimer::singleShot(0, this, [flow, request] {
        if (!flow || flow->m_state.kind != Kind::idle || flow->m_store.cloudSession().cloudAuthPresentation())
            return;
        flow->setShareLeftPending(true);
        flow->m_store.cloudBridge().presentCloudAuth(request.mode(), request.nextIntent);
    });
}

void ProjectShareFlow::shareSheetDismissed()
{
    if (!m_pendingShareCloudAuthRequest)
        return;
    const PendingShareCloudAuthRequest request = *m_pendingShareCloudAuthRequest;
    m_pendingShareCloudAuthRequest.reset();
    presentPendingShareCloudAuth(request);
}

void ProjectShareFlow::setProjectShareSheetPresented(bool presented)
{
    if (!presented)
        setState(ProjectShareFlowState::idle());
}

void ProjectShareFlow::dismiss()
{
    if (m_state.kind == Kind::signingIn)
        setShareLeftPending(false);
    setState(ProjectShareFlowState::idle());
}

std::optional<ZavovozCloudAuthPresentation> ProjectShareFlow::cloudAuthPresentation() const
{
    return m_store.cloudSession().cloudAuthPresentation();
}

void ProjectShareFlow::setCloudAuthPresentation(const std::optional<ZavovozCloudAuthPresentation>& presentation)
{
    CloudSessionModel& session = m_store.cloudSession();
    const bool changed = session.cloudAuthPresentation() != presentation;
    session.setCloudAuthPresentation(presentation);
    if (changed && !presentation)
        runActionsAfterCloudAuth();
}

void ProjectShareFlow::runActionsAfterCloudAuth()
{
    if (!m_pendingShareResumeAfterCloudAuth && !m_pendingShowSettingsAfterCloudAuth)
        return;
    const bool resume = m_pendingShareResumeAfterCloudAuth;
    const bool settings = m_pendingShowSettingsAfterCloudAuth;
    m_pendingShareResumeAfterCloudAuth = false;
    m_pendingShowSettingsAfterCloudAuth = false;
    QPointer<ProjectShareFlow> flow(this);
    QTimer::singleShot(0, this, [flow, resume, settings] {
        if (!flow)
            return;
        if (settings)
            emit flow->showSettingsPageRequested();
        else if (resume)
            flow->resumeActiveProjectShare();
    });
}

void ProjectShareFlow::handleResumeNotification(QObject* object)
{
    auto* poster = qobject_cast<SpreadsheetStore*>(object);
    if (poster && poster != &m_store)
        return;
    if (m_store.cloudSession().cloudAuthPresentation())
        m_pendingShareResumeAfterCloudAuth = true;
    else
        resumeActiveProjectShare();
}

void ProjectShareFlow::resetForFreshStart()
{
    ++m_move;
    setState(ProjectShareFlowState::idle());
    m_pendingShareCloudAuthRequest.reset();
    m_pendingShareRetryAfterCloudRefresh = false;
    m_pendingShareResumeAfterCloudAuth = false;
    m_pendingShowSettingsAfterCloudAuth = false;
    setShareLeftPending(false);
}

} // namespace zavovoz
