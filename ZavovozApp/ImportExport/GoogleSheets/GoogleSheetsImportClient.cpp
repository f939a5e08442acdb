/*
 * Sends a sheet link to the import service and turns what comes back into a decoded response or an
 * exception held by a QFuture. importSheet checks the link and the endpoint first, then starts a
 * BoundedHTTPExchange whose callback passes the answer to interpret. Promise, timer and log
 * identity travel into that callback, because it can run after importSheet has returned. Failures
 * before and after sending reach the caller the same way, through the future. Log lines from the
 * start of the request on carry the shortened sheet identity, which ties them together.
 */
#include "ImportExport/GoogleSheets/GoogleSheetsImportClient.h"

#include "ImportExport/GoogleSheets/GoogleSheetsImportError.h"
#include "Support/BoundedHTTPExchange.h"
#include "Support/LoggableURL.h"
#include "Support/Logging.h"
#include "Support/TextServices.h"
#include "Support/TransportError.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QRegularExpression>
#include <exception>
#include <memory>

namespace zavovoz {

namespace {

constexpr char component[] = "GoogleSheetsImport";
const QString retryMessage = QStringLiteral("Import failed. Try again in a moment.");

void logLine(const QString& line) { Logging::info(component, line); }

// One compiled pattern serves both the link check and the log identity, so a link that passes the
// check has an identity to log. It is not anchored: text around the path is ignored, and group 1
// is the identity.
const QRegularExpression& sheetPattern()
{
    static const QRegularExpression pattern(QStringLiteral("/spreadsheets/d/([A-Za-z0-9_-]+)"));
    return pattern;
}

qint64 elapsedMilliseconds(const QElapsedTimer& started) { return started.elapsed(); }

// What the service's body said of a refusal: its message, or the retry text when the body is
// not an error object with a message.
std::pair<QString, QString> refusal(const QByteArray& body)
{
    // toObject gives an empty object for any other value, so a body of any shape reaches the
    // single check below. A message without a code gives "unknown" and that message; a numeric
    // code such as 403 makes the body count as unreadable and gives the retry text.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue error = document.isObject() ? document.object().value(QLatin1String("error")) : QJsonValue();
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    const QJsonValue code = error.toObject().value(QLatin1String("code"));
    const bool codeReadable = code.isUndefined() || code.isNull() || code.isString();
    if (!error.isObject() || !message.isString() || !codeReadable)
        return { QStringLiteral("unknown"), retryMessage };
    return { code.isString() ? code.toString() : QStringLiteral("unknown"), message.toString() };
}

// Steps 7 to 10 of an answer: the response, or the error the caller receives. The caller's own
// cancellation never gets here.
GoogleSheetsImportResponse interpret(
    const BoundedHTTPAnswer& reply, const QString& sheetID, const QElapsedTimer& started)
{
    using End = BoundedHTTPAnswer::End;
    // Only answered goes on past the switch. Time-outs and lost connections become TransportError,
    // while an answer that came but cannot be used becomes GoogleSheetsImportError, so callers can
    // tell the two apart.
    switch (reply.end) {
    case End::answered:
        break;
    case End::notHTTP:
        logLine(QStringLiteral("Desktop response was not HTTP sheet_id=") + sheetID + QStringLiteral(" elapsed_ms=")
            + QString::number(elapsedMilliseconds(started)));
        throw GoogleSheetsImportError(GoogleSheetsImportError::Kind::invalidResponse);
    case End::tooLarge:
        // An answer past the limit is not one this client can read.
        logLine(QStringLiteral("Desktop response too large sheet_id=") + sheetID + QStringLiteral(" elapsed_ms=")
            + QString::number(elapsedMilliseconds(started)));
        throw GoogleSheetsImportError(GoogleSheetsImportError::Kind::invalidResponse);
    case End::silent:
    case End::pastDeadline:
        throw TransportError(TransportError::Kind::timedOut, QStringLiteral("The request timed out."));
    case End::cancelled:
    case End::failed:
        throw TransportError(TransportError::Kind::connectionFailed, reply.errorString);
    }
    const QByteArray& body = reply.body;
    const QByteArray header("X-Zavovoz-Import-Request-Id");
    // A missing header is no failure: "missing" takes its place in the log and in apiRequestID.
    const std::optional<QByteArray> sent = reply.header(header);
    const QString requestID = sent ? QString::fromUtf8(*sent) : QStringLiteral("missing");
    const int code = reply.status;
    logLine(QStringLiteral("Desktop response received sheet_id=") + sheetID + QStringLiteral(" api_request_id=")
        + requestID + QStringLiteral(" status=") + QString::number(code) + QStringLiteral(" bytes=")
        + QString::number(body.size()) + QStringLiteral(" elapsed_ms=")
        + QString::number(elapsedMilliseconds(started)));
    // Any status outside 200 to 299 is a refusal, even if its body would decode. The service's
    // code goes only to the log; its message becomes the error's text.
    if (code < 200 || code > 299) {
        const auto [errorCode, message] = refusal(body);
        logLine(QStringLiteral("Desktop response error sheet_id=") + sheetID + QStringLiteral(" api_request_id=")
            + requestID + QStringLiteral(" code=") + errorCode + QStringLiteral(" message=\"") + message
            + QLatin1Char('"'));
        throw GoogleSheetsImportError::requestFailed(message);
    }
    GoogleSheetsImportResponse response;
    try {
        // The decoder's exact complaint stays in the log; the caller gets the general
        // invalidResponse.
        response = GoogleSheetsImportResponse::fromJson(body);
    } catch (const std::exception& failure) {
        logLine(QStringLiteral("Desktop response decode failed sheet_id=") + sheetID
            + QStringLiteral(" api_request_id=") + requestID + QStringLiteral(" error=\"")
            + QString::fromUtf8(failure.what()) + QLatin1Char('"'));
        throw GoogleSheetsImportError(GoogleSheetsImportError::Kind::invalidResponse);
    }
    // fromJson leaves this unset and logSummary prints it, so it must be filled before the line
    // below.
    response.apiRequestID = requestID;
    logLine(QStringLiteral("Desktop response decoded sheet_id=") + sheetID + QLatin1Char(' ') + response.logSummary());
    return response;
}

} // namespace

QString GoogleSheetsImportClient::builtInBaseAddress() { return QStringLiteral("https://zavovoz.app"); }

GoogleSheetsImportClient::GoogleSheetsImportClient(int timeoutMilliseconds, std::function<qint64()> clock)
    : m_timeoutMilliseconds(timeoutMilliseconds)
    , m_clock(std::move(clock))
{
}

QUrl GoogleSheetsImportClient::endpointURL()
{
    // Read at each call, so a changed variable counts from the next import on.
    QString base = TextServices::trimmed(qEnvironmentVariable(baseURLVariable));
    if (base.isEmpty())
        base = builtInBaseAddress();
    QUrl url(base, QUrl::StrictMode);
    // A base without a scheme could never be sent, so it counts as not configured too.
    if (!url.isValid() || url.isRelative())
        throw GoogleSheetsImportError(GoogleSheetsImportError::Kind::serviceNotConfigured);
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Only the path changes, so a query in the base address stays. Base paths "/v1" and "/v1/"
    // both give "/v1/api/google-sheets/import".
    url.setPath(path + QStringLiteral("api/google-sheets/import"));
    return url;
}

QString GoogleSheetsImportClient::sheetLogIdentifier(const QString& sheetURL)
{
    const QRegularExpressionMatch match = sheetPattern().match(sheetURL);
    if (!match.hasMatch())
        return QStringLiteral("unknown");
    const QString identity = match.captured(1);
    // 8 plus 4 characters would show an identity of 12 whole anyway. From 13 on something is left
    // out: "abcdefghijklm" becomes "abcdefgh...jklm".
    if (identity.size() < 13)
        return identity;
    return identity.left(8) + QStringLiteral("...") + identity.right(4);
}

// A bad link or base address is not thrown but put into the future, which is then already finished
// on return. The promise is shared because the answer callback still needs it after this function
// ends.
QFuture<GoogleSheetsImportResponse> GoogleSheetsImportClient::importSheet(const QString& sheetURL) const
{
    auto promise = std::make_shared<QPromise<GoogleSheetsImportResponse>>();
    QFuture<GoogleSheetsImportResponse> future = promise->future();
    promise->start();
    const auto fail = [&promise](const std::exception_ptr& failure) {
        promise->setException(failure);
        promise->finish();
    };
    if (!sheetPattern().match(sheetURL).hasMatch()) {
        logLine(QStringLiteral("Desktop request rejected before network call: invalid Google Sheets URL"));
        fail(std::make_exception_ptr(GoogleSheetsImportError(GoogleSheetsImportError::Kind::invalidURL)));
        return future;
    }
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QUrl endpoint;
    try {
        endpoint = endpointURL();
    } catch (...) {
        fail(std::current_exception());
        return future;
    }
    const QString sheetID = sheetLogIdentifier(sheetURL);
    // A base address may carry a user name, a password or a key in its query; none is logged.
    logLine(QStringLiteral("Desktop request started sheet_id=") + sheetID + QStringLiteral(" endpoint=")
        + LoggableURL::of(endpoint));

    BoundedHTTPRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpoint;
    request.headers = { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") },
        { QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json") } };
    request.body
        = QJsonDocument(QJsonObject { { QStringLiteral("sheetUrl"), sheetURL } }).toJson(QJsonDocument::Compact);
    BoundedHTTPLimits limits;
    limits.answerBytes = maximumAnswerBytes;
    limits.silenceMilliseconds = m_timeoutMilliseconds;
    // The conversion comes before the multiplication, so a long time-out cannot overflow int. With
    // the default of 300,000 ms the whole request may take 600,000 ms, ten minutes.
    limits.totalMilliseconds = totalTimeouts * qint64(m_timeoutMilliseconds);
    limits.clock = m_clock;
    // The exchange gets no parent here; the callback below arranges its deletion.
    auto* exchange = new BoundedHTTPExchange(std::move(request), std::move(limits));

    // Cancelling the caller's future ends the request.
    auto* watcher = new QFutureWatcher<GoogleSheetsImportResponse>(exchange);
    // Connected before setFuture, so a cancellation cannot slip in between unheard. The watcher is
    // a child of the exchange and is deleted with it.
    QObject::connect(watcher, &QFutureWatcherBase::canceled, exchange, [exchange] { exchange->cancel(); });
    watcher->setFuture(future);
    exchange->start([promise, exchange, sheetID, started](const BoundedHTTPAnswer& answer) {
        // deleteLater rather than delete, since the exchange is still running this callback.
        exchange->deleteLater();
        // The caller has given up, so the answer is neither interpreted nor logged; the future
        // just ends.
        if (promise->isCanceled()) {
            promise->finish();
            return;
        }
        // An exception thrown from here would not reach importSheet's caller, so it is moved into
        // the future.
        try {
            promise->addResult(interpret(answer, sheetID, *started));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace zavovoz
