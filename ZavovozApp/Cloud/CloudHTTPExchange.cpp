#include "Cloud/CloudHTTPExchange.h"

#include "Cloud/ZavovozCloudClientError.h"

#include "Support/BoundedHTTPExchange.h"

namespace zavovoz::cloud {

namespace {

CloudLoadingFailure failureOf(const BoundedHTTPAnswer& answer)
{
    using End = BoundedHTTPAnswer::End;
    if (answer.end == End::cancelled)
        return { CloudLoadingError::cancelled, QStringLiteral("cancelled") };
    if (answer.end == End::silent || answer.end == End::pastDeadline)
        return { CloudLoadingError::timedOut, QStringLiteral("The request timed out.") };
    switch (answer.socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        return { CloudLoadingError::cannotConnectToHost, answer.errorString };
    case QAbstractSocket::HostNotFoundError:
        return { CloudLoadingError::cannotFindHost, answer.errorString };
    case QAbstractSocket::SocketTimeoutError:
        return { CloudLoadingError::timedOut, answer.errorString };
    case QAbstractSocket::RemoteHostClosedError:
        return { CloudLoadingError::networkConnectionLost, answer.errorString };
    case QAbstractSocket::NetworkError:
        return { CloudLoadingError::notConnectedToInternet, answer.errorString };
    default:
        return { CloudLoadingError::other, answer.errorString };
    }
}

} // namespace

CloudHTTPAnswer exchangeCloudHTTP(const QUrl& url, const QByteArray& method,
    const QList<QPair<QByteArray, QByteArray>>& headers, const std::optional<QByteArray>& body, int timeoutMilliseconds,
    const std::optional<CloudHTTPDeadline>& deadline)
{
    const auto cancellation = CloudCancellation::current();
    if (cancellation && cancellation->isCancelled())
        return { std::nullopt, {}, CloudLoadingFailure { CloudLoadingError::cancelled, QStringLiteral("cancelled") } };
    BoundedHTTPRequest request { method, url, headers, body };
    BoundedHTTPLimits limits;
    limits.answerBytes = cloudAnswerByteLimit;
    limits.silenceMilliseconds = timeoutMilliseconds;
    // Without a deadline of the caller's, a service still sending after twice the time-out is
    // trickling.
    limits.totalMilliseconds = deadline ? deadline->totalMilliseconds : 2 * qint64(timeoutMilliseconds);
    if (deadline)
        limits.clock = deadline->steadyMilliseconds;
    // The caller's cancellation is a flag another thread sets.
    if (cancellation)
        limits.cancelled = [cancellation] { return cancellation->isCancelled(); };
    const BoundedHTTPAnswer answer = BoundedHTTPExchange::run(std::move(request), std::move(limits));
    using End = BoundedHTTPAnswer::End;
    if (answer.end == End::answered)
        return { answer.status, answer.body, std::nullopt };
    // An answer past the limit, or not HTTP, is not one the client can use.
    if (answer.end == End::tooLarge || answer.end == End::notHTTP)
        return {};
    return { std::nullopt, {}, failureOf(answer) };
}

} // namespace zavovoz::cloud
