#pragma once
// The action form's view of a window's SpreadsheetStore: lists and validations from its
// automation options, connection statuses from its automation runtime and the webhook sample
// from its cloud session. What the store cannot answer yet has the answer of its failure: no
// sample record, no linked Reddit account (the store holds no cloud client), and the
// notification permission is not asked for. Lives no longer than its store; main thread.

#include "AutomationEditor/ActionFormStore.h"

namespace zavovoz {

class SpreadsheetStore;

class StoreActionFormStore final : public ActionFormStore {
public:
    explicit StoreActionFormStore(SpreadsheetStore& store);

    QList<LinkedRecordTableOption> automationTableOptions() override;
    QList<LinkedRecordFieldOption> automationEditableFieldOptions(const std::optional<QUuid>& tableID) override;
    QList<LinkedRecordFieldOption> automationTargetRecordLinkFieldOptions(
        const std::optional<QUuid>& triggerTableID, const std::optional<QUuid>& targetTableID) override;
    AutomationValidation automationValidation(const Automation& automation, const AutomationAction& action) override;
    std::optional<QString> automationPreviewRecord(const Automation& automation) override;
    std::optional<QString> automationWebhookSamplePayload(const QUuid& automationID) override;
    QHash<AutomationAppConnectionKey, bool> automationAppConnectionStatus() override;
    QFuture<std::optional<cloud::ZavovozCloudRedditStatus>> refreshRedditConnection() override;
    void prepareAutomationNotifications() override;
    void watch(QObject* context, std::function<void()> changed) override;

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
