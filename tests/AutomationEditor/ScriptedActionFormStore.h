#pragma once
// The store as the action form sees it, scripted by the test: tables and their fields, link
// fields between two tables, the validation of every draft, the sample record and webhook
// sample, the saved connection statuses, credential saves into the installed credential store
// (or a scripted failure), and Reddit answers (the account, its subreddits) the test hands back
// when it likes.
// Remembers the drafts it validated and the notification requests it got; announces a change
// of the project to its watchers when told.

#include "Automation/AutomationAppConnector.h"
#include "AutomationEditor/ActionFormStore.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPromise>
#include <QStringList>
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
    // Saves answer with the scripted message; a save without one marks its keys connected.
    std::optional<QString> saveQuorvaneAPIKey(const QString& key) override
    {
        savedSecrets.append(key);
        if (!saveMessage)
            AutomationAppConnector::saveQuorvaneAPIKey(key);
        return answerSave({ { AutomationAppRegistry::quorvaneAppID, AutomationAppRegistry::companySearchActionID,
            AutomationAppRegistry::quorvaneDefaultConnectionID } });
    }
    std::optional<QString> savePostHogConnection(const QString& projectToken, const QString& region) override
    {
        savedSecrets.append(projectToken);
        savedRegions.append(region);
        if (!saveMessage)
            AutomationAppConnector::savePostHogCaptureConnection(projectToken, region);
        return answerSave({ { AutomationAppRegistry::postHogAppID, AutomationAppRegistry::postHogTrackActionID,
            AutomationAppRegistry::postHogDefaultConnectionID } });
    }
    std::optional<QString> savePostHogQueryConnection(
        const QString& personalAPIKey, const QString& projectID, const QString& region) override
    {
        savedSecrets.append(personalAPIKey);
        savedProjectIDs.append(projectID);
        savedRegions.append(region);
        if (!saveMessage)
            AutomationAppConnector::savePostHogQueryConnection(personalAPIKey, projectID, region);
        return answerSave({ { AutomationAppRegistry::postHogAppID, AutomationAppRegistry::postHogFetchActionID,
            AutomationAppRegistry::postHogDefaultConnectionID } });
    }
    QFuture<std::optional<QString>> connectRedditAccount() override { return pendingMessage(redditConnects); }
    QFuture<std::optional<QString>> disconnectRedditAccount() override { return pendingMessage(redditDisconnects); }
    QFuture<AutomationRedditSubredditsAnswer> loadRedditSubreddits() override
    {
        auto promise = std::make_shared<QPromise<AutomationRedditSubredditsAnswer>>();
        promise->start();
        subredditLoads.append(promise);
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

    // Hands back the `index`-th (from 0) subreddit load.
    void answerSubreddits(qsizetype index, const AutomationRedditSubredditsAnswer& answer)
    {
        subredditLoads.at(index)->addResult(answer);
        subredditLoads.at(index)->finish();
    }

    // Ends the `index`-th (from 0) connect or disconnect with this message.
    static void answer(QList<std::shared_ptr<QPromise<std::optional<QString>>>>& calls, qsizetype index,
        const std::optional<QString>& message)
    {
        calls.at(index)->addResult(message);
        calls.at(index)->finish();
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
    std::optional<QString> saveMessage; // the answer of every save
    QStringList savedSecrets;
    QStringList savedProjectIDs;
    QStringList savedRegions;
    QList<std::shared_ptr<QPromise<std::optional<QString>>>> redditConnects;
    QList<std::shared_ptr<QPromise<std::optional<QString>>>> redditDisconnects;
    QList<std::shared_ptr<QPromise<AutomationRedditSubredditsAnswer>>> subredditLoads;

private:
    std::optional<QString> answerSave(const QList<AutomationAppConnectionKey>& keys)
    {
        if (!saveMessage)
            for (const AutomationAppConnectionKey& key : keys)
                connectionStatus.insert(key, true);
        return saveMessage;
    }
    static QFuture<std::optional<QString>> pendingMessage(
        QList<std::shared_ptr<QPromise<std::optional<QString>>>>& calls)
    {
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        calls.append(promise);
        return promise->future();
    }
    QList<QPair<QPointer<QObject>, std::function<void()>>> watchers;
};

} // namespace zavovoz::testing
