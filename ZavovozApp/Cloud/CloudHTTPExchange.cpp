#include "Cloud/CloudHTTPExchange.h"

#include "Cloud/ZavovozCloudClientError.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace zavovoz::cloud {

namespace {

CloudLoadingFailure failureOf(const QNetworkReply& reply, bool timedOut, bool cancelled)
{
    if (cancelled)
        return { CloudLoadingError::cancelled, QStringLiteral("cancelled") };
    if (timedOut)
        return { CloudLoadingError::timedOut, QStringLiteral("The request timed out.") };
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return { CloudLoadingError::cannotConnectToHost, reply.errorString() };
    case QNetworkReply::HostNotFoundError:
        return { CloudLoadingError::cannotFindHost, reply.errorString() };
    case QNetworkReply::TimeoutError:
        return { CloudLoadingError::timedOut, reply.errorString() };
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return { CloudLoadingError::networkConnectionLost, reply.errorString() };
    case QNetworkReply::NetworkSessionFailedError:
        return { CloudLoadingError::notConnectedToInternet, reply.errorString() };
    case QNetworkReply::OperationCanceledError:
        return { CloudLoadingError::cancelled, reply.errorString() };
    default:
        return { CloudLoadingError::other, reply.errorString() };
    }
}

CloudHTTPAnswer answerOf(QNetworkReply& reply, bool timedOut, bool cancelled)
{
    CloudHTTPAnswer answer;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !timedOut && !cancelled) {
        answer.status = status.toInt();
        answer.body = reply.readAll();
        return answer;
    }
    if (reply.error() == QNetworkReply::NoError && !timedOut && !cancelled)
        return answer; // an answer that is not HTTP
    answer.failure = failureOf(reply, timedOut, cancelled);
    return answer;
}

} // namespace

CloudHTTPAnswer exchangeCloudHTTP(const QUrl& url, const QByteArray& method,
    const QList<QPair<QByteArray, QByteArray>>& headers, const std::optional<QByteArray>& body, int timeoutMilliseconds,
    const std::optional<CloudHTTPDeadline>& deadline)
{
    const auto cancellation = CloudCancellation::current();
    if (cancellation && cancellation->isCancelled())
        return { std::nullopt, {}, CloudLoadingFailure { CloudLoadingError::cancelled, QStringLiteral("cancelled") } };
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The exchange's own manager ends, with the thread it runs its connections on, before the
    // exchange returns. One kept for the calling thread would end only with that thread, which
    // for a pool thread is at process exit, while the process is already going.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(
        body ? manager.sendCustomRequest(request, method, *body) : manager.sendCustomRequest(request, method));

    QEventLoop loop;
    bool timedOut = false;
    bool cancelled = false;
    const auto end = [&](bool& why) {
        why = true;
        reply->abort();
        // An aborted reply does not always report that it finished; the wait ends regardless.
        loop.quit();
    };
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { end(timedOut); });
    const qint64 endsAt = deadline ? deadline->steadyMilliseconds() + deadline->totalMilliseconds : 0;
    const auto pastDeadline = [&] { return deadline && deadline->steadyMilliseconds() >= endsAt; };
    // The caller's cancellation is a flag another thread sets, and the deadline's clock moves
    // by itself: both are looked at a few times a second.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (cancellation && cancellation->isCancelled())
            end(cancelled);
        else if (pastDeadline())
            end(timedOut);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The silence is timed as the platform's request time-out is: every byte that moves either
    // way starts it again, so a large body on a slow line is not cut off before the deadline.
    const auto moved = [&] {
        if (pastDeadline())
            end(timedOut);
        else
            silence.start(timeoutMilliseconds);
    };
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, moved);
    // An answer that announces more than the limit ends as its head arrives; one that does
    // not say is cut off once that much has come.
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > cloudAnswerByteLimit)
            end(tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > cloudAnswerByteLimit || total > cloudAnswerByteLimit)
            end(tooLarge);
        else
            moved();
    });
    if (!reply->isFinished()) {
        silence.start(timeoutMilliseconds);
        if (cancellation || deadline)
            watch.start(25);
        loop.exec();
    }
    silence.stop();
    watch.stop();

    if (tooLarge)
        return {}; // not an answer the client can use
    return answerOf(*reply, timedOut, cancelled);
}

} // namespace zavovoz::cloud
