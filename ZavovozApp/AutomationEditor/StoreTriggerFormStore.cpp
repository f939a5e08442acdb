#include "AutomationEditor/StoreTriggerFormStore.h"

#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"

namespace zavovoz {

StoreTriggerFormStore::StoreTriggerFormStore(SpreadsheetStore& store)
    : m_store(store)
{
}

QList<LinkedRecordTableOption> StoreTriggerFormStore::automationTableOptions()
{
    return m_store.automationOptions().automationTableOptions();
}

QList<LinkedRecordFieldOption> StoreTriggerFormStore::automationTriggerFieldOptions(const std::optional<QUuid>& tableID)
{
    return m_store.automationOptions().automationTriggerFieldOptions(tableID);
}

QList<LinkedRecordFieldOption> StoreTriggerFormStore::automationButtonFieldOptions(const std::optional<QUuid>& tableID)
{
    return m_store.automationOptions().automationButtonFieldOptions(tableID);
}

QUuid StoreTriggerFormStore::activeTableID() { return m_store.workbook().activeSheet().id(); }

std::optional<QUuid> StoreTriggerFormStore::activeCloudProjectID()
{
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    return project ? std::optional<QUuid>(project->id) : std::nullopt;
}

std::optional<cloud::ZavovozCloudAutomationWebhook> StoreTriggerFormStore::automationWebhook(const QUuid& automationID)
{
    const auto& webhooks = m_store.cloudSession().automationWebhooks();
    const auto found = webhooks.constFind(automationID);
    return found == webhooks.constEnd() ? std::nullopt : std::optional(*found);
}

bool StoreTriggerFormStore::isWebhookOperationRunning(const QUuid& automationID)
{
    return m_store.cloudSession().automationWebhookOperationIDs().contains(automationID);
}

void StoreTriggerFormStore::loadAutomationWebhook(const QUuid& automationID)
{
    m_store.cloudBridge().loadAutomationWebhook(automationID);
}

void StoreTriggerFormStore::createAutomationWebhook(const QUuid& automationID)
{
    m_store.cloudBridge().createAutomationWebhook(automationID);
}

void StoreTriggerFormStore::resetAutomationWebhook(const QUuid& automationID)
{
    m_store.cloudBridge().resetAutomationWebhook(automationID);
}

void StoreTriggerFormStore::setAutomationWebhookEnabled(const QUuid& automationID, bool isEnabled)
{
    m_store.cloudBridge().setAutomationWebhookEnabled(isEnabled, automationID);
}

AutomationValidation StoreTriggerFormStore::automationValidation(const Automation& automation)
{
    return m_store.automationOptions().automationValidation(automation);
}

void StoreTriggerFormStore::setStatusText(const QString& text) { m_store.setStatusText(text); }

void StoreTriggerFormStore::watch(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_store, &SpreadsheetStore::workbookRevisionChanged, context, changed);
    CloudSessionModel& cloud = m_store.cloudSession();
    QObject::connect(&cloud, &CloudSessionModel::activeZavovozCloudProjectChanged, context, changed);
    QObject::connect(&cloud, &CloudSessionModel::automationWebhooksChanged, context, changed);
    QObject::connect(&cloud, &CloudSessionModel::automationWebhookOperationIDsChanged, context, changed);
}

} // namespace zavovoz
