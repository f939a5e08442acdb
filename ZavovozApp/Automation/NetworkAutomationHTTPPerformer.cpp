#include "Automation/NetworkAutomationHTTPPerformer.h"

#include "Automation/AutomationHTTPRequestError.h"
#include "Support/ExchangeNetwork.h"
#include "Support/LoggableURL.h"
#include "Support/Logging.h"
#include "Support/TextServices.h"
#include "Support/TransportError.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QUuid>
#include <exception>
#include <memory>

namespace zavovoz {

namespace {

constexpr char httpLogComponent[] = "AutomationHTTP";

void httpLogInfo(const QString& line) { Logging::info(httpLogComponent, line); }
void httpLogError(const QString& line) { Logging::error(httpLogComponent, line); }

bool httpSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme().toLower() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

// One request on its way through its redirects.
struct HttpExchange {
    QPromise<AutomationHTTPResponse> promise;
    QString requestID;
    QString loggedURL; // without query, user or password
    QUrl url;
    QByteArray method;
    QList<AutomationHTTPRenderedHeader> headers;
    QByteArray body;
    int timeoutMilliseconds = 0;
    int redirects = 0;
    bool cancelledByCaller = false;
    // The exchange's own manager, deleted once the answer, the failure or the cancel has come.
    QPointer<QNetworkAccessManager> network;
};

void httpSend(const std::shared_ptr<HttpExchange>& exchange);

void httpFail(HttpExchange& exchange, const std::exception_ptr& failure)
{
    exchange.promise.setException(failure);
    exchange.promise.finish();
}

// The next hop of a redirect answer; none when the answer is to be taken as it is.
bool httpFollowRedirect(HttpExchange& exchange, QNetworkReply& reply, int status)
{
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    const QByteArray location = reply.rawHeader("Location").trimmed();
    if (location.isEmpty() || exchange.redirects >= NetworkAutomationHTTPPerformer::maximumRedirects)
        return false;
    const QUrl target = exchange.url.resolved(QUrl::fromEncoded(location));
    const QString scheme = target.scheme().toLower();
    const bool downgrade = exchange.url.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http");
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || downgrade || !target.isValid())
        return false;
    // A bearer key is meant for the origin it was written for, never for the one it sends us to.
    if (!httpSameOrigin(exchange.url, target))
        exchange.headers.removeIf([](const AutomationHTTPRenderedHeader& header) {
            return header.name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0;
        });
    if (status == 303 || ((status == 301 || status == 302) && exchange.method == "POST")) {
        exchange.method = "GET";
        exchange.body.clear();
    }
    exchange.url = target;
    ++exchange.redirects;
    return true;
}

void httpFinish(const std::shared_ptr<HttpExchange>& exchange, QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    if (!status.isValid()) {
        if (error == QNetworkReply::NoError) {
            httpLogError(QStringLiteral("HTTP %1 response was not HTTP").arg(exchange->requestID));
            httpFail(*exchange,
                std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::nonHTTPResponse)));
            return;
        }
        if (error == QNetworkReply::TimeoutError
            || (error == QNetworkReply::OperationCanceledError && !exchange->cancelledByCaller)) {
            httpLogError(QStringLiteral("HTTP %1 request timed out %2").arg(exchange->requestID, exchange->loggedURL));
            httpFail(*exchange,
                std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::timeout)));
            return;
        }
        const QString description = reply.errorString();
        httpLogError(QStringLiteral("HTTP %1 request failed %2: %3")
                         .arg(exchange->requestID, exchange->loggedURL, LoggableURL::throughout(description)));
        httpFail(
            *exchange, std::make_exception_ptr(TransportError(TransportError::Kind::connectionFailed, description)));
        return;
    }
    const int code = status.toInt();
    if (httpFollowRedirect(*exchange, reply, code)) {
        httpSend(exchange);
        return;
    }
    const QByteArray bytes = reply.readAll();
    const QString body = AutomationHTTPResponse::decodedBody(bytes);
    const QUrl url = reply.url().isEmpty() ? exchange->url : reply.url();
    const QString loggedURL = LoggableURL::of(url);
    if (code >= 200 && code <= 299) {
        const std::optional<QString> contentType = reply.hasRawHeader("Content-Type")
            ? std::optional<QString>(QString::fromUtf8(reply.rawHeader("Content-Type")))
            : std::nullopt;
        httpLogInfo(QStringLiteral("HTTP %1 response status=%2 url=%3 contentType=%4 bodyBytes=%5")
                        .arg(exchange->requestID, QString::number(code), loggedURL,
                            contentType ? *contentType : QStringLiteral("unknown"), QString::number(bytes.size())));
        exchange->promise.addResult(AutomationHTTPResponse { url, code, contentType, body });
        exchange->promise.finish();
        return;
    }
    httpLogError(QStringLiteral("HTTP %1 response failed status=%2 url=%3 body=%4")
                     .arg(exchange->requestID, QString::number(code), loggedURL,
                         AutomationHTTPResponse::prefix(body, NetworkAutomationHTTPPerformer::failedBodyLogLimit)));
    httpFail(*exchange,
        std::make_exception_ptr(AutomationHTTPRequestError::unsuccessfulStatus(
            code, AutomationHTTPResponse::prefix(body, NetworkAutomationHTTPPerformer::failedBodyErrorLimit))));
}

void httpSend(const std::shared_ptr<HttpExchange>& exchange)
{
    QNetworkRequest request(exchange->url);
    request.setTransferTimeout(exchange->timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const AutomationHTTPRenderedHeader& header : std::as_const(exchange->headers))
        request.setRawHeader(header.name.toUtf8(), header.value.toUtf8());
    if (!exchange->network)
        exchange->network = ExchangeNetwork::make();
    QNetworkAccessManager& manager = *exchange->network;
    QNetworkReply* reply = exchange->method == "POST" ? manager.sendCustomRequest(request, "POST", exchange->body)
                                                      : manager.get(request);
    // Cancelling the caller's future aborts the transfer.
    auto* watcher = new QFutureWatcher<AutomationHTTPResponse>(reply);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, reply, [exchange, reply] {
        exchange->cancelledByCaller = true;
        reply->abort();
    });
    watcher->setFuture(exchange->promise.future());
    QObject::connect(reply, &QNetworkReply::finished, reply, [exchange, reply] {
        reply->deleteLater();
        if (exchange->promise.isCanceled())
            exchange->promise.finish();
        else
            httpFinish(exchange, *reply);
        // A redirect's next hop goes out on the same manager; anything else ends the exchange.
        if (exchange->promise.future().isFinished())
            exchange->network->deleteLater();
    });
}

} // namespace

NetworkAutomationHTTPPerformer::NetworkAutomationHTTPPerformer(double timeoutSeconds)
    : m_timeoutSeconds(timeoutSeconds)
{
}

QFuture<AutomationHTTPResponse> NetworkAutomationHTTPPerformer::perform(const AutomationHTTPRequest& request) const
{
    auto exchange = std::make_shared<HttpExchange>();
    QFuture<AutomationHTTPResponse> future = exchange->promise.future();
    exchange->promise.start();
    exchange->requestID = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    const QString& id = exchange->requestID;
    const QString trimmed = TextServices::trimmed(request.url);
    if (trimmed.isEmpty()) {
        httpLogError(QStringLiteral("HTTP %1 request failed before send: empty URL").arg(id));
        httpFail(
            *exchange, std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::emptyURL)));
        return future;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    exchange->loggedURL = LoggableURL::of(url);
    if (!url.isValid()) {
        httpLogError(QStringLiteral("HTTP %1 request failed before send: invalid URL %2").arg(id, exchange->loggedURL));
        httpFail(*exchange,
            std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::invalidURL)));
        return future;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        httpLogError(QStringLiteral("HTTP %1 request failed before send: unsupported URL scheme %2")
                         .arg(id, url.scheme().isEmpty() ? QStringLiteral("none") : url.scheme()));
        httpFail(*exchange,
            std::make_exception_ptr(
                AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::unsupportedURLScheme)));
        return future;
    }
    try {
        exchange->headers = request.validatedHeaders();
    } catch (const AutomationHTTPRequestError& failure) {
        httpLogError(QStringLiteral("HTTP %1 request failed before send: %2").arg(id, failure.description()));
        httpFail(*exchange, std::current_exception());
        return future;
    }
    exchange->url = url;
    exchange->method
        = request.method == AutomationHTTPMethod::post ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    const QByteArray bodyBytes = request.body.toUtf8();
    if (request.method == AutomationHTTPMethod::post)
        exchange->body = bodyBytes;
    exchange->timeoutMilliseconds = int(m_timeoutSeconds * 1000.0);
    QStringList names;
    for (const AutomationHTTPRenderedHeader& header : std::as_const(exchange->headers))
        names.append(header.name);
    httpLogInfo(QStringLiteral("HTTP %1 request %2 %3 headers=%4 bodyBytes=%5")
                    .arg(id, QString::fromLatin1(exchange->method), exchange->loggedURL, names.join(QLatin1Char(',')),
                        QString::number(bodyBytes.size())));
    httpSend(exchange);
    return future;
}

} // namespace zavovoz
