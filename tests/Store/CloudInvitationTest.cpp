// Invitation links through the real bridge against the fake service: a link only asks (in the
// sign-in sheet's presentation) until the person agrees; then its ticket signs in, the team
// invitation is accepted, the project invitation resolved in the inviting team, an unfinished
// account set up, and the invited project opened. Refusals, a bad identifier and a second
// acceptance while one runs.

#include "CloudBridgeFixture.h"

#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"

#include <QMutex>
#include <QUrlQuery>

namespace zavovoz::testing {
namespace {

// The identity service's side of invitations as the test scripts it; its calls come from the
// thread pool.
class InvitationSignIn final : public CloudSignIn {
public:
    std::atomic<bool> signedIn = false;
    std::atomic<bool> ticketFails = false;
    std::atomic<bool> teamPending = true;

    bool hasAuthenticatedSession() const override { return signedIn; }
    bool completeInvitationTicket(const std::optional<QString>& ticket, const std::optional<QString>& status) override
    {
        note(QStringLiteral("ticket ") + ticket.value_or(QString()) + QLatin1Char(' ') + status.value_or(QString()));
        if (ticketFails)
            throw cloud::ZavovozCloudClientError::server(
                QStringLiteral("ticket_expired"), QStringLiteral("This invitation has expired."), 400);
        signedIn = true;
        return true;
    }
    bool acceptPendingTeamInvitation(const std::optional<QString>& projectInviteID) override
    {
        note(QStringLiteral("team ") + projectInviteID.value_or(QStringLiteral("any")));
        return teamPending.exchange(false);
    }
    void activateTeam(const QString& organizationID) override { note(QStringLiteral("activate ") + organizationID); }
    void ensureActiveTeam() override { note(QStringLiteral("ensure team")); }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    void note(const QString& call)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(call);
    }
    mutable QMutex m_mutex;
    QStringList m_calls;
};

class CloudInvitationTest : public CloudBridgeFixture {
protected:
    void SetUp() override
    {
        CloudBridgeFixture::SetUp();
        store = StoreBuilder(*repository, identity)
                    .signIn(invitationSignIn)
                    .cloudBridge(ZavovozCloudBridge::factory(bridgeOptions()))
                    .build();
        answerBootstrap();
        answerProjects({});
    }
    static QUrl invitationLink(const QList<QPair<QString, QString>>& items)
    {
        QUrl url(QStringLiteral("zavovoz://cloud-refresh"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("next"), QStringLiteral("accept-invitation"));
        for (const auto& [name, value] : items)
            query.addQueryItem(name, value);
        url.setQuery(query);
        return url;
    }
    // The service resolves the invitation to a project of the team "org_7".
    QUuid answerResolve(const QUuid& inviteID)
    {
        const QUuid projectID = server.addProject(QStringLiteral("Invited plan"), tasksWorkbook());
        const QJsonObject data { { "canEdit", true }, { "canManage", false },
            { "invitation",
                QJsonObject { { "id", inviteID.toString(QUuid::WithoutBraces) }, { "status", "accepted" } } },
            { "organization",
                QJsonObject { { "clerkOrgId", "org_7" }, { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
                    { "name", "Acme" } } },
            { "projectId", projectID.toString(QUuid::WithoutBraces) }, { "role", "editor" } };
        server.succeed("POST",
            QStringLiteral("/api/v1/project-invitations/") + inviteID.toString(QUuid::WithoutBraces).toLower()
                + QStringLiteral("/resolve"),
            data);
        return projectID;
    }
    bool settled() const
    {
        return !store->cloudSession().isCloudInvitationAcceptanceInFlight()
            && !store->projectLibrary().isProjectOpening();
    }

    std::shared_ptr<InvitationSignIn> invitationSignIn = std::make_shared<InvitationSignIn>();
};

TEST_F(CloudInvitationTest, ALinkAsksFirstThenSignsInWithItsTicketJoinsAndOpensTheProject)
{
    const QUuid inviteID = QUuid::createUuid();
    const QUuid projectID = answerResolve(inviteID);
    answerBootstrap(false, true);
    server.succeed("POST", QStringLiteral("/api/v1/onboarding"), QJsonObject {});

    store->cloudBridge().handleCloudRefreshLink(
        invitationLink({ { "projectInviteId", inviteID.toString(QUuid::WithoutBraces) }, { "__clerk_ticket", " tk-1 " },
            { "__clerk_status", "sign_up" } }));
    // Nothing is signed in or joined until the person agrees.
    pump(100);
    EXPECT_TRUE(invitationSignIn->calls().isEmpty());
    ASSERT_TRUE(store->cloudSession().cloudAuthPresentation());
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation()->nextIntent, "accept-invitation");
    EXPECT_TRUE(store->cloudBridge().hasPendingInvitationTicket());

    store->cloudBridge().confirmCloudInvitation();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& open = store->cloudSession().activeZavovozCloudProject();
            return open && open->id == projectID && settled();
        },
        10'000))
        << store->alertMessage().value_or(QString()).toStdString();
    EXPECT_EQ(invitationSignIn->calls(),
        (QStringList { "ticket tk-1 sign_up", "team " + inviteID.toString(QUuid::WithoutBraces), "activate org_7" }));
    const auto onboarding = server.requestsTo(QStringLiteral("/api/v1/onboarding"));
    ASSERT_EQ(onboarding.size(), 1);
    EXPECT_EQ(FakeCloudServer::jsonBody(onboarding.first())["heardAboutUs"], "invited_project");
    EXPECT_EQ(
        FakeCloudServer::jsonBody(onboarding.first())["projectInviteID"], inviteID.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(store->cloudSession().cloudAuthPresentation());
    EXPECT_FALSE(store->cloudSession().pendingCloudInvitationContext);
    ASSERT_TRUE(store->cloudSession().cloudToast());
    EXPECT_EQ(store->cloudSession().cloudToast()->message, "Joined invited team");
}

TEST_F(CloudInvitationTest, DecliningForgetsTheLinkAndAnEmptyInvitationOnlyRefreshesTheAccount)
{
    store->cloudBridge().handleCloudRefreshLink(invitationLink({ { "ticket", "tk-2" } }));
    store->cloudBridge().declineCloudInvitation();
    EXPECT_FALSE(store->cloudSession().pendingCloudInvitationContext);
    EXPECT_FALSE(store->cloudSession().cloudAuthPresentation());
    store->cloudBridge().confirmCloudInvitation();
    // Signed out and nothing pending: the agreement only asks for the sign-in.
    EXPECT_TRUE(store->cloudSession().cloudAuthPresentation());
    pump(100);
    EXPECT_TRUE(invitationSignIn->calls().isEmpty());

    invitationSignIn->signedIn = true;
    invitationSignIn->teamPending = false;
    store->cloudBridge().handleCloudRefreshLink(invitationLink({}));
    store->cloudBridge().confirmCloudInvitation();
    ASSERT_TRUE(waitUntil([&] { return settled() && invitationSignIn->calls().size() == 2; }, 10'000));
    EXPECT_EQ(invitationSignIn->calls(), (QStringList { "team any", "ensure team" }));
    EXPECT_FALSE(store->cloudSession().cloudToast());
    EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());
    EXPECT_FALSE(store->alertMessage());
}

TEST_F(CloudInvitationTest, FailuresEndTheInvitationWithTheirOwnSentence)
{
    const struct {
        const char* name;
        bool signedIn;
        bool ticketFails;
        QString inviteID;
        QString alert;
    } cases[] = {
        { "a ticket refused while signed out", false, true, QUuid::createUuid().toString(QUuid::WithoutBraces),
            "This invitation has expired." },
        { "an identifier that is no UUID", true, false, "not-an-id", "This project invitation link is invalid." },
        // The refused ticket does not matter to a signed-in person; the unknown invitation does.
        { "an invitation the service does not know", true, true, QUuid::createUuid().toString(QUuid::WithoutBraces),
            "Not found." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        invitationSignIn->signedIn = c.signedIn;
        invitationSignIn->ticketFails = c.ticketFails;
        server.refuse("POST",
            QStringLiteral("/api/v1/project-invitations/")
                + QUuid::fromString(c.inviteID).toString(QUuid::WithoutBraces) + QStringLiteral("/resolve"),
            404, QStringLiteral("invitation_not_found"), QStringLiteral("Not found."));
        store->setAlertMessage(std::nullopt);
        store->cloudBridge().handleCloudRefreshLink(
            invitationLink({ { "projectInviteID", c.inviteID }, { "ticket", "tk" } }));
        store->cloudBridge().confirmCloudInvitation();
        ASSERT_TRUE(waitUntil([&] { return store->alertMessage().has_value() && settled(); }, 10'000));
        EXPECT_EQ(store->alertMessage(), c.alert);
        EXPECT_FALSE(store->cloudSession().pendingCloudInvitationContext);
        EXPECT_FALSE(store->cloudSession().cloudAuthPresentation());
        EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());
    }
    // No resolve request went out for the bad identifier.
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/api/v1/project-invitations/not-an-id/resolve")).isEmpty());
}

TEST_F(CloudInvitationTest, ASecondAcceptanceWhileOneRunsChangesNothing)
{
    invitationSignIn->signedIn = true;
    const QUuid inviteID = QUuid::createUuid();
    const QUuid projectID = answerResolve(inviteID);
    cloud::ZavovozCloudInvitationCallbackContext first;
    first.projectInviteID = inviteID.toString(QUuid::WithoutBraces);
    bridge().acceptCloudInvitation(first);
    ASSERT_TRUE(store->cloudSession().isCloudInvitationAcceptanceInFlight());
    cloud::ZavovozCloudInvitationCallbackContext second;
    second.projectInviteID = QStringLiteral("other");
    bridge().acceptCloudInvitation(second);
    EXPECT_EQ(store->cloudSession().pendingCloudInvitationContext, first);
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& open = store->cloudSession().activeZavovozCloudProject();
            return open && open->id == projectID && settled();
        },
        10'000));
    EXPECT_EQ(invitationSignIn->calls().count(QStringLiteral("team ") + inviteID.toString(QUuid::WithoutBraces)), 1);
    EXPECT_FALSE(invitationSignIn->calls().contains(QStringLiteral("team other")));
}

} // namespace
} // namespace zavovoz::testing
