#pragma once
// Keeps the window's table of automation app connections current: a refresh that checks the
// saved credentials of every connection the project and the catalogue use (off the main
// thread) and asks the hosted service for the Reddit account; saving the company-search key
// and the PostHog capture connection; linking, unlinking and reading the Reddit account and
// its subreddits. Credentials live in the credential store only; nothing here writes or logs
// a secret. Also the notification permission check of the notification step. Reached as
// `store.appConnections()`; owned by its store; main thread only.

#include "Automation/AutomationAppRegistry.h"
#include "Cloud/ZavovozCloudSharingRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

namespace cloud {
class ZavovozCloudClient;
}

class AutomationRuntimeModel;
class Notifier;
class StoreToasts;
class StoreContext;

// What the Reddit statuses are set to.
enum class RedditConnection { disconnected, connected };

class StoreAppConnections {
public:
    using BrowserOpener = std::function<bool(const QUrl&)>;
    // Answers of the Reddit operations on the main thread: the message to show (none on
    // success) and, for the reads, what was read.
    using MessageDone = std::function<void(std::optional<QString> message)>;
    using StatusDone = std::function<void(std::optional<cloud::ZavovozCloudRedditStatus> status)>;
    using SubredditsDone
        = std::function<void(QList<cloud::ZavovozCloudRedditSubreddit> subreddits, std::optional<QString> message)>;

    // `openBrowser` shows the Reddit authorization page (called on the main thread); none
    // cannot. Without a client every Reddit call fails as not connected.
    StoreAppConnections(StoreContext& store, AutomationRuntimeModel& runtime, StoreToasts& toasts,
        std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient, BrowserOpener openBrowser);

    // Off under "--batch-bottleneck-benchmark". A new refresh replaces the running one, whose
    // answers are dropped.
    void refreshAutomationAppConnections();
    // Whether a refresh's answers are still awaited.
    bool isRefreshing() const { return m_refreshesPending > 0; }
    // From the credential store, the environment and the process-wide Reddit flag; any thread.
    static QHash<AutomationAppConnectionKey, bool> savedAppConnectionStatuses(
        const QList<AutomationAppConnectionKey>& keys);
    // The flag and every catalogue Reddit key.
    void resetAutomationAppConnectionStatuses(RedditConnection connection);

    // Messages are also put in the status line; none means saved.
    std::optional<QString> saveQuorvaneAPIKey(const QString& key);
    std::optional<QString> savePostHogConnection(const QString& projectToken, const QString& region);
    // The query credential of the event fetch; an empty key keeps the saved one.
    std::optional<QString> savePostHogQueryConnection(
        const QString& personalAPIKey, const QString& projectID, const QString& region);

    void connectReddit(MessageDone done);
    void disconnectReddit(MessageDone done);
    void refreshRedditConnection(StatusDone done);
    void redditSubreddits(SubredditsDone done);

    // Whether notification steps can show now: "Notifications are ready" in the status line, or
    // "Notification could not be shown" with the reason as the alert. Nothing when mocked.
    void checkNotificationPermission();

    // Connected, with every scope a Reddit step needs.
    static bool isUsable(const cloud::ZavovozCloudRedditStatus& status);
    static RedditConnection connectionOf(const cloud::ZavovozCloudRedditStatus& status);
    // The Reddit step's sentence for a failure of the cloud client.
    static QString redditMessage(const std::exception_ptr& failure);

private:
    void mergeStatuses(const QHash<AutomationAppConnectionKey, bool>& answers);
    void setStatus(const AutomationAppConnectionKey& key, bool value);

    StoreContext& m_store;
    AutomationRuntimeModel& m_runtime;
    StoreToasts& m_toasts;
    std::shared_ptr<const cloud::ZavovozCloudClient> m_cloudClient;
    BrowserOpener m_openBrowser;
    quint64 m_refreshGeneration = 0;
    int m_refreshesPending = 0;
    QObject m_context;
    // Made on the first permission check; its answers end with it.
    std::shared_ptr<Notifier> m_notifier;
};

} // namespace zavovoz
