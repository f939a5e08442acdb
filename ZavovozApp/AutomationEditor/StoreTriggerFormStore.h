#pragma once
// The trigger form's view of a window's SpreadsheetStore: lists and validations from its
// automation options, the cloud project and webhooks from its cloud session, the webhook
// operations through its cloud bridge. Lives no longer than its store; main thread.

#include "AutomationEditor/TriggerFormStore.h"

namespace zavovoz {

class SpreadsheetStore;

class StoreTriggerFormStore final : public TriggerFormStore {
public:
    explicit StoreTriggerFormStore(SpreadsheetStore& store);

    QList<LinkedRecordTableOption> automationTableOptions() override;
    QList<LinkedRecordFieldOption> automationTriggerFieldOptions(const std::optional<QUuid>& tableID) override;
    QList<LinkedRecordFieldOption> automationButtonFieldOptions(const std::optional<QUuid>& tableID) override;
    QUuid activeTableID() override;
    std::optional<QUuid> activeCloudProjectID() override;
    std::optional<cloud::ZavovozCloudAutomationWebhook> automationWebhook(const QUuid& automationID) override;
    bool isWebhookOperationRunning(const QUuid& automationID) override;
    void loadAutomationWebhook(const QUuid& automationID) override;
    void createAutomationWebhook(const QUuid& automationID) override;
    void resetAutomationWebhook(const QUuid& automationID) override;
    void setAutomationWebhookEnabled(const QUuid& automationID, bool isEnabled) override;
    AutomationValidation automationValidation(const Automation& automation) override;
    void setStatusText(const QString& text) override;
    void watch(QObject* context, std::function<void()> changed) override;

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
