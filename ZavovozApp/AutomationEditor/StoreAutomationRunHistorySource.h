#pragma once
// The run history's view of a window's SpreadsheetStore: the workbook's automations, the run
// history of its automations area, the webhooks of its cloud session and bridge, the queue
// progress of its automation runtime. Lives no longer than its store; main thread.

#include "AutomationEditor/AutomationRunHistorySource.h"

namespace zavovoz {

class SpreadsheetStore;

class StoreAutomationRunHistorySource final : public AutomationRunHistorySource {
public:
    explicit StoreAutomationRunHistorySource(SpreadsheetStore& store);

    std::optional<AutomationTriggerKind> automationTriggerKind(const QUuid& automationID) override;
    QList<AutomationRunLogItem> automationRunLog(const QUuid& automationID, qint64 limit) override;
    void markAutomationRunHistorySeen(const QUuid& automationID) override;
    void loadAutomationWebhook(const QUuid& automationID) override;
    std::optional<cloud::ZavovozCloudAutomationWebhook> automationWebhook(const QUuid& automationID) override;
    bool isLoadingAutomationWebhook(const QUuid& automationID) override;
    bool isAutomationQueueBusy() override;
    void watch(QObject* context, std::function<void()> webhooksChanged, std::function<void()> queueChanged) override;

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
