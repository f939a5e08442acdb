#include "Cloud/RedditAuthenticationSession.h"

#include "Cloud/CloudServices.h"

#include <QUrlQuery>
#include <chrono>

namespace zavovoz::cloud {

namespace {

std::mutex waitingMutex;
RedditAuthenticationSession* waiting = nullptr;

std::optional<QString> firstQueryValue(const QUrl& url, const QString& name)
{
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

} // namespace

RedditAuthenticationSession::RedditAuthenticationSession(QUrl url)
    : m_url(std::move(url))
{
}

RedditAuthenticationSession::~RedditAuthenticationSession()
{
    std::lock_guard lock(waitingMutex);
    if (waiting == this)
        waiting = nullptr;
}

bool RedditAuthenticationSession::deliverCallback(const QUrl& url)
{
    std::lock_guard lock(waitingMutex);
    if (!waiting)
        return false;
    waiting->finish(url, nullptr);
    waiting = nullptr;
    return true;
}

void RedditAuthenticationSession::finish(std::optional<QUrl> callbackURL, std::exception_ptr error)
{
    std::lock_guard lock(m_mutex);
    if (m_isFinished)
        return; // the first outcome wins
    m_isFinished = true;
    m_callbackURL = std::move(callbackURL);
    m_error = std::move(error);
    m_finished.notify_all();
}

QUrl RedditAuthenticationSession::start(const BrowserOpener& openBrowser)
{
    {
        std::lock_guard lock(waitingMutex);
        if (waiting)
            waiting->finish(std::nullopt, std::make_exception_ptr(CloudTaskCancelled()));
        waiting = this;
    }
    if (!openBrowser || !openBrowser(m_url))
        finish(std::nullopt,
            std::make_exception_ptr(
                ZavovozCloudClientError::transport(QStringLiteral("Reddit connection could not start."))));
    const auto cancellation = CloudCancellation::current();
    std::unique_lock lock(m_mutex);
    while (!m_isFinished) {
        if (cancellation && cancellation->isCancelled()) {
            lock.unlock();
            finish(std::nullopt, std::make_exception_ptr(CloudTaskCancelled()));
            lock.lock();
            break;
        }
        m_finished.wait_for(lock, std::chrono::milliseconds(50));
    }
    {
        std::lock_guard waitingLock(waitingMutex);
        if (waiting == this)
            waiting = nullptr;
    }
    if (m_error)
        std::rethrow_exception(m_error);
    if (!m_callbackURL)
        throw ZavovozCloudClientError::invalidResponse();
    const QUrl& callback = *m_callbackURL;
    if (callback.scheme() == QLatin1String("zavovoz") && callback.host() == QLatin1String("reddit-auth")
        && firstQueryValue(callback, QStringLiteral("status")) == QStringLiteral("connected"))
        return callback;
    const std::optional<QString> reason = firstQueryValue(callback, QStringLiteral("reason"));
    throw ZavovozCloudClientError::server(
        reason && !reason->isEmpty() ? *reason : QStringLiteral("reddit_connection_failed"),
        QStringLiteral("Reddit could not be connected. Try again."), 400);
}

ZavovozCloudRedditStatus connectReddit(
    const ZavovozCloudClient& client, const RedditAuthenticationSession::BrowserOpener& openBrowser)
{
    const QUrl page = client.redditAuthorizationURL();
    RedditAuthenticationSession session(page);
    session.start(openBrowser);
    return client.fetchRedditStatus();
}

} // namespace zavovoz::cloud
