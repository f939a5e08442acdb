#pragma once
// What the run history sheet reads of its window's store: the automation's trigger, its
// recorded runs, the webhook the cloud holds for it, whether the app's automation queue works,
// and the mark that its runs were seen. The application's implementation forwards to the
// store's areas (StoreAutomationRunHistorySource). Main thread.

#include "Cloud/ZavovozCloudSharingRecords.h"
#include "Model/Automation/AutomationTriggerKind.h"
#include "Persistence/Repository/AutomationRunLogItem.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class AutomationRunHistorySource {
public:
    virtual ~AutomationRunHistorySource() = default;

    // Of the open workbook's automation; none when it holds no such automation.
    virtual std::optional<AutomationTriggerKind> automationTriggerKind(const QUuid& automationID) = 0;
    // Newest first, at most `limit`; empty without an open project or when they cannot be read.
    virtual QList<AutomationRunLogItem> automationRunLog(const QUuid& automationID, qint64 limit) = 0;
    // Clears the automation's unseen-runs mark.
    virtual void markAutomationRunHistorySeen(const QUuid& automationID) = 0;
    // Starts fetching the automation's webhook unless a fetch runs; nothing without a cloud project.
    virtual void loadAutomationWebhook(const QUuid& automationID) = 0;
    virtual std::optional<cloud::ZavovozCloudAutomationWebhook> automationWebhook(const QUuid& automationID) = 0;
    virtual bool isLoadingAutomationWebhook(const QUuid& automationID) = 0;
    virtual bool isAutomationQueueBusy() = 0;
    // `webhooksChanged` runs when the webhooks or their fetches change, `queueChanged` when the
    // queue's progress does, until `context` goes.
    virtual void watch(QObject* context, std::function<void()> webhooksChanged, std::function<void()> queueChanged) = 0;
};

} // namespace zavovoz
