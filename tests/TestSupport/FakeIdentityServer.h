#pragma once
// A fake of the hosted identity service on 127.0.0.1, built on FakeHttpServer: one scripted
// user who is signed in once the client holds the client token the fake issued (by a ticket
// or a browser code), session tokens "jwt-1", "jwt-2", … (a delay can stall them), pending
// team invitations, memberships, team creation and activation, sign-out. Main thread.

#include "TestSupport/FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace zavovoz::testing {

class FakeIdentityServer : public FakeHttpServer {
public:
    using FakeHttpServer::FakeHttpServer;

    static QString issuedClientToken() { return QStringLiteral("client-token-1"); }
    static QString sessionID() { return QStringLiteral("sess_1"); }

    // The user's record ("id", names, "emailAddresses", …) as the client reads it.
    QJsonObject user { { QStringLiteral("id"), QStringLiteral("user_1") },
        { QStringLiteral("firstName"), QStringLiteral("Ada") }, { QStringLiteral("lastName"), QStringLiteral("Byron") },
        { QStringLiteral("emailAddresses"),
            QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("em_1") },
                { QStringLiteral("emailAddress"), QStringLiteral("ada@example.com") } } } },
        { QStringLiteral("primaryEmailAddressId"), QStringLiteral("em_1") },
        { QStringLiteral("organizationMemberships"), QJsonArray() },
        { QStringLiteral("createOrganizationEnabled"), true } };
    QString sessionStatus = QStringLiteral("active");
    QStringList sessionTasks;
    QString lastActiveOrganizationID;
    QJsonArray invitations; // {"id", "publicOrganizationData": {"id"}, "publicMetadata"}
    QJsonArray fetchedMemberships; // {"organization": {"id", "name"}}
    QStringList validTickets { QStringLiteral("ticket-ok") };
    QString validBrowserCode = QStringLiteral("code-ok");
    int tokenDelayMilliseconds = 0;
    bool failSignOut = false;

    // What the fake saw: the active team set, teams created, invitations accepted, tokens
    // asked with skipCache.
    QString activeOrganizationID;
    QStringList createdTeams;
    QStringList acceptedInvitations;
    QList<bool> tokenSkipCache;
    bool signedIn() const { return m_signedIn; }
    void signInDirectly() { m_signedIn = true; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Answer respond(
        const QByteArray& method, const QString& path, const QByteArray& authorization, const QJsonObject& body);
    QJsonObject clientState() const;

    bool m_signedIn = false;
    int m_tokens = 0;
};

} // namespace zavovoz::testing
