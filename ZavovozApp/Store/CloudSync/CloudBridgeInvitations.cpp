// Invitation links: a link from outside names a sign-in ticket and a team to join, so nothing
// of it runs until the person agrees in the sign-in sheet; then the ticket signs in, the team
// invitation is accepted, the project invitation resolved and its project opened.
#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/CloudRequests.h"
#include "Store/Services/CloudSignIn.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QPointer>

namespace zavovoz {

namespace {

const QString invitationFailed = QStringLiteral("Zavovoz could not open this invitation.");

struct InvitationAcceptance {
    bool joinedTeam = false;
    std::optional<QUuid> projectID;
};

// An invited user whose account is not set up yet tells the service how they came.
void completeInvitedOnboarding(const cloud::ZavovozCloudClient& client, const QString& projectInviteID)
{
    const cloud::ZavovozCloudBootstrapResponse bootstrap = client.fetchBootstrap();
    if (bootstrap.user.onboardingComplete.value_or(true) && !bootstrap.user.onboardingRequired.value_or(false))
        return;
    cloud::ZavovozCloudOnboardingRequest request;
    request.heardAboutUs = QStringLiteral("invited_project");
    request.projectInviteID = projectInviteID;
    client.completeOnboarding(request);
}

} // namespace

void ZavovozCloudBridge::beginCloudInvitation(const cloud::ZavovozCloudInvitationCallbackContext& context)
{
    m_store.cloudSession().pendingCloudInvitationContext = context;
    presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, acceptInvitationIntent);
}

bool ZavovozCloudBridge::hasPendingInvitationTicket() const
{
    const auto& pending = m_store.cloudSession().pendingCloudInvitationContext;
    return pending && pending->ticket;
}

void ZavovozCloudBridge::declineCloudInvitation()
{
    CloudSessionModel& session = m_store.cloudSession();
    if (session.isCloudInvitationAcceptanceInFlight())
        return;
    session.pendingCloudInvitationContext.reset();
    session.setCloudAuthPresentation(std::nullopt);
}

void ZavovozCloudBridge::confirmCloudInvitation()
{
    CloudSessionModel& session = m_store.cloudSession();
    if (m_isInvitationTicketRunning || session.isCloudInvitationAcceptanceInFlight())
        return;
    const cloud::ZavovozCloudInvitationCallbackContext context
        = session.pendingCloudInvitationContext.value_or(cloud::ZavovozCloudInvitationCallbackContext {});
    if (!context.ticket) {
        acceptCloudInvitation(context);
        return;
    }
    m_isInvitationTicketRunning = true;
    CloudSignIn* signIn = &m_store.cloudSignIn();
    auto future = PoolTask::run(*QThreadPool::globalInstance(),
        [signIn, context] { return signIn->completeInvitationTicket(context.ticket, context.ticketStatus); });
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, context] {
        watcher->deleteLater();
        m_isInvitationTicketRunning = false;
        std::exception_ptr failure;
        try {
            watcher->future().result();
        } catch (...) {
            failure = std::current_exception();
        }
        CloudSessionModel& replySession = m_store.cloudSession();
        // The ticket is spent either way: a second agreement does not send it again.
        cloud::ZavovozCloudInvitationCallbackContext rest = context;
        rest.ticket.reset();
        rest.ticketStatus.reset();
        if (m_store.hasAuthenticatedSession()) {
            acceptCloudInvitation(rest);
            return;
        }
        if (!failure) {
            // The sheet asks for the sign-in; its completion comes back here.
            replySession.pendingCloudInvitationContext = rest;
            return;
        }
        replySession.pendingCloudInvitationContext.reset();
        replySession.setCloudAuthPresentation(std::nullopt);
        m_store.setAlertMessage(CloudRequests::failureText(failure, invitationFailed));
    });
    watcher->setFuture(future);
}

void ZavovozCloudBridge::acceptCloudInvitation(const cloud::ZavovozCloudInvitationCallbackContext& context)
{
    CloudSessionModel& session = m_store.cloudSession();
    if (!m_store.hasAuthenticatedSession()) {
        session.pendingCloudInvitationContext = context;
        presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, acceptInvitationIntent);
        return;
    }
    if (session.isCloudInvitationAcceptanceInFlight())
        return;
    session.pendingCloudInvitationContext = context;
    session.setIsCloudInvitationAcceptanceInFlight(true);
    CloudSignIn* signIn = &m_store.cloudSignIn();
    CloudRequests::run(
        this, m_client,
        [signIn, context](const cloud::ZavovozCloudClient& client) {
            InvitationAcceptance accepted;
            accepted.joinedTeam = signIn->acceptPendingTeamInvitation(context.projectInviteID);
            if (!context.projectInviteID) {
                signIn->ensureActiveTeam();
                return accepted;
            }
            const QUuid inviteID = QUuid::fromString(*context.projectInviteID);
            if (inviteID.isNull())
                throw cloud::ZavovozCloudClientError::server(QStringLiteral("invalid_project_invitation_id"),
                    QStringLiteral("This project invitation link is invalid."), 400);
            const cloud::ZavovozCloudResolvedProjectInvitation resolved = client.resolveInvitation(inviteID);
            // The session works in the inviting team before the project is read.
            signIn->activateTeam(resolved.organization.clerkOrgId);
            completeInvitedOnboarding(client, *context.projectInviteID);
            accepted.projectID = resolved.projectId;
            return accepted;
        },
        [this](CloudRequests::Outcome<InvitationAcceptance> outcome) {
            if (outcome.value)
                finishCloudInvitation(outcome.value->joinedTeam, outcome.value->projectID);
            else
                failCloudInvitation(outcome.failure);
        });
}

void ZavovozCloudBridge::finishCloudInvitation(bool joinedTeam, const std::optional<QUuid>& projectID)
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setIsCloudInvitationAcceptanceInFlight(false);
    session.pendingCloudInvitationContext.reset();
    session.setCloudAuthPresentation(std::nullopt);
    if (joinedTeam)
        m_store.toasts().showCloudToast(QStringLiteral("Joined invited team"), ZavovozCloudToast::Tone::success);
    refreshCloudAccount();
    if (projectID)
        openCloudProject(*projectID);
}

void ZavovozCloudBridge::failCloudInvitation(const std::exception_ptr& failure)
{
    CloudSessionModel& session = m_store.cloudSession();
    session.setIsCloudInvitationAcceptanceInFlight(false);
    session.pendingCloudInvitationContext.reset();
    session.setCloudAuthPresentation(std::nullopt);
    m_store.setAlertMessage(CloudRequests::failureText(failure, invitationFailed));
}

} // namespace zavovoz
