#pragma once
// What the action form reads from and asks of its window's store, under the store's names: the
// table and field lists of its dropdowns, the validation of a draft step, the sample record of
// tests, the webhook's sample request, the saved app connection statuses and the saving of app
// credentials, the Reddit account link and its subreddits, and the notification permission. The application's
// implementation forwards to the store's areas (StoreActionFormStore). Main thread.

#include "Automation/AutomationAppRegistry.h"
#include "Cloud/ZavovozCloudSharingRecords.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationTriggerOutputOption.h"
#include "Model/Automation/AutomationValidation.h"
#include "Model/LinkedRecordFieldOption.h"
#include "Model/LinkedRecordTableOption.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

// The subreddits of the linked Reddit account in the order received, or the message of a
// failed load (also in the status line) with no list.
struct AutomationRedditSubredditsAnswer {
    QList<cloud::ZavovozCloudRedditSubreddit> subreddits;
    std::optional<QString> message;
};

class ActionFormStore {
public:
    virtual ~ActionFormStore() = default;

    virtual QList<LinkedRecordTableOption> automationTableOptions() = 0;
    // Fields of the table a step may write; empty for no table or an unknown one.
    virtual QList<LinkedRecordFieldOption> automationEditableFieldOptions(const std::optional<QUuid>& tableID) = 0;
    // Link fields of the trigger's table that lead to the target table; empty without a target.
    virtual QList<LinkedRecordFieldOption> automationTargetRecordLinkFieldOptions(
        const std::optional<QUuid>& triggerTableID, const std::optional<QUuid>& targetTableID)
        = 0;
    // Fields of the table whose values a template may insert; empty for no table or an unknown one.
    virtual QList<LinkedRecordFieldOption> automationTemplateFieldOptions(const std::optional<QUuid>& tableID) = 0;
    // What a webhook trigger's payload offers to templates; empty for other triggers.
    virtual QList<AutomationTriggerOutputOption> webhookTriggerOutputOptions(const Automation& automation) = 0;
    // The automation run with this one step, as a step test would.
    virtual AutomationValidation automationValidation(const Automation& automation, const AutomationAction& action) = 0;
    // The label of the record a test of the automation uses; none without one.
    virtual std::optional<QString> automationPreviewRecord(const Automation& automation) = 0;
    // The sample request body the automation's webhook last received; none without one.
    virtual std::optional<QString> automationWebhookSamplePayload(const QUuid& automationID) = 0;
    virtual QHash<AutomationAppConnectionKey, bool> automationAppConnectionStatus() = 0;
    // The Reddit account linked to the signed-in user; none when that cannot be read. Never fails.
    virtual QFuture<std::optional<cloud::ZavovozCloudRedditStatus>> refreshRedditConnection() = 0;
    // The connection setups' saves: an error message (also in the status line), none when saved;
    // a save marks its app's connection statuses connected.
    virtual std::optional<QString> saveQuorvaneAPIKey(const QString& key) = 0;
    virtual std::optional<QString> savePostHogConnection(const QString& projectToken, const QString& region) = 0;
    // An empty key keeps the saved one.
    virtual std::optional<QString> savePostHogQueryConnection(
        const QString& personalAPIKey, const QString& projectID, const QString& region)
        = 0;
    // Links or unlinks the Reddit account; an error message, none when done.
    virtual QFuture<std::optional<QString>> connectRedditAccount() = 0;
    virtual QFuture<std::optional<QString>> disconnectRedditAccount() = 0;
    // Never fails: a failure is the answer's message.
    virtual QFuture<AutomationRedditSubredditsAnswer> loadRedditSubreddits() = 0;
    // Asks for notification permission; the outcome shows in the store's status line.
    virtual void prepareAutomationNotifications() = 0;
    // `changed` runs whenever the answers above may have changed (the workbook, the connection
    // statuses, the webhooks), until `context` goes.
    virtual void watch(QObject* context, std::function<void()> changed) = 0;
};

} // namespace zavovoz
