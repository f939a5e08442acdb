#include "AutomationEditor/StoreAutomationRunHistorySource.h"

#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz {

StoreAutomationRunHistorySource::StoreAutomationRunHistorySource(SpreadsheetStore& store)
    : m_store(store)
{
}

std::optional<AutomationTriggerKind> StoreAutomationRunHistorySource::automationTriggerKind(const QUuid& automationID)
{
    for (const Automation& automation : m_store.workbook().automations())
        if (automation.id == automationID)
            return automation.trigger.kind;
    return std::nullopt;
}

QList<AutomationRunLogItem> StoreAutomationRunHistorySource::automationRunLog(const QUuid& automationID, qint64 limit)
{
    return m_store.automations().automationRunLog(automationID, limit);
}

void StoreAutomationRunHistorySource::markAutomationRunHistorySeen(const QUuid& automationID)
{
    m_store.automations().markAutomationRunHistorySeen(automationID);
}

void StoreAutomationRunHistorySource::loadAutomationWebhook(const QUuid& automationID)
{
    m_store.cloudBridge().loadAutomationWebhook(automationID);
}

std::optional<cloud::ZavovozCloudAutomationWebhook> StoreAutomationRunHistorySource::automationWebhook(
    const QUuid& automationID)
{
    const auto& webhooks = m_store.cloudSession().automationWebhooks();
    const auto found = webhooks.constFind(automationID);
    return found == webhooks.cend() ? std::nullopt : std::optional(*found);
}

bool StoreAutomationRunHistorySource::isLoadingAutomationWebhook(const QUuid& automationID)
{
    return m_store.cloudSession().automationWebhookOperationIDs().contains(automationID);
}

bool StoreAutomationRunHistorySource::isAutomationQueueBusy()
{
    return m_store.automationRuntime().automationQueueProgress().has_value();
}

void StoreAutomationRunHistorySource::watch(
    QObject* context, std::function<void()> webhooksChanged, std::function<void()> queueChanged)
{
    CloudSessionModel& session = m_store.cloudSession();
    QObject::connect(&session, &CloudSessionModel::automationWebhooksChanged, context, webhooksChanged);
    QObject::connect(&session, &CloudSessionModel::automationWebhookOperationIDsChanged, context, webhooksChanged);
    QObject::connect(&m_store.automationRuntime(), &AutomationRuntimeModel::automationQueueProgressChanged, context,
        std::move(queueChanged));
}

} // namespace zavovoz
