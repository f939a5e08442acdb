#pragma once
// The action form's view of a window's SpreadsheetStore: lists and validations from its
// automation options, connection statuses from its automation runtime, the Reddit account and
// its subreddits from its app connections, the sample record and webhook sample from its
// action tests, the notification check from its app connections. Lives no longer than its
// store; main thread.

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
    QList<LinkedRecordFieldOption> automationTemplateFieldOptions(const std::optional<QUuid>& tableID) override;
    QList<AutomationTriggerOutputOption> webhookTriggerOutputOptions(const Automation& automation) override;
    AutomationValidation automationValidation(const Automation& automation, const AutomationAction& action) override;
    std::optional<QString> automationPreviewRecord(const Automation& automation) override;
    std::optional<QString> automationWebhookSamplePayload(const QUuid& automationID) override;
    QHash<AutomationAppConnectionKey, bool> automationAppConnectionStatus() override;
    QFuture<std::optional<cloud::ZavovozCloudRedditStatus>> refreshRedditConnection() override;
    std::optional<QString> saveQuorvaneAPIKey(const QString& key) override;
    std::optional<QString> savePostHogConnection(const QString& projectToken, const QString& region) override;
    std::optional<QString> savePostHogQueryConnection(
        const QString& personalAPIKey, const QString& projectID, const QString& region) override;
    QFuture<std::optional<QString>> connectRedditAccount() override;
    QFuture<std::optional<QString>> disconnectRedditAccount() override;
    QFuture<AutomationRedditSubredditsAnswer> loadRedditSubreddits() override;
    void prepareAutomationNotifications() override;
    void watch(QObject* context, std::function<void()> changed) override;

private:
    SpreadsheetStore& m_store;
};

} // namespace zavovoz
