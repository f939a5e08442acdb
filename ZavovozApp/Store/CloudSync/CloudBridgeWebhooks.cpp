// The webhooks of the open cloud project's automations.
#include "Store/CloudSync/ZavovozCloudBridge.h"

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationTriggerOutputOption.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudRequests.h"

namespace zavovoz {

QList<AutomationTriggerOutputOption> ZavovozCloudBridge::webhookTriggerOutputOptions(
    const Automation& automation, const QHash<QUuid, ZavovozCloudAutomationWebhook>& webhooks)
{
    if (automation.trigger.kind != AutomationTriggerKind::webhookReceived)
        return {};
    AutomationTriggerOutputOption option;
    option.source = AutomationTriggerOutputSource::webhookPayload;
    const auto stored = webhooks.constFind(automation.id);
    if (stored != webhooks.constEnd() && stored->samplePayloadJSON)
        option.sampleValue = *stored->samplePayloadJSON;
    return { option };
}

QList<AutomationTriggerOutputOption> ZavovozCloudBridge::webhookTriggerOutputOptions(const Automation& automation) const
{
    return webhookTriggerOutputOptions(automation, m_store.cloudSession().automationWebhooks());
}

void ZavovozCloudBridge::loadWebhooksOfWebhookAutomations()
{
    if (!m_store.cloudSession().activeZavovozCloudProject())
        return;
    for (const Automation& automation : m_store.workbook().automations()) {
        if (automation.trigger.kind == AutomationTriggerKind::webhookReceived)
            loadAutomationWebhook(automation.id);
    }
}

void ZavovozCloudBridge::loadAutomationWebhook(const QUuid& automationID)
{
    CloudSessionModel& session = m_store.cloudSession();
    if (!session.activeZavovozCloudProject() || session.automationWebhookOperationIDs().contains(automationID))
        return;
    startAutomationWebhookOperation(session.activeZavovozCloudProject()->id, automationID, WebhookOperation::load);
}

std::optional<QUuid> ZavovozCloudBridge::editableCloudProjectForWebhook()
{
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (!project) {
        m_store.setAlertMessage(LocalCloudBridge::noCloudProjectWebhookMessage);
        return std::nullopt;
    }
    if (!project->canEdit) {
        m_store.setAlertMessage(QStringLiteral("You need edit access to manage this webhook."));
        return std::nullopt;
    }
    return project->id;
}

void ZavovozCloudBridge::createAutomationWebhook(const QUuid& automationID)
{
    if (const auto projectID = editableCloudProjectForWebhook())
        startAutomationWebhookOperation(*projectID, automationID, WebhookOperation::create);
}

void ZavovozCloudBridge::resetAutomationWebhook(const QUuid& automationID)
{
    if (const auto projectID = editableCloudProjectForWebhook())
        startAutomationWebhookOperation(*projectID, automationID, WebhookOperation::reset);
}

void ZavovozCloudBridge::setAutomationWebhookEnabled(bool enabled, const QUuid& automationID)
{
    if (const auto projectID = editableCloudProjectForWebhook())
        startAutomationWebhookOperation(
            *projectID, automationID, enabled ? WebhookOperation::enable : WebhookOperation::disable);
}

void ZavovozCloudBridge::startAutomationWebhookOperation(
    const QUuid& projectID, const QUuid& automationID, WebhookOperation operation)
{
    CloudSessionModel& session = m_store.cloudSession();
    QSet<QUuid> busy = session.automationWebhookOperationIDs();
    busy.insert(automationID);
    session.setAutomationWebhookOperationIDs(busy);
    CloudRequests::run(
        this, m_client,
        [projectID, automationID, operation](const cloud::ZavovozCloudClient& client) {
            switch (operation) {
            case WebhookOperation::load:
                return client.fetchAutomationWebhook(projectID, automationID);
            case WebhookOperation::create:
                return client.createAutomationWebhook(projectID, automationID);
            case WebhookOperation::reset:
                return client.resetAutomationWebhook(projectID, automationID);
            case WebhookOperation::enable:
            case WebhookOperation::disable:
                break;
            }
            cloud::ZavovozCloudAutomationWebhookUpdateRequest request;
            request.status
                = operation == WebhookOperation::enable ? QStringLiteral("active") : QStringLiteral("disabled");
            return client.updateAutomationWebhook(projectID, automationID, request);
        },
        [this, projectID, automationID, operation](
            CloudRequests::Outcome<cloud::ZavovozCloudAutomationWebhookResponse> outcome) {
            finishAutomationWebhookOperation(projectID, automationID, operation, outcome.value, outcome.failure);
        });
}

void ZavovozCloudBridge::finishAutomationWebhookOperation(const QUuid& projectID, const QUuid& automationID,
    WebhookOperation operation, const std::optional<cloud::ZavovozCloudAutomationWebhookResponse>& answer,
    const std::exception_ptr& failure)
{
    CloudSessionModel& session = m_store.cloudSession();
    // An answer for a project no longer open changes nothing, not even the busy marks.
    const auto& project = session.activeZavovozCloudProject();
    if (!project || project->id != projectID)
        return;
    QSet<QUuid> busy = session.automationWebhookOperationIDs();
    busy.remove(automationID);
    if (!answer) {
        session.setAutomationWebhookOperationIDs(busy);
        switch (operation) {
        case WebhookOperation::load:
            m_store.setStatusText(CloudRequests::failureText(failure, QStringLiteral("Webhook could not be loaded")));
            return;
        case WebhookOperation::create:
            m_store.setAlertMessage(
                CloudRequests::failureText(failure, QStringLiteral("Webhook URL could not be created.")));
            return;
        case WebhookOperation::reset:
            m_store.setAlertMessage(
                CloudRequests::failureText(failure, QStringLiteral("Webhook URL could not be reset.")));
            return;
        case WebhookOperation::enable:
        case WebhookOperation::disable:
            m_store.setAlertMessage(
                CloudRequests::failureText(failure, QStringLiteral("Webhook could not be updated.")));
            return;
        }
        return;
    }
    QHash<QUuid, ZavovozCloudAutomationWebhook> webhooks = session.automationWebhooks();
    if (answer->webhook)
        webhooks.insert(automationID, *answer->webhook);
    else
        webhooks.remove(automationID);
    session.setAutomationWebhooks(webhooks);
    session.setAutomationWebhookOperationIDs(busy);
    switch (operation) {
    case WebhookOperation::load:
        return;
    case WebhookOperation::create:
        if (answer->webhook && answer->webhook->webhookUrl && !answer->webhook->webhookUrl->isEmpty())
            m_store.setStatusText(QStringLiteral("Created webhook URL"));
        return;
    case WebhookOperation::reset:
        m_store.setStatusText(QStringLiteral("Reset webhook URL"));
        return;
    case WebhookOperation::enable:
        m_store.setStatusText(QStringLiteral("Webhook enabled"));
        return;
    case WebhookOperation::disable:
        m_store.setStatusText(QStringLiteral("Webhook disabled"));
        return;
    }
}

} // namespace zavovoz
