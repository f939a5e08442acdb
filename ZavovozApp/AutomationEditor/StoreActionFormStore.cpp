#include "AutomationEditor/StoreActionFormStore.h"

#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/CloudSync/ZavovozCloudBridge.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudSessionModel.h"

#include <QFuture>
#include <QPromise>
#include <memory>
#include <utility>

namespace zavovoz {

StoreActionFormStore::StoreActionFormStore(SpreadsheetStore& store)
    : m_store(store)
{
}

QList<LinkedRecordTableOption> StoreActionFormStore::automationTableOptions()
{
    return m_store.automationOptions().automationTableOptions();
}

QList<LinkedRecordFieldOption> StoreActionFormStore::automationEditableFieldOptions(const std::optional<QUuid>& tableID)
{
    return m_store.automationOptions().automationEditableFieldOptions(tableID);
}

QList<LinkedRecordFieldOption> StoreActionFormStore::automationTargetRecordLinkFieldOptions(
    const std::optional<QUuid>& triggerTableID, const std::optional<QUuid>& targetTableID)
{
    return m_store.automationOptions().automationTargetRecordLinkFieldOptions(triggerTableID, targetTableID);
}

QList<LinkedRecordFieldOption> StoreActionFormStore::automationTemplateFieldOptions(const std::optional<QUuid>& tableID)
{
    return m_store.automationOptions().automationTemplateFieldOptions(tableID);
}

QList<AutomationTriggerOutputOption> StoreActionFormStore::webhookTriggerOutputOptions(const Automation& automation)
{
    return ZavovozCloudBridge::webhookTriggerOutputOptions(automation, m_store.cloudSession().automationWebhooks());
}

AutomationValidation StoreActionFormStore::automationValidation(
    const Automation& automation, const AutomationAction& action)
{
    return m_store.automationOptions().automationValidation(automation, action);
}

std::optional<QString> StoreActionFormStore::automationPreviewRecord(const Automation& automation)
{
    return m_store.actionTests().automationPreviewRecord(automation);
}

std::optional<QString> StoreActionFormStore::automationWebhookSamplePayload(const QUuid& automationID)
{
    return m_store.actionTests().webhookSamplePayload(automationID);
}

QHash<AutomationAppConnectionKey, bool> StoreActionFormStore::automationAppConnectionStatus()
{
    return m_store.automationRuntime().automationAppConnectionStatus();
}

QFuture<std::optional<cloud::ZavovozCloudRedditStatus>> StoreActionFormStore::refreshRedditConnection()
{
    // A store that goes before it answers drops the promise, which cancels the future.
    auto promise = std::make_shared<QPromise<std::optional<cloud::ZavovozCloudRedditStatus>>>();
    promise->start();
    QFuture<std::optional<cloud::ZavovozCloudRedditStatus>> future = promise->future();
    m_store.appConnections().refreshRedditConnection([promise](std::optional<cloud::ZavovozCloudRedditStatus> status) {
        promise->addResult(std::move(status));
        promise->finish();
    });
    return future;
}

std::optional<QString> StoreActionFormStore::saveQuorvaneAPIKey(const QString& key)
{
    return m_store.appConnections().saveQuorvaneAPIKey(key);
}

std::optional<QString> StoreActionFormStore::savePostHogConnection(const QString& projectToken, const QString& region)
{
    return m_store.appConnections().savePostHogConnection(projectToken, region);
}

std::optional<QString> StoreActionFormStore::savePostHogQueryConnection(
    const QString& personalAPIKey, const QString& projectID, const QString& region)
{
    return m_store.appConnections().savePostHogQueryConnection(personalAPIKey, projectID, region);
}

namespace {

// A store that goes before it answers drops the promise, which cancels the future.
using MessagePromise = QPromise<std::optional<QString>>;

struct PendingMessage {
    std::shared_ptr<MessagePromise> promise;
    QFuture<std::optional<QString>> future;
};

PendingMessage messagePromise()
{
    auto promise = std::make_shared<MessagePromise>();
    promise->start();
    return { promise, promise->future() };
}

} // namespace

QFuture<std::optional<QString>> StoreActionFormStore::connectRedditAccount()
{
    const PendingMessage pending = messagePromise();
    m_store.appConnections().connectReddit([promise = pending.promise](std::optional<QString> message) {
        promise->addResult(std::move(message));
        promise->finish();
    });
    return pending.future;
}

QFuture<std::optional<QString>> StoreActionFormStore::disconnectRedditAccount()
{
    const PendingMessage pending = messagePromise();
    m_store.appConnections().disconnectReddit([promise = pending.promise](std::optional<QString> message) {
        promise->addResult(std::move(message));
        promise->finish();
    });
    return pending.future;
}

QFuture<AutomationRedditSubredditsAnswer> StoreActionFormStore::loadRedditSubreddits()
{
    auto promise = std::make_shared<QPromise<AutomationRedditSubredditsAnswer>>();
    promise->start();
    QFuture<AutomationRedditSubredditsAnswer> future = promise->future();
    m_store.appConnections().redditSubreddits(
        [promise](QList<cloud::ZavovozCloudRedditSubreddit> subreddits, std::optional<QString> message) {
            promise->addResult(AutomationRedditSubredditsAnswer { std::move(subreddits), std::move(message) });
            promise->finish();
        });
    return future;
}

void StoreActionFormStore::prepareAutomationNotifications() { m_store.appConnections().checkNotificationPermission(); }

void StoreActionFormStore::watch(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_store, &SpreadsheetStore::workbookRevisionChanged, context, changed);
    QObject::connect(
        &m_store.automationRuntime(), &AutomationRuntimeModel::automationAppConnectionStatusChanged, context, changed);
    QObject::connect(&m_store.cloudSession(), &CloudSessionModel::automationWebhooksChanged, context, changed);
}

} // namespace zavovoz
