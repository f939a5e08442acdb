#pragma once
// What the trigger form reads from and asks of its window's store, under the store's names: the
// table and field lists of its pickers, the active table, the open cloud project and the
// automation's webhook with its operations, the validation of a draft and the status line. The
// application's implementation forwards to the store's areas (StoreTriggerFormStore). Main thread.

#include "Cloud/ZavovozCloudSharingRecords.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationValidation.h"
#include "Model/LinkedRecordFieldOption.h"
#include "Model/LinkedRecordTableOption.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class TriggerFormStore {
public:
    virtual ~TriggerFormStore() = default;

    virtual QList<LinkedRecordTableOption> automationTableOptions() = 0;
    // Every field of the table in field order; empty for no table or an unknown one.
    virtual QList<LinkedRecordFieldOption> automationTriggerFieldOptions(const std::optional<QUuid>& tableID) = 0;
    // The table's button fields; empty for no table or an unknown one.
    virtual QList<LinkedRecordFieldOption> automationButtonFieldOptions(const std::optional<QUuid>& tableID) = 0;
    // The table the window shows; a workbook always has one.
    virtual QUuid activeTableID() = 0;
    // The open cloud project's id; none while the project is local.
    virtual std::optional<QUuid> activeCloudProjectID() = 0;
    // The automation's webhook as the service last returned it; none without one.
    virtual std::optional<cloud::ZavovozCloudAutomationWebhook> automationWebhook(const QUuid& automationID) = 0;
    // True while a load, creation, reset or switch of the automation's webhook runs.
    virtual bool isWebhookOperationRunning(const QUuid& automationID) = 0;
    // The store's webhook operations; they answer in the models and the status line or alert.
    virtual void loadAutomationWebhook(const QUuid& automationID) = 0;
    virtual void createAutomationWebhook(const QUuid& automationID) = 0;
    virtual void resetAutomationWebhook(const QUuid& automationID) = 0;
    virtual void setAutomationWebhookEnabled(const QUuid& automationID, bool isEnabled) = 0;
    virtual AutomationValidation automationValidation(const Automation& automation) = 0;
    virtual void setStatusText(const QString& text) = 0;
    // `changed` runs whenever the answers above may have changed (the workbook, the cloud
    // project, the webhooks and their operations), until `context` goes.
    virtual void watch(QObject* context, std::function<void()> changed) = 0;
};

} // namespace zavovoz
