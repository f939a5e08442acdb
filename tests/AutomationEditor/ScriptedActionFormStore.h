#pragma once
// The store as the action form sees it, scripted by the test: tables and their fields, link
// fields between two tables, the validation of every draft, the sample record and webhook
// sample, the saved connection statuses, and Reddit answers the test hands back when it likes.
// Remembers the drafts it validated and the notification requests it got; announces a change
// of the project to its watchers when told.

#include "AutomationEditor/ActionFormStore.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPromise>
#include <memory>

namespace zavovoz::testing {

class ScriptedActionFormStore : public ActionFormStore {
public:
    QList<LinkedRecordTableOption> automationTableOptions() override { return tables; }
    QList<LinkedRecordFieldOption> automationEditableFieldOptions(const std::optional<QUuid>& tableID) override
    {
        return tableID ? editableFields.value(*tableID) : QList<LinkedRecordFieldOption>();
    }
    QList<LinkedRecordFieldOption> automationTargetRecordLinkFieldOptions(
        const std::optional<QUuid>& triggerTableID, const std::optional<QUuid>& targetTableID) override
    {
        if (!triggerTableID || !targetTableID)
            return {};
        return linkFields.value(qMakePair(*triggerTableID, *targetTableID));
    }
    QList<LinkedRecordFieldOption> automationTemplateFieldOptions(const std::optional<QUuid>& tableID) override
    {
        return tableID ? templateFields.value(*tableID) : QList<LinkedRecordFieldOption>();
    }
    QList<AutomationTriggerOutputOption> webhookTriggerOutputOptions(const Automation&) override
    {
        return triggerOutputs;
    }
    AutomationValidation automationValidation(const Automation&, const AutomationAction& action) override
    {
        validatedDrafts.append(action);
        return validation;
    }
    std::optional<QString> automationPreviewRecord(const Automation&) override { return previewRecord; }
    std::optional<QString> automationWebhookSamplePayload(const QUuid&) override { return webhookSample; }
    QHash<AutomationAppConnectionKey, bool> automationAppConnectionStatus() override { return connectionStatus; }
    QFuture<std::optional<cloud::ZavovozCloudRedditStatus>> refreshRedditConnection() override
    {
        auto promise = std::make_shared<QPromise<std::optional<cloud::ZavovozCloudRedditStatus>>>();
        promise->start();
        redditAnswers.append(promise);
        return promise->future();
    }
    void prepareAutomationNotifications() override { ++notificationRequests; }
    void watch(QObject* context, std::function<void()> changed) override
    {
        watchers.append({ QPointer<QObject>(context), std::move(changed) });
    }
    // What a change of the project does: every watcher whose context lives hears it.
    void announceChange()
    {
        for (const auto& [context, changed] : watchers)
            if (context)
                changed();
    }

    // Hands back the Reddit answer the form asked for `index`-th (from 0).
    void answerReddit(qsizetype index, const std::optional<cloud::ZavovozCloudRedditStatus>& status)
    {
        redditAnswers.at(index)->addResult(status);
        redditAnswers.at(index)->finish();
    }

    QList<LinkedRecordTableOption> tables;
    QHash<QUuid, QList<LinkedRecordFieldOption>> editableFields;
    QHash<QPair<QUuid, QUuid>, QList<LinkedRecordFieldOption>> linkFields;
    QHash<QUuid, QList<LinkedRecordFieldOption>> templateFields;
    QList<AutomationTriggerOutputOption> triggerOutputs;
    AutomationValidation validation = AutomationValidation::ready();
    std::optional<QString> previewRecord;
    std::optional<QString> webhookSample;
    QHash<AutomationAppConnectionKey, bool> connectionStatus;

    QList<AutomationAction> validatedDrafts;
    QList<std::shared_ptr<QPromise<std::optional<cloud::ZavovozCloudRedditStatus>>>> redditAnswers;
    int notificationRequests = 0;
    QList<QPair<QPointer<QObject>, std::function<void()>>> watchers;
};

} // namespace zavovoz::testing
