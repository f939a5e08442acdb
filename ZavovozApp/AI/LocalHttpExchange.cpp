#include "AI/LocalHttpExchange.h"

#include "AI/LocalAIError.h"
#include "Support/SendOnceRequest.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>
#include <memory>

namespace zavovoz {

namespace {

constexpr qint64 readBufferBytes = 1024 * 1024;

} // namespace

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
    return !address.isNull() && address.isLoopback();
}

LocalHttpAnswer LocalHttpExchange::postJSON(
    const QUrl& url, const QByteArray& body, std::chrono::milliseconds timeout, const CancellationToken& cancellation)
{
    if (!isAllowedEndpoint(url))
        throw Error { Failure::refusedAddress,
            QStringLiteral("A local model server is reached over http:// only on this computer.") };
    if (cancellation.isCancelled())
        throw Error { Failure::cancelled, QStringLiteral("The operation was cancelled.") };

    QNetworkAccessManager network;
    // The exchange goes to the address given, never through a proxy of the environment.
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QEventLoop loop;
    // Sent once: a model asked again would generate again. The network layer holds little of
    // the answer at a time; it is read here as it comes, so that one past the limit is cut off
    // rather than held whole.
    QNetworkReply* reply = SendOnceRequest::post(network, request, body, readBufferBytes);
    std::unique_ptr<QNetworkReply> owned(reply);
    QByteArray answer;
    bool tooLarge = false;
    const auto read = [&] {
        if (tooLarge || SendOnceRequest::readWithin(*reply, answer, maximumAnswerBytes))
            return;
        tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, read);
    // A time-out and a cancellation both abort the reply; the flags tell them apart.
    bool timedOut = false;
    std::atomic<bool> cancelled = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeout);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    {
        // The callback is gone before the reply is; an abort posted to a reply that is gone by
        // then is dropped with it.
        const CancellationCallback onCancel(cancellation, [&cancelled, reply] {
            cancelled = true;
            QMetaObject::invokeMethod(
                reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
        });
        if (!reply->isFinished())
            loop.exec();
    }
    // What came with the end is read under the same limit.
    read();
    if (cancelled || cancellation.isCancelled())
        throw Error { Failure::cancelled, QStringLiteral("The operation was cancelled.") };
    if (tooLarge)
        throw Error { Failure::tooLarge, QString::fromLatin1(LocalAIMessages::unreadableResult) };
    if (timedOut)
        throw Error { Failure::timedOut, QStringLiteral("The request timed out.") };
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw Error { Failure::transport, reply->errorString() };
    return { status.toInt(), answer };
}

} // namespace zavovoz
