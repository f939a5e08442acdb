#include "TestSupport/FakeIdentityServer.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>

namespace zavovoz::testing {

namespace {

FakeHttpServer::Answer jsonAnswer(int status, const QJsonObject& object, int delay = 0)
{
    return { status, { { "Content-Type", "application/json" } }, QJsonDocument(object).toJson(QJsonDocument::Compact),
        delay };
}

FakeHttpServer::Answer identityError(int status, const QString& code)
{
    const QJsonObject error { { QStringLiteral("code"), code }, { QStringLiteral("message"), code } };
    return jsonAnswer(status, { { QStringLiteral("errors"), QJsonArray { error } } });
}

} // namespace

bool FakeIdentityServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    static const QByteArray names[] = { "GET", "POST", "DELETE" };
    QByteArray method;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        method = names[0];
        break;
    case QHttpServerRequest::Method::Post:
        method = names[1];
        break;
    case QHttpServerRequest::Method::Delete:
        method = names[2];
        break;
    default:
        break;
    }
    const QByteArray authorization = request.value("Authorization");
    answer(method, request.url().path(),
        respond(method, request.url().path(), authorization, QJsonDocument::fromJson(request.body()).object()));
    return FakeHttpServer::handleRequest(request, socket);
}

QJsonObject FakeIdentityServer::clientState() const
{
    if (!m_signedIn)
        return { { QStringLiteral("session"), QJsonValue::Null }, { QStringLiteral("user"), QJsonValue::Null } };
    QJsonObject session { { QStringLiteral("id"), sessionID() }, { QStringLiteral("status"), sessionStatus },
        { QStringLiteral("tasks"), QJsonArray::fromStringList(sessionTasks) } };
    if (!lastActiveOrganizationID.isEmpty())
        session.insert(QStringLiteral("lastActiveOrganizationId"), lastActiveOrganizationID);
    return { { QStringLiteral("session"), session }, { QStringLiteral("user"), user } };
}

FakeHttpServer::Answer FakeIdentityServer::respond(
    const QByteArray& method, const QString& path, const QByteArray& authorization, const QJsonObject& body)
{
    const bool authorized = authorization == "Bearer " + issuedClientToken().toUtf8() && m_signedIn;
    const QJsonObject attempt { { QStringLiteral("createdSessionId"), sessionID() },
        { QStringLiteral("clientToken"), issuedClientToken() } };
    if (method == "GET" && path == QLatin1String("/v1/client"))
        return jsonAnswer(200,
            authorized ? clientState()
                       : QJsonObject { { QStringLiteral("session"), QJsonValue::Null },
                           { QStringLiteral("user"), QJsonValue::Null } });
    if (method == "POST"
        && (path == QLatin1String("/v1/client/sign_ins") || path == QLatin1String("/v1/client/sign_ups"))) {
        const QString strategy = body.value(QStringLiteral("strategy")).toString();
        const bool valid = strategy == QLatin1String("ticket")
            ? validTickets.contains(body.value(QStringLiteral("ticket")).toString())
            : body.value(QStringLiteral("code")).toString() == validBrowserCode;
        if (!valid)
            return identityError(422, QStringLiteral("form_code_incorrect"));
        m_signedIn = true;
        return jsonAnswer(200, attempt);
    }
    if (!authorized)
        return identityError(401, QStringLiteral("session_not_found"));
    if (method == "POST" && path == QStringLiteral("/v1/client/sessions/%1/tokens").arg(sessionID())) {
        tokenSkipCache.append(body.value(QStringLiteral("skipCache")).toBool());
        const qint64 expires = QDateTime::currentMSecsSinceEpoch() + 60'000;
        return jsonAnswer(200,
            { { QStringLiteral("jwt"), QStringLiteral("jwt-%1").arg(++m_tokens) },
                { QStringLiteral("expiresAt"), expires } },
            tokenDelayMilliseconds);
    }
    if (method == "POST" && path == QStringLiteral("/v1/client/sessions/%1/touch").arg(sessionID())) {
        activeOrganizationID = body.value(QStringLiteral("activeOrganizationId")).toString();
        if (!activeOrganizationID.isEmpty()) {
            lastActiveOrganizationID = activeOrganizationID;
            sessionStatus = QStringLiteral("active");
            sessionTasks.clear();
        }
        return jsonAnswer(200, {});
    }
    if (method == "GET" && path == QLatin1String("/v1/me/organization_invitations"))
        return jsonAnswer(200, { { QStringLiteral("data"), invitations } });
    if (method == "POST" && path.startsWith(QLatin1String("/v1/me/organization_invitations/"))) {
        const QString id = path.section(QLatin1Char('/'), 4, 4);
        for (const QJsonValue& invitation : invitations) {
            if (invitation.toObject().value(QStringLiteral("id")).toString() == id) {
                acceptedInvitations.append(id);
                return jsonAnswer(200, invitation.toObject());
            }
        }
        return identityError(404, QStringLiteral("resource_not_found"));
    }
    if (method == "GET" && path == QLatin1String("/v1/me/organization_memberships"))
        return jsonAnswer(200, { { QStringLiteral("data"), fetchedMemberships } });
    if (method == "POST" && path == QLatin1String("/v1/organizations")) {
        createdTeams.append(body.value(QStringLiteral("name")).toString());
        return jsonAnswer(200, { { QStringLiteral("id"), QStringLiteral("org_new") } });
    }
    if (method == "DELETE" && path == QLatin1String("/v1/client/sessions")) {
        if (failSignOut)
            return identityError(500, QStringLiteral("internal"));
        m_signedIn = false;
        return jsonAnswer(200, {});
    }
    return identityError(404, QStringLiteral("resource_not_found"));
}

} // namespace zavovoz::testing
