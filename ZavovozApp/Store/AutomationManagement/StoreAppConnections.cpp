// The app connection statuses of automation steps and the account operations behind them.
#include "Store/AutomationManagement/StoreAppConnections.h"

#include "Automation/AutomationAppConnector.h"
#include "Cloud/RedditAuthenticationSession.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Store/AutomationManagement/AutomationCloudCall.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Services/CloudRedditSearching.h"
#include "Store/Services/DesktopNotifier.h"
#include "Store/Services/Notifier.h"
#include "Support/TextServices.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QSet>

namespace zavovoz {

namespace {

using Registry = AutomationAppRegistry;

QList<AutomationAppConnectionKey> redditCatalogueKeys()
{
    QList<AutomationAppConnectionKey> keys;
    for (const AutomationAppConnectionKey& key : Registry::allConnectionKeys()) {
        if (key.appID == Registry::redditAppID)
            keys.append(key);
    }
    return keys;
}

bool isSignInFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const cloud::ZavovozCloudClientError& error) {
        using Kind = cloud::ZavovozCloudClientError::Kind;
        if (error.kind() == Kind::notConnected)
            return true;
        return error.kind() == Kind::server
            && (error.statusCode() == 401 || error.code() == QLatin1String("auth_required")
                || error.code() == QLatin1String("unauthorized")
                || error.code() == QLatin1String("reddit_scope_required"));
    } catch (...) {
        return false;
    }
}

// The connections the workbook's app steps use, then every other one the catalogue knows,
// each once.
QList<AutomationAppConnectionKey> connectionKeysToCheck(const Workbook& workbook)
{
    QList<AutomationAppConnectionKey> keys;
    QSet<AutomationAppConnectionKey> seen;
    const auto add = [&](const AutomationAppConnectionKey& key) {
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    };
    for (const Automation& automation : workbook.automations()) {
        for (const AutomationAction& step : automation.resolvedActions()) {
            if (step.kind == AutomationActionKind::app)
                add(Registry::connectionKey(step));
        }
    }
    for (const AutomationAppConnectionKey& key : Registry::allConnectionKeys())
        add(key);
    return keys;
}

} // namespace

StoreAppConnections::StoreAppConnections(StoreContext& store, AutomationRuntimeModel& runtime, StoreToasts& toasts,
    std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient, BrowserOpener openBrowser)
    : m_store(store)
    , m_runtime(runtime)
    , m_toasts(toasts)
    , m_cloudClient(std::move(cloudClient))
    , m_openBrowser(std::move(openBrowser))
{
}

void StoreAppConnections::checkNotificationPermission()
{
    if (Notifier::usesMockNotifications())
        return;
    if (!m_notifier)
        m_notifier = makeAutomationNotifier(m_toasts);
    m_notifier->automationNotificationPermission([this](bool ready, const QString& message) {
        if (ready) {
            m_store.setStatusText(QStringLiteral("Notifications are ready"));
            return;
        }
        m_store.setStatusText(QStringLiteral("Notification could not be shown"));
        m_store.setAlertMessage(message);
    });
}

bool StoreAppConnections::isUsable(const cloud::ZavovozCloudRedditStatus& status)
{
    return status.connected && status.scopes && status.isFullyAuthorized();
}

RedditConnection StoreAppConnections::connectionOf(const cloud::ZavovozCloudRedditStatus& status)
{
    return isUsable(status) ? RedditConnection::connected : RedditConnection::disconnected;
}

QString StoreAppConnections::redditMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(CloudRedditSearching::redditFailure(failure));
    } catch (const std::exception& error) {
        return AutomationAppConnector::redditErrorMessage(error);
    } catch (...) {
        return QStringLiteral("Reddit could not run");
    }
}

void StoreAppConnections::setStatus(const AutomationAppConnectionKey& key, bool value)
{
    QHash<AutomationAppConnectionKey, bool> statuses = m_runtime.automationAppConnectionStatus();
    statuses.insert(key, value);
    m_runtime.setAutomationAppConnectionStatus(statuses);
}

void StoreAppConnections::mergeStatuses(const QHash<AutomationAppConnectionKey, bool>& answers)
{
    QHash<AutomationAppConnectionKey, bool> statuses = m_runtime.automationAppConnectionStatus();
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        statuses.insert(it.key(), it.value());
    m_runtime.setAutomationAppConnectionStatus(statuses);
}

// --- the refresh ---

QHash<AutomationAppConnectionKey, bool> StoreAppConnections::savedAppConnectionStatuses(
    const QList<AutomationAppConnectionKey>& keys)
{
    using Connector = AutomationAppConnector;
    QHash<AutomationAppConnectionKey, bool> answers;
    for (const AutomationAppConnectionKey& key : keys) {
        bool saved = false;
        if (key.appID == Registry::postHogAppID) {
            if (key.actionID == Registry::postHogFetchActionID) {
                saved = !TextServices::trimmed(
                            Connector::postHogCredential(Connector::personalAPIKeyName, key.connectionID)
                                .value_or(QString()))
                             .isEmpty()
                    && !Connector::postHogProjectID(key.connectionID).value_or(QString()).isEmpty();
            } else {
                saved = !TextServices::trimmed(
                    Connector::postHogCredential(Connector::projectTokenName, key.connectionID).value_or(QString()))
                             .isEmpty();
            }
        } else {
            const QString app = Registry::resolvedAppID(key.appID);
            const QString connection = Registry::resolvedConnectionID(app, key.connectionID);
            if (app == Registry::postHogAppID)
                saved = Connector::postHogProjectToken(connection) || Connector::hasPostHogQueryCredentials(connection);
            else if (app == Registry::quorvaneAppID)
                saved = !TextServices::trimmed(Connector::quorvaneAPIKey(connection).value_or(QString())).isEmpty();
            else if (app == Registry::redditAppID)
                saved = Connector::isRedditConnected();
        }
        answers.insert(key, saved);
    }
    return answers;
}

void StoreAppConnections::refreshAutomationAppConnections()
{
    if (QCoreApplication::arguments().contains(QStringLiteral("--batch-bottleneck-benchmark")))
        return;
    const QList<AutomationAppConnectionKey> keys = connectionKeysToCheck(m_store.workbook());
    if (keys.isEmpty())
        return;

    const quint64 generation = ++m_refreshGeneration;
    QList<AutomationAppConnectionKey> reddit;
    QList<AutomationAppConnectionKey> others;
    for (const AutomationAppConnectionKey& key : keys)
        (key.appID == Registry::redditAppID ? reddit : others).append(key);

    if (!others.isEmpty()) {
        ++m_refreshesPending;
        auto* watcher = new QFutureWatcher<QHash<AutomationAppConnectionKey, bool>>(&m_context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context, [this, watcher, generation] {
            watcher->deleteLater();
            --m_refreshesPending;
            if (generation != m_refreshGeneration)
                return;
            try {
                mergeStatuses(watcher->future().result());
            } catch (...) {
                // A check that failed leaves the statuses as they are.
            }
        });
        watcher->setFuture(
            PoolTask::run(*QThreadPool::globalInstance(), [others] { return savedAppConnectionStatuses(others); }));
    }
    if (!reddit.isEmpty()) {
        ++m_refreshesPending;
        runAutomationCloudCall(
            &m_context, m_cloudClient,
            [](const cloud::ZavovozCloudClient& client) { return client.fetchRedditStatus(); },
            [this, reddit, generation](AutomationCloudOutcome<cloud::ZavovozCloudRedditStatus> outcome) {
                --m_refreshesPending;
                if (outcome.failure || generation != m_refreshGeneration)
                    return;
                const bool usable = isUsable(*outcome.value);
                AutomationAppConnector::setRedditConnected(usable);
                QHash<AutomationAppConnectionKey, bool> answers;
                for (const AutomationAppConnectionKey& key : reddit)
                    answers.insert(key, usable);
                mergeStatuses(answers);
            });
    }
}

void StoreAppConnections::resetAutomationAppConnectionStatuses(RedditConnection connection)
{
    const bool connected = connection == RedditConnection::connected;
    AutomationAppConnector::setRedditConnected(connected);
    for (const AutomationAppConnectionKey& key : redditCatalogueKeys())
        setStatus(key, connected);
}

// --- saved credentials ---

std::optional<QString> StoreAppConnections::saveQuorvaneAPIKey(const QString& key)
{
    try {
        AutomationAppConnector::saveQuorvaneAPIKey(key);
    } catch (const std::exception& error) {
        const QString message = AutomationAppConnector::quorvaneErrorMessage(error);
        m_store.setStatusText(message);
        return message;
    }
    for (const AutomationAppConnectionKey& catalogueKey : Registry::allConnectionKeys()) {
        if (catalogueKey.appID == Registry::quorvaneAppID)
            setStatus(catalogueKey, true);
    }
    setStatus(
        { Registry::quorvaneAppID, Registry::enrichCompanyActionID, Registry::quorvaneDefaultConnectionID }, true);
    m_store.setStatusText(QStringLiteral("Saved Quorvane API key"));
    return std::nullopt;
}

std::optional<QString> StoreAppConnections::savePostHogConnection(const QString& projectToken, const QString& region)
{
    try {
        if (!TextServices::trimmed(projectToken).isEmpty())
            AutomationAppConnector::savePostHogCaptureConnection(projectToken, region);
        else
            AutomationAppConnector::savePostHogRegion(region);
    } catch (const std::exception& error) {
        const QString message = AutomationAppConnector::postHogErrorMessage(error);
        m_store.setStatusText(message);
        return message;
    }
    m_store.setStatusText(QStringLiteral("Saved PostHog connection"));
    setStatus({ Registry::postHogAppID, Registry::postHogTrackActionID, Registry::postHogDefaultConnectionID }, true);
    setStatus(
        { Registry::postHogAppID, Registry::postHogIdentifyActionID, Registry::postHogDefaultConnectionID }, true);
    return std::nullopt;
}

std::optional<QString> StoreAppConnections::savePostHogQueryConnection(
    const QString& personalAPIKey, const QString& projectID, const QString& region)
{
    try {
        AutomationAppConnector::savePostHogQueryConnection(personalAPIKey, projectID, region);
    } catch (const std::exception& error) {
        const QString message = AutomationAppConnector::postHogErrorMessage(error);
        m_store.setStatusText(message);
        return message;
    }
    m_store.setStatusText(QStringLiteral("Saved PostHog connection"));
    setStatus({ Registry::postHogAppID, Registry::postHogFetchActionID, Registry::postHogDefaultConnectionID }, true);
    return std::nullopt;
}

// --- the Reddit account ---

void StoreAppConnections::connectReddit(MessageDone done)
{
    // The browser is opened on the main thread while the linking waits on the pool.
    QObject* context = &m_context;
    BrowserOpener opener = m_openBrowser;
    const auto openOnMain = [context, opener](const QUrl& url) {
        bool opened = false;
        if (!opener)
            return false;
        QMetaObject::invokeMethod(
            context, [&] { opened = opener(url); }, Qt::BlockingQueuedConnection);
        return opened;
    };
    runAutomationCloudCall(
        &m_context, m_cloudClient,
        [openOnMain](const cloud::ZavovozCloudClient& client) { return cloud::connectReddit(client, openOnMain); },
        [this, done = std::move(done)](AutomationCloudOutcome<cloud::ZavovozCloudRedditStatus> outcome) {
            if (!outcome.failure) {
                const cloud::ZavovozCloudRedditStatus& status = *outcome.value;
                if (!status.connected) {
                    resetAutomationAppConnectionStatuses(RedditConnection::disconnected);
                    done(std::nullopt);
                    return;
                }
                const bool usable = isUsable(status);
                resetAutomationAppConnectionStatuses(connectionOf(status));
                if (!usable) {
                    m_store.setStatusText(QStringLiteral("Reconnect Reddit account"));
                    done(QStringLiteral("Reconnect Reddit account"));
                    return;
                }
                m_store.setStatusText(status.redditUsername
                        ? QStringLiteral("Connected Reddit as u/") + *status.redditUsername
                        : QStringLiteral("Connected Reddit"));
                done(std::nullopt);
                return;
            }
            const QString message = redditMessage(outcome.failure);
            m_store.setStatusText(message);
            // What the service says now decides the statuses; a failed read leaves them.
            runAutomationCloudCall(
                &m_context, m_cloudClient,
                [](const cloud::ZavovozCloudClient& client) { return client.fetchRedditStatus(); },
                [this, message, done](AutomationCloudOutcome<cloud::ZavovozCloudRedditStatus> check) {
                    if (!check.failure)
                        resetAutomationAppConnectionStatuses(connectionOf(*check.value));
                    done(message);
                });
        });
}

void StoreAppConnections::disconnectReddit(MessageDone done)
{
    runAutomationCloudCall(
        &m_context, m_cloudClient, [](const cloud::ZavovozCloudClient& client) { return client.disconnectReddit(); },
        [this, done = std::move(done)](AutomationCloudOutcome<cloud::ZavovozCloudRedditStatus> outcome) {
            if (outcome.failure) {
                const QString message = redditMessage(outcome.failure);
                m_store.setStatusText(message);
                done(message);
                return;
            }
            resetAutomationAppConnectionStatuses(connectionOf(*outcome.value));
            m_store.setStatusText(QStringLiteral("Disconnected Reddit"));
            done(std::nullopt);
        });
}

void StoreAppConnections::refreshRedditConnection(StatusDone done)
{
    runAutomationCloudCall(
        &m_context, m_cloudClient, [](const cloud::ZavovozCloudClient& client) { return client.fetchRedditStatus(); },
        [this, done = std::move(done)](AutomationCloudOutcome<cloud::ZavovozCloudRedditStatus> outcome) {
            if (outcome.failure) {
                resetAutomationAppConnectionStatuses(RedditConnection::disconnected);
                done(std::nullopt);
                return;
            }
            resetAutomationAppConnectionStatuses(connectionOf(*outcome.value));
            done(outcome.value);
        });
}

void StoreAppConnections::redditSubreddits(SubredditsDone done)
{
    runAutomationCloudCall(
        &m_context, m_cloudClient,
        [](const cloud::ZavovozCloudClient& client) { return client.fetchRedditSubreddits(); },
        [this, done = std::move(done)](AutomationCloudOutcome<QList<cloud::ZavovozCloudRedditSubreddit>> outcome) {
            if (!outcome.failure) {
                resetAutomationAppConnectionStatuses(RedditConnection::connected);
                done(*outcome.value, std::nullopt);
                return;
            }
            if (isSignInFailure(outcome.failure))
                resetAutomationAppConnectionStatuses(RedditConnection::disconnected);
            const QString message = redditMessage(outcome.failure);
            m_store.setStatusText(message);
            done({}, message);
        });
}

} // namespace zavovoz
