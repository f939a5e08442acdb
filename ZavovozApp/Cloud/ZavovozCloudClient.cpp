#include "Cloud/ZavovozCloudClient.h"

#include "Cloud/CloudGzip.h"
#include "Cloud/CloudHTTPExchange.h"
#include "Support/UuidText.h"

#include <QUrlQuery>

namespace zavovoz::cloud {

namespace {

using Kind = ZavovozCloudClientError::Kind;

bool isReportedServerCode(const QString& code)
{
    return code == QLatin1String("unauthorized") || code == QLatin1String("cloud_database_unauthorized")
        || code == QLatin1String("posthog_query_failed") || code == QLatin1String("posthog_not_configured")
        || code == QLatin1String("posthog_invalid_response");
}

// A failed answer's error: the service's error body, or the fixed texts without one.
ZavovozCloudClientError serverError(int status, const QByteArray& body)
{
    try {
        const auto response = decodeCloudJson<ZavovozCloudErrorResponse>(body);
        return ZavovozCloudClientError::server(response.error.code, response.error.message, status);
    } catch (const CloudDecodingError&) {
    }
    if (status == 413)
        return ZavovozCloudClientError::server(
            QStringLiteral("snapshot_too_large"), snapshotTooLargeMessage(std::nullopt), 413);
    return ZavovozCloudClientError::server(
        QStringLiteral("request_failed"), QStringLiteral("Zavovoz Cloud request failed."), status);
}

} // namespace

std::optional<QString> ZavovozCloudClient::builtInAppVersion()
{
    const QString version = QStringLiteral(ZAVOVOZ_APP_VERSION);
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

ZavovozCloudClient::ZavovozCloudClient(Services services)
    : m_services(std::move(services))
{
    if (!m_services.tokens)
        m_services.tokens = std::make_shared<UnconfiguredCloudSessionTokens>();
    if (!m_services.clock)
        m_services.clock = std::make_shared<SystemCloudWaitClock>();
}

CloudHTTPDeadline ZavovozCloudClient::requestDeadline() const
{
    // As the local AI worker's: a service may stay silent for the whole time-out and then
    // answer at full speed; one still sending after twice that is trickling.
    return { [clock = m_services.clock] { return clock->steadyMilliseconds(); },
        2 * qint64(m_services.requestTimeoutMilliseconds) };
}

QUrl ZavovozCloudClient::url(const ZavovozAPIEndpoint& endpoint, const QList<CloudQueryParameter>& queryItems)
{
    QUrl url = cloudAPIBaseURL();
    if (url.isValid() && !url.host().isEmpty()) {
        url.setPath(endpoint.path());
        url.setFragment(QString());
        if (queryItems.isEmpty()) {
            url.setQuery(QString()); // a null text: no "?" at all
        } else {
            QUrlQuery query;
            for (const CloudQueryParameter& item : queryItems)
                query.addQueryItem(item.name, item.value.value_or(QString()));
            url.setQuery(query);
        }
        if (url.isValid())
            return url;
    }
    QUrl fallback = defaultCloudAPIBaseURL();
    fallback.setPath(endpoint.path());
    return fallback;
}

CloudEncodedBody ZavovozCloudClient::encodedBody(const QJsonValue& body)
{
    const QByteArray json = encodeCloudJson(body);
    const qint64 n = json.size();
    CloudEncodedBody encoded { json, std::nullopt };
    if (n > 1'024) {
        if (auto compressed = gzipCompressed(json); compressed && compressed->size() < n)
            encoded = CloudEncodedBody { *compressed, QStringLiteral("gzip") };
    }
    if (encoded.payload.size() > cloudRequestByteLimit)
        throw ZavovozCloudClientError::requestTooLarge(n, cloudRequestByteLimit);
    return encoded;
}

QByteArray ZavovozCloudClient::data(const ZavovozAPIEndpoint& endpoint, const QString& method,
    const QList<CloudQueryParameter>& queryItems, const std::optional<QJsonValue>& body, SessionToken token) const
{
    const QUrl requestURL = url(endpoint, queryItems);
    // The bearer token must never travel in the clear to a host other than this machine.
    if (auto refusal = insecureCloudBaseURLRefusal(requestURL))
        throw ZavovozCloudClientError::transport(*refusal);
    CloudCancellation::throwIfCancelled();
    const QString sessionToken = m_services.tokens->sessionToken(token == SessionToken::refreshed);

    using Header = QPair<QByteArray, QByteArray>;
    QList<Header> headers {
        { "Authorization", "Bearer " + sessionToken.toUtf8() },
        { "Accept", "application/json" },
        { "X-Zavovoz-Platform", "macos" },
        { "X-Request-ID", UuidText::format(QUuid::createUuid()).toLatin1() },
    };
    if (m_services.appVersion)
        headers.append(Header("X-Zavovoz-App-Version", m_services.appVersion->toUtf8()));
    headers.append(Header("X-Zavovoz-Change-Format", "1"));
    headers.append(Header("X-Zavovoz-Project-Schema", "6"));
    headers.append(Header("X-Zavovoz-Snapshot-Format", "2"));
    std::optional<QByteArray> payload;
    if (body) {
        CloudEncodedBody encoded = encodedBody(*body);
        headers.append(Header("Content-Type", "application/json"));
        if (encoded.contentEncoding)
            headers.append(Header("Content-Encoding", encoded.contentEncoding->toLatin1()));
        payload = std::move(encoded.payload);
    }

    const CloudHTTPAnswer answer = exchangeCloudHTTP(
        requestURL, method.toLatin1(), headers, payload, m_services.requestTimeoutMilliseconds, requestDeadline());
    if (answer.failure)
        failTransport(*answer.failure, endpoint, method);
    if (!answer.status) {
        const auto error = ZavovozCloudClientError::invalidResponse();
        reportFailure(error, endpoint, method);
        throw error;
    }
    const int status = *answer.status;
    if (status >= 200 && status <= 299)
        return answer.body;
    if (status == 401 && token == SessionToken::held)
        return data(endpoint, method, queryItems, body, SessionToken::refreshed);
    const ZavovozCloudClientError error = serverError(status, answer.body);
    reportFailure(error, endpoint, method);
    throw error;
}

void ZavovozCloudClient::failTransport(
    const CloudLoadingFailure& failure, const ZavovozAPIEndpoint& endpoint, const QString& method) const
{
    if (failure.code == CloudLoadingError::cancelled)
        throw CloudTaskCancelled();
    const QUrl baseURL = cloudAPIBaseURL();
    std::optional<int> health;
    if (isLocalCloudBaseURL(baseURL))
        health = localHealthStatus(cloudAPIBaseURL());
    const ZavovozCloudClientError error = transportError(failure, cloudAPIBaseURL(), health);
    reportFailure(error, endpoint, method);
    throw error;
}

bool ZavovozCloudClient::isReportedFailure(const ZavovozCloudClientError& error)
{
    switch (error.kind()) {
    case Kind::snapshotTooLarge:
    case Kind::requestTooLarge:
    case Kind::notConnected:
        return false;
    case Kind::transport:
    case Kind::missingSnapshot:
    case Kind::invalidResponse:
        return true;
    case Kind::server:
        return error.statusCode() >= 500 || error.statusCode() == 401 || error.statusCode() == 429
            || isReportedServerCode(error.code());
    }
    return false;
}

QString ZavovozCloudClient::failureSeverity(const ZavovozCloudClientError& error)
{
    const bool severe = (error.kind() == Kind::server && error.statusCode() >= 500)
        || error.kind() == Kind::missingSnapshot || error.kind() == Kind::invalidResponse;
    return severe ? QStringLiteral("error") : QStringLiteral("warning");
}

void ZavovozCloudClient::reportFailure(
    const ZavovozCloudClientError& error, const ZavovozAPIEndpoint& endpoint, const QString& method) const
{
    if (!m_services.reporter || !isReportedFailure(error))
        return;
    CloudFailureReport report { QStringLiteral("cloud"), QStringLiteral("cloud_request"), failureSeverity(error), false,
        error, {} };
    report.properties.insert(QStringLiteral("endpoint"), endpoint.routeName());
    report.properties.insert(QStringLiteral("http_method"), method.toUpper());
    m_services.reporter->captureCloudFailure(report);
}

ZavovozCloudClientError ZavovozCloudClient::transportError(
    const CloudLoadingFailure& failure, const QUrl& baseURL, std::optional<int> healthStatus)
{
    const QString base = baseURL.toString(QUrl::FullyEncoded);
    const bool local = isLocalCloudBaseURL(baseURL);
    if (local && healthStatus) {
        if (*healthStatus == 404)
            return ZavovozCloudClientError::transport(QStringLiteral("Zavovoz found the local server at ") + base
                + QStringLiteral(", but /api/health returned 404. Start it from landing-page with npm run dev, then "
                                 "try again."));
        return ZavovozCloudClientError::transport(QStringLiteral("Zavovoz cannot reach the local Cloud server at ")
            + base + QStringLiteral(". /api/health returned HTTP ") + QString::number(*healthStatus)
            + QLatin1Char('.'));
    }
    switch (failure.code) {
    case CloudLoadingError::cannotConnectToHost:
    case CloudLoadingError::cannotFindHost:
    case CloudLoadingError::dnsLookupFailed:
        if (local)
            return ZavovozCloudClientError::transport(QStringLiteral("Zavovoz cannot reach the local Cloud server at ")
                + base + QStringLiteral(". Start it from landing-page with npm run dev, then try again."));
        return ZavovozCloudClientError::transport(
            QStringLiteral("Zavovoz cannot reach Zavovoz Cloud. Check your connection and try again."));
    case CloudLoadingError::notConnectedToInternet:
    case CloudLoadingError::networkConnectionLost:
        return ZavovozCloudClientError::transport(
            QStringLiteral("Your computer is offline. Connect to the internet and try again."));
    case CloudLoadingError::timedOut:
        return ZavovozCloudClientError::transport(
            QStringLiteral("Zavovoz Cloud took too long to respond. Try again in a moment."));
    case CloudLoadingError::cancelled:
        return ZavovozCloudClientError::transport(QStringLiteral("The Zavovoz Cloud request was cancelled."));
    case CloudLoadingError::other:
        break;
    }
    return ZavovozCloudClientError::transport(failure.localizedDescription);
}

std::optional<int> ZavovozCloudClient::localHealthStatus(const QUrl& baseURL) const
{
    QUrl health = baseURL;
    health.setPath(QStringLiteral("/api/health"));
    health.setQuery(QString());
    health.setFragment(QString());
    if (!health.isValid() || health.host().isEmpty())
        return std::nullopt;
    // A cancelled caller still gets its message; the probe itself never cancels.
    CloudCancellation::Scope detached(nullptr);
    const CloudHTTPAnswer answer
        = exchangeCloudHTTP(health, "GET", {}, std::nullopt, m_services.requestTimeoutMilliseconds, requestDeadline());
    return answer.status;
}

} // namespace zavovoz::cloud
