#include "Automation/NetworkAutomationHTTPPerformer.h"

#include "Automation/AutomationHTTPRequestError.h"
#include "Support/BoundedHTTPExchange.h"
#include "Support/LoggableURL.h"
#include "Support/Logging.h"
#include "Support/TextServices.h"
#include "Support/TransportError.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QUuid>
#include <algorithm>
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
    // The whole request, its redirects included, ends by this time of `clock`.
    std::function<qint64()> clock;
    qint64 endsAt = 0;
};

void httpSend(const std::shared_ptr<HttpExchange>& exchange);

void httpFail(HttpExchange& exchange, const std::exception_ptr& failure)
{
    exchange.promise.setException(failure);
    exchange.promise.finish();
}

// The next hop of a redirect answer; none when the answer is to be taken as it is.
bool httpFollowRedirect(HttpExchange& exchange, const BoundedHTTPAnswer& reply, int status)
{
    if (exchange.redirects >= NetworkAutomationHTTPPerformer::maximumRedirects)
        return false;
    const std::optional<QUrl> next = reply.redirectTarget(exchange.url);
    if (!next)
        return false;
    const QUrl& target = *next;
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

void httpFinish(const std::shared_ptr<HttpExchange>& exchange, const BoundedHTTPAnswer& reply)
{
    using End = BoundedHTTPAnswer::End;
    switch (reply.end) {
    case End::answered:
        break;
    case End::notHTTP:
        httpLogError(QStringLiteral("HTTP %1 response was not HTTP").arg(exchange->requestID));
        httpFail(*exchange,
            std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::nonHTTPResponse)));
        return;
    case End::silent:
    case End::pastDeadline:
        httpLogError(QStringLiteral("HTTP %1 request timed out %2").arg(exchange->requestID, exchange->loggedURL));
        httpFail(
            *exchange, std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::timeout)));
        return;
    case End::tooLarge:
        httpLogError(QStringLiteral("HTTP %1 response too large %2").arg(exchange->requestID, exchange->loggedURL));
        httpFail(*exchange,
            std::make_exception_ptr(AutomationHTTPRequestError(AutomationHTTPRequestError::Kind::responseTooLarge)));
        return;
    case End::cancelled:
    case End::failed: {
        const QString description = reply.end == End::cancelled ? QStringLiteral("cancelled") : reply.errorString;
        httpLogError(QStringLiteral("HTTP %1 request failed %2: %3")
                         .arg(exchange->requestID, exchange->loggedURL, LoggableURL::throughout(description)));
        httpFail(
            *exchange, std::make_exception_ptr(TransportError(TransportError::Kind::connectionFailed, description)));
        return;
    }
    }
    const int code = reply.status;
    if (httpFollowRedirect(*exchange, reply, code)) {
        httpSend(exchange);
        return;
    }
    const QByteArray& bytes = reply.body;
    const QString body = AutomationHTTPResponse::decodedBody(bytes);
    const QUrl url = exchange->url;
    const QString loggedURL = LoggableURL::of(url);
    if (code >= 200 && code <= 299) {
        const std::optional<QByteArray> header = reply.header("Content-Type");
        const std::optional<QString> contentType
            = header ? std::optional<QString>(QString::fromUtf8(*header)) : std::nullopt;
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
    BoundedHTTPRequest request;
    request.method = exchange->method;
    request.url = exchange->url;
    for (const AutomationHTTPRenderedHeader& header : std::as_const(exchange->headers))
        request.headers.append({ header.name.toUtf8(), header.value.toUtf8() });
    if (exchange->method == "POST")
        request.body = exchange->body;
    BoundedHTTPLimits limits;
    limits.answerBytes = NetworkAutomationHTTPPerformer::maximumAnswerBytes;
    limits.totalMilliseconds = std::max<qint64>(0, exchange->endsAt - exchange->clock());
    limits.silenceMilliseconds = exchange->timeoutMilliseconds;
    limits.clock = exchange->clock;
    auto* transfer = new BoundedHTTPExchange(std::move(request), std::move(limits));
    // Cancelling the caller's future ends the transfer.
    auto* watcher = new QFutureWatcher<AutomationHTTPResponse>(transfer);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, transfer, [transfer] { transfer->cancel(); });
    watcher->setFuture(exchange->promise.future());
    transfer->start([exchange, transfer](const BoundedHTTPAnswer& answer) {
        transfer->deleteLater();
        if (exchange->promise.isCanceled())
            exchange->promise.finish();
        else
            httpFinish(exchange, answer);
    });
}

} // namespace

NetworkAutomationHTTPPerformer::NetworkAutomationHTTPPerformer(double timeoutSeconds, std::function<qint64()> clock)
    : m_timeoutSeconds(timeoutSeconds)
    , m_clock(clock ? std::move(clock) : std::function<qint64()>(BoundedHTTPExchange::steadyMilliseconds))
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
    exchange->clock = m_clock;
    exchange->endsAt = m_clock() + qint64(totalTimeouts * m_timeoutSeconds * 1000.0);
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
