#pragma once
// Linking a Reddit account: the service's authorization page opened in the system browser,
// and a wait for the service to send the browser back to "zavovoz://reddit-auth" with the
// outcome, which the single running instance hands to deliverCallback(). One attempt at a
// time per process. start() blocks its (non-main) thread until the callback, a refusal to
// open the browser or the cancellation of the current work; deliverCallback() is any thread.

#include "Cloud/ZavovozCloudClient.h"

#include <QUrl>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace zavovoz::cloud {

class RedditAuthenticationSession {
public:
    // Opens a URL in the system browser; false when it could not.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    explicit RedditAuthenticationSession(QUrl url);
    ~RedditAuthenticationSession();
    RedditAuthenticationSession(const RedditAuthenticationSession&) = delete;
    RedditAuthenticationSession& operator=(const RedditAuthenticationSession&) = delete;

    // The callback URL once it reports "connected"; throws transport when the browser could
    // not start, server with the callback's reason otherwise, CloudTaskCancelled on cancel.
    QUrl start(const BrowserOpener& openBrowser);
    // Hands a "reddit-auth" callback to the attempt that waits; false when none waits.
    static bool deliverCallback(const QUrl& url);

private:
    void finish(std::optional<QUrl> callbackURL, std::exception_ptr error);

    const QUrl m_url;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_isFinished = false;
    std::optional<QUrl> m_callbackURL;
    std::exception_ptr m_error;
};

// The authorization page, the browser step, then the connection status from the service.
ZavovozCloudRedditStatus connectReddit(
    const ZavovozCloudClient& client, const RedditAuthenticationSession::BrowserOpener& openBrowser);

} // namespace zavovoz::cloud
