/*
 * Posts one JSON body to a model server and returns the status and body, or throws an Error whose
 * failure kind tells how the exchange ended. The address and the cancellation are checked before
 * anything is sent; size, time and later cancellation are left to the bounded exchange as limits.
 */
#include "AI/LocalHttpExchange.h"

#include "AI/LocalAIError.h"
#include "Support/BoundedHTTPExchange.h"

#include <QHostAddress>

namespace zavovoz {

bool LocalHttpExchange::isAllowedEndpoint(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // A host name other than localhost does not parse as an address and is refused without being
    // looked up, even if it would resolve to this computer.
    return !address.isNull() && address.isLoopback();
}

LocalHttpAnswer LocalHttpExchange::postJSON(const QUrl& url, const QByteArray& body, std::chrono::milliseconds timeout,
    const CancellationToken& cancellation, std::function<qint64()> clock)
{
    if (!isAllowedEndpoint(url))
        throw Error { Failure::refusedAddress,
            QStringLiteral("A local model server is reached over http:// only on this computer.") };
    if (cancellation.isCancelled())
        throw Error { Failure::cancelled, QStringLiteral("The operation was cancelled.") };

    // Sent once, on a connection of its own: a model asked again would generate again. The
    // answer is read as it comes, so that one past the limit is cut off rather than held.
    BoundedHTTPRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.headers = { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") } };
    request.body = body;
    BoundedHTTPLimits limits;
    limits.answerBytes = maximumAnswerBytes;
    // Silence gets the same limit as the whole exchange, so a server that stays quiet while it
    // generates is not cut off early.
    limits.totalMilliseconds = timeout.count();
    limits.silenceMilliseconds = timeout.count();
    limits.clock = std::move(clock);
    limits.cancelled = [cancellation] { return cancellation.isCancelled(); };
    const BoundedHTTPAnswer answer = BoundedHTTPExchange::run(std::move(request), std::move(limits));
    using End = BoundedHTTPAnswer::End;
    switch (answer.end) {
    case End::answered:
        // Any HTTP status counts as an answer, error statuses included; judging it is the caller's
        // part.
        return { answer.status, answer.body };
    case End::cancelled:
        throw Error { Failure::cancelled, QStringLiteral("The operation was cancelled.") };
    case End::tooLarge:
        throw Error { Failure::tooLarge, QString::fromLatin1(LocalAIMessages::unreadableResult) };
    case End::silent:
    case End::pastDeadline:
        throw Error { Failure::timedOut, QStringLiteral("The request timed out.") };
    case End::notHTTP:
    case End::failed:
        break;
    }
    throw Error { Failure::transport, answer.errorString };
}

} // namespace zavovoz
