#include "Cloud/ClerkIdentityClient.h"

#include "Cloud/CloudHTTPExchange.h"
#include "Cloud/ZavovozCloudClientError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSettings>
#include <QUrlQuery>
#include <QUuid>

namespace zavovoz::cloud {

namespace {

std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

ClerkOrganizationMembership membershipFrom(const QJsonObject& object)
{
    const QJsonObject organization = object.value(QStringLiteral("organization")).toObject();
    return { organization.value(QStringLiteral("id")).toString(),
        organization.value(QStringLiteral("name")).toString() };
}

QList<ClerkOrganizationMembership> membershipsFrom(const QJsonArray& array)
{
    QList<ClerkOrganizationMembership> memberships;
    for (const QJsonValue& item : array) {
        ClerkOrganizationMembership membership = membershipFrom(item.toObject());
        if (!membership.organizationID.isEmpty())
            memberships.append(membership);
    }
    return memberships;
}

QJsonObject objectOf(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw ClerkAPIError(
            QStringLiteral("invalid_response"), QStringLiteral("The sign-in service returned an invalid response."));
    return document.object();
}

QByteArray jsonBody(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

ClerkAPIError::ClerkAPIError(QString code, QString message, int httpStatus)
    : ZavovozError(std::move(message))
    , m_code(std::move(code))
    , m_httpStatus(httpStatus)
{
}

bool ClerkAPIError::isUnreachable() const noexcept
{
    return m_code == QLatin1String("network_error") || m_code == QLatin1String("timed_out") || m_httpStatus >= 500;
}

QUrl ClerkIdentityClient::configuredBaseURL()
{
    const QString environment = qEnvironmentVariable(baseURLVariable).trimmed();
    if (!environment.isEmpty())
        return QUrl(environment);
    const QString setting = QSettings().value(QStringLiteral("Zavovoz.cloud.identityBaseURL")).toString();
    if (!setting.isEmpty())
        return QUrl(setting);
    return QUrl(QStringLiteral("https://accounts.zavovoz.app"));
}

QString ClerkIdentityClient::clientTokenAccount() { return QStringLiteral("identity-client"); }

ClerkIdentityClient::ClerkIdentityClient(
    QUrl baseURL, std::shared_ptr<CredentialStore> credentials, QObject* parent, std::function<qint64()> clock)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_credentials(std::move(credentials))
    , m_clock(std::move(clock))
{
}

bool ClerkIdentityClient::configure(const QString& publishableKey, const ClerkClientOptions& options)
{
    {
        QMutexLocker locker(&m_mutex);
        m_publishableKey = publishableKey;
        m_options = options;
    }
    return load();
}

bool ClerkIdentityClient::load()
{
    try {
        reload();
    } catch (const ClerkAPIError& error) {
        QMutexLocker locker(&m_mutex);
        // A failed load is no loaded client: without an answer nothing is known of the session,
        // and the caller tries again. An answer that refuses the stored client is a signed-out one.
        if (error.isUnreachable() && !m_loaded) {
            m_unreachable = true;
            return false;
        }
        m_loaded = true;
    } catch (const CloudTaskCancelled&) {
        throw;
    } catch (const std::exception&) {
        QMutexLocker locker(&m_mutex);
        m_loaded = true;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_unreachable = false;
    }
    emit stateChanged();
    return true;
}

void ClerkIdentityClient::reconfigure(const QString& publishableKey, const ClerkClientOptions& options)
{
    clearStoredItems();
    {
        QMutexLocker locker(&m_mutex);
        m_publishableKey = publishableKey;
        m_options = options;
    }
    reload();
}

void ClerkIdentityClient::clearStoredItems()
{
    QString service;
    {
        QMutexLocker locker(&m_mutex);
        service = m_options.keychainService;
        m_session.reset();
        m_user.reset();
        m_cachedToken.clear();
        m_cachedTokenExpiresAt = 0;
        m_clientToken = QString();
    }
    if (m_credentials)
        m_credentials->remove(service, clientTokenAccount());
    emit stateChanged();
}

bool ClerkIdentityClient::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

bool ClerkIdentityClient::isUnreachable() const
{
    QMutexLocker locker(&m_mutex);
    return m_unreachable && !m_loaded;
}

std::optional<ClerkSession> ClerkIdentityClient::session() const
{
    QMutexLocker locker(&m_mutex);
    return m_session;
}

std::optional<ClerkUser> ClerkIdentityClient::user() const
{
    QMutexLocker locker(&m_mutex);
    return m_user;
}

QByteArray ClerkIdentityClient::call(const QByteArray& method, const QString& path,
    const QList<QPair<QString, QString>>& query, const std::optional<QByteArray>& body, int timeoutMilliseconds)
{
    QString key;
    QString service;
    std::optional<QString> clientToken;
    {
        QMutexLocker locker(&m_mutex);
        key = m_publishableKey;
        service = m_options.keychainService;
        clientToken = m_clientToken;
    }
    if (!clientToken && m_credentials) {
        const CredentialReadResult stored = m_credentials->read(service, clientTokenAccount());
        clientToken = stored.status == CredentialReadResult::Status::found ? stored.value : QString();
        QMutexLocker locker(&m_mutex);
        m_clientToken = clientToken;
    }
    // The client token is a bearer secret: only over HTTPS or to this machine.
    const QString host = m_baseURL.host();
    const bool loopback = host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
    if (m_baseURL.scheme() != QLatin1String("https") && !(m_baseURL.scheme() == QLatin1String("http") && loopback))
        throw ClerkAPIError(
            QStringLiteral("insecure_base_url"), QStringLiteral("The sign-in service address must use HTTPS."));
    QUrl url = m_baseURL;
    url.setPath(m_baseURL.path() + path);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (const auto& [name, value] : query)
            items.addQueryItem(name, value);
        url.setQuery(items);
    }
    QList<QPair<QByteArray, QByteArray>> headers {
        { "Accept", "application/json" },
        { "X-Zavovoz-Publishable-Key", key.toUtf8() },
    };
    if (body)
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (clientToken && !clientToken->isEmpty())
        headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + clientToken->toUtf8()));
    // An answer still coming after twice the time-out is trickling.
    const std::optional<CloudHTTPDeadline> deadline = m_clock
        ? std::optional<CloudHTTPDeadline>(CloudHTTPDeadline { m_clock, 2 * qint64(timeoutMilliseconds) })
        : std::nullopt;
    const CloudHTTPAnswer answer = exchangeCloudHTTP(url, method, headers, body, timeoutMilliseconds, deadline);
    if (answer.failure) {
        if (answer.failure->code == CloudLoadingError::cancelled)
            throw CloudTaskCancelled();
        if (answer.failure->code == CloudLoadingError::timedOut)
            throw ClerkAPIError(
                QStringLiteral("timed_out"), QStringLiteral("The sign-in service did not answer in time."));
        throw ClerkAPIError(QStringLiteral("network_error"), answer.failure->localizedDescription);
    }
    const int status = answer.status.value_or(0);
    if (status >= 200 && status < 300)
        return answer.body;
    const QJsonArray errors = QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("errors")).toArray();
    const QJsonObject first = errors.isEmpty() ? QJsonObject() : errors.first().toObject();
    const QString code = first.value(QStringLiteral("code")).toString();
    const QString message = first.value(QStringLiteral("message")).toString();
    throw ClerkAPIError(code.isEmpty() ? QStringLiteral("request_failed") : code,
        message.isEmpty() ? QStringLiteral("The sign-in service could not complete the request.") : message, status);
}

void ClerkIdentityClient::applyClientState(const QByteArray& body)
{
    const QJsonObject object = objectOf(body);
    std::optional<ClerkSession> session;
    std::optional<ClerkUser> user;
    const QJsonObject sessionObject = object.value(QStringLiteral("session")).toObject();
    if (!sessionObject.isEmpty()) {
        ClerkSession value;
        value.id = sessionObject.value(QStringLiteral("id")).toString();
        value.status = sessionObject.value(QStringLiteral("status")).toString();
        for (const QJsonValue& task : sessionObject.value(QStringLiteral("tasks")).toArray())
            value.tasks.append(task.toString());
        value.lastActiveOrganizationID = optionalText(sessionObject, "lastActiveOrganizationId");
        if (!value.id.isEmpty())
            session = value;
    }
    const QJsonObject userObject = object.value(QStringLiteral("user")).toObject();
    if (!userObject.isEmpty()) {
        ClerkUser value;
        value.id = userObject.value(QStringLiteral("id")).toString();
        value.firstName = optionalText(userObject, "firstName");
        value.lastName = optionalText(userObject, "lastName");
        for (const QJsonValue& item : userObject.value(QStringLiteral("emailAddresses")).toArray()) {
            const QJsonObject address = item.toObject();
            value.emailAddresses.append({ address.value(QStringLiteral("id")).toString(),
                address.value(QStringLiteral("emailAddress")).toString() });
        }
        value.primaryEmailAddressID = optionalText(userObject, "primaryEmailAddressId");
        value.organizationMemberships
            = membershipsFrom(userObject.value(QStringLiteral("organizationMemberships")).toArray());
        value.createOrganizationEnabled = userObject.value(QStringLiteral("createOrganizationEnabled")).toBool();
        if (!value.id.isEmpty())
            user = value;
    }
    {
        QMutexLocker locker(&m_mutex);
        const bool sessionChanged = !session || !m_session || session->id != m_session->id;
        m_session = session;
        m_user = user;
        m_loaded = true;
        if (sessionChanged) {
            m_cachedToken.clear();
            m_cachedTokenExpiresAt = 0;
        }
    }
    emit stateChanged();
}

void ClerkIdentityClient::reload() { applyClientState(call("GET", QStringLiteral("/v1/client"), {}, std::nullopt)); }

std::optional<QString> ClerkIdentityClient::sessionToken(
    bool skipCache, int expirationBufferSeconds, int timeoutMilliseconds)
{
    QString sessionID;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_session || m_session->status != QLatin1String("active"))
            return std::nullopt;
        sessionID = m_session->id;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!skipCache && !m_cachedToken.isEmpty()
            && m_cachedTokenExpiresAt - now > qint64(expirationBufferSeconds) * 1000)
            return m_cachedToken;
    }
    const QByteArray body = call("POST", QStringLiteral("/v1/client/sessions/%1/tokens").arg(sessionID), {},
        jsonBody({ { QStringLiteral("skipCache"), skipCache } }), timeoutMilliseconds);
    const QJsonObject object = objectOf(body);
    const QString token = object.value(QStringLiteral("jwt")).toString();
    if (token.isEmpty())
        return std::nullopt;
    QMutexLocker locker(&m_mutex);
    if (m_session && m_session->id == sessionID) {
        m_cachedToken = token;
        m_cachedTokenExpiresAt = object.value(QStringLiteral("expiresAt")).toInteger();
    }
    return token;
}

QList<ClerkOrganizationInvitation> ClerkIdentityClient::userOrganizationInvitations(
    int offset, int limit, const QString& status)
{
    const QByteArray body = call("GET", QStringLiteral("/v1/me/organization_invitations"),
        { { QStringLiteral("status"), status }, { QStringLiteral("offset"), QString::number(offset) },
            { QStringLiteral("limit"), QString::number(limit) } },
        std::nullopt);
    QList<ClerkOrganizationInvitation> invitations;
    for (const QJsonValue& item : objectOf(body).value(QStringLiteral("data")).toArray()) {
        const QJsonObject object = item.toObject();
        invitations.append({ object.value(QStringLiteral("id")).toString(),
            object.value(QStringLiteral("publicOrganizationData")).toObject().value(QStringLiteral("id")).toString(),
            object.value(QStringLiteral("publicMetadata")) });
    }
    return invitations;
}

QString ClerkIdentityClient::acceptOrganizationInvitation(const ClerkOrganizationInvitation& invitation)
{
    const QByteArray body = call(
        "POST", QStringLiteral("/v1/me/organization_invitations/%1/accept").arg(invitation.id), {}, QByteArray("{}"));
    return objectOf(body)
        .value(QStringLiteral("publicOrganizationData"))
        .toObject()
        .value(QStringLiteral("id"))
        .toString();
}

QList<ClerkOrganizationMembership> ClerkIdentityClient::userOrganizationMemberships(int offset, int limit)
{
    const QByteArray body = call("GET", QStringLiteral("/v1/me/organization_memberships"),
        { { QStringLiteral("offset"), QString::number(offset) }, { QStringLiteral("limit"), QString::number(limit) } },
        std::nullopt);
    return membershipsFrom(objectOf(body).value(QStringLiteral("data")).toArray());
}

QString ClerkIdentityClient::createOrganization(const QString& name)
{
    const QByteArray body
        = call("POST", QStringLiteral("/v1/organizations"), {}, jsonBody({ { QStringLiteral("name"), name } }));
    return objectOf(body).value(QStringLiteral("id")).toString();
}

void ClerkIdentityClient::setActive(const QString& sessionID, const std::optional<QString>& organizationID)
{
    const QJsonValue organization = organizationID ? QJsonValue(*organizationID) : QJsonValue(QJsonValue::Null);
    call("POST", QStringLiteral("/v1/client/sessions/%1/touch").arg(sessionID), {},
        jsonBody({ { QStringLiteral("activeOrganizationId"), organization } }));
}

void ClerkIdentityClient::storeClientToken(const QString& token)
{
    if (!m_credentials || token.isEmpty())
        return;
    QString service;
    {
        QMutexLocker locker(&m_mutex);
        service = m_options.keychainService;
        m_clientToken = token;
    }
    // Kept for this run even when the secret store refuses it; the next launch signs in again.
    try {
        m_credentials->write(service, clientTokenAccount(), token);
    } catch (const CredentialStoreError&) {
    }
}

std::optional<QString> ClerkIdentityClient::completeAttempt(const QByteArray& body)
{
    const QJsonObject object = objectOf(body);
    storeClientToken(object.value(QStringLiteral("clientToken")).toString());
    const QString created = object.value(QStringLiteral("createdSessionId")).toString();
    if (created.isEmpty())
        return std::nullopt;
    return created;
}

std::optional<QString> ClerkIdentityClient::signInWithTicket(const QString& ticket)
{
    return completeAttempt(call("POST", QStringLiteral("/v1/client/sign_ins"), {},
        jsonBody({ { QStringLiteral("strategy"), QStringLiteral("ticket") }, { QStringLiteral("ticket"), ticket } })));
}

std::optional<QString> ClerkIdentityClient::signUpWithTicket(const QString& ticket)
{
    return completeAttempt(call("POST", QStringLiteral("/v1/client/sign_ups"), {},
        jsonBody({ { QStringLiteral("strategy"), QStringLiteral("ticket") }, { QStringLiteral("ticket"), ticket } })));
}

QUrl ClerkIdentityClient::beginBrowserSignIn()
{
    QString key;
    QString redirect;
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QMutexLocker locker(&m_mutex);
        m_pendingBrowserState = state;
        key = m_publishableKey;
        redirect = m_options.redirectURL;
    }
    QUrl url = m_baseURL;
    url.setPath(m_baseURL.path() + QStringLiteral("/sign-in"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("redirect_url"), redirect);
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("publishable_key"), key);
    url.setQuery(query);
    return url;
}

bool ClerkIdentityClient::completeBrowserSignIn(const QUrl& url)
{
    QString expected;
    {
        QMutexLocker locker(&m_mutex);
        const QUrl redirect(m_options.redirectURL);
        if (url.scheme() != redirect.scheme() || url.host() != redirect.host())
            return false;
        expected = m_pendingBrowserState;
    }
    const QUrlQuery query(url);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // A redirect that this client did not ask for is refused: a page cannot sign the
    // application in to an account of its choosing.
    if (expected.isEmpty() || state != expected || code.isEmpty())
        return false;
    {
        QMutexLocker locker(&m_mutex);
        m_pendingBrowserState.clear();
    }
    const std::optional<QString> created = completeAttempt(call("POST", QStringLiteral("/v1/client/sign_ins"), {},
        jsonBody(
            { { QStringLiteral("strategy"), QStringLiteral("redirect_code") }, { QStringLiteral("code"), code } })));
    if (!created)
        return false;
    setActive(*created, std::nullopt);
    reload();
    return true;
}

void ClerkIdentityClient::signOut()
{
    try {
        call("DELETE", QStringLiteral("/v1/client/sessions"), {}, std::nullopt);
    } catch (const CloudTaskCancelled&) {
        throw;
    } catch (const std::exception&) {
        return; // the session stays; the caller resets the client
    }
    clearStoredItems();
}

} // namespace zavovoz::cloud
