#include "CellRuns/CheckURLPerformer.h"

#include "Support/SendOnceRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace zavovoz {

URLSessionCheckURLPerformer::URLSessionCheckURLPerformer(double timeout, std::shared_ptr<QNetworkAccessManager> session)
    : m_timeout(timeout)
    , m_session(session ? std::move(session) : std::make_shared<QNetworkAccessManager>())
{
}

void URLSessionCheckURLPerformer::check(
    const QUrl& url, const CancellationToken& cancellation, std::function<void(const CheckURLOutcome&)> done)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        QTimer::singleShot(0, m_session.get(), [done = std::move(done)] {
            done(CheckURLOutcome::failedWith(QStringLiteral("URL must start with http or https")));
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Every redirect is followed to the final answer, from https to http as well: a HEAD carries
    // nothing to keep from the plain address. The network layer's hop limit still holds.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // One HEAD per hop: a kept-alive connection the server is closing would make the network
    // layer send the same request again.
    SendOnceRequest::useOwnConnection(request);
    QNetworkReply* reply = m_session->head(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, &QNetworkReply::redirectAllowed);
    // A time-out and a cancel both abort the reply; only the flag tells them apart.
    auto timedOut = std::make_shared<bool>(false);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(static_cast<int>(m_timeout * 1000));
    const QPointer<QNetworkReply> guarded(reply);
    // Posted, so that a cancel never finishes a check inside the canceller's own call.
    const quint64 handle = cancellation.onCancel([guarded] {
        if (guarded)
            QMetaObject::invokeMethod(guarded.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    });
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, timedOut, cancellation, handle, done = std::move(done)] {
            if (handle != 0)
                cancellation.remove(handle);
            reply->deleteLater();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) {
                done(CheckURLOutcome::reachedWith(status.toInt()));
            } else if (*timedOut) {
                done(CheckURLOutcome::failedWith(QStringLiteral("Request timed out")));
            } else if (reply->error() != QNetworkReply::NoError) {
                const QString text = reply->errorString();
                done(CheckURLOutcome::failedWith(text.isEmpty() ? QStringLiteral("Could not reach host") : text));
            } else {
                done(CheckURLOutcome::failedWith(QStringLiteral("No HTTP response")));
            }
        });
}

} // namespace zavovoz
