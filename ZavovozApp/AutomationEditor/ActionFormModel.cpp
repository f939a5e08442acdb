#include "AutomationEditor/ActionFormModel.h"

#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Support/PoolTask.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

bool writesTable(AutomationActionKind kind)
{
    return kind == AutomationActionKind::updateField || kind == AutomationActionKind::createRecord;
}

AutomationCreateRecordFieldMapping blankMapping() { return { QUuid::createUuid(), std::nullopt, QString() }; }

// The step a form without a known step starts from.
AutomationAction freshStep(const Automation& automation)
{
    AutomationAction step;
    step.id = QUuid::createUuid();
    step.kind = AutomationActionKind::updateField;
    step.targetTableID = automation.trigger.tableID;
    step.aiModelID = rawValue(AutomationAIModel::localGemma);
    step.isSelected = false;
    return step;
}

} // namespace

ActionFormModel::ActionFormModel(ActionFormStore& store, const Automation& automation,
    const std::optional<QUuid>& actionID, ActionFormHost host, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_automation(automation)
    , m_actionID(actionID)
    , m_host(std::move(host))
{
    std::optional<AutomationAction> found;
    if (actionID) {
        const QList<AutomationAction> steps = automation.resolvedActions();
        const auto it = std::find_if(
            steps.begin(), steps.end(), [&](const AutomationAction& step) { return step.id == *actionID; });
        if (it != steps.end())
            found = *it;
    }
    initializeState(found ? *found : freshStep(automation));
}

void ActionFormModel::initializeState(const AutomationAction& step)
{
    const bool configured = step.hasConfiguration();
    AutomationActionKind kind = step.kind;
    if (!step.isSelected && !configured) {
        kind = m_automation.trigger.kind == AutomationTriggerKind::webhookReceived ? AutomationActionKind::createRecord
                                                                                   : AutomationActionKind::updateField;
    }
    const QList<AutomationActionOutputOption> earlier
        = StoreAutomations::configuredActions(m_automation, m_actionID ? m_actionID : std::optional<QUuid>(step.id));

    ActionFormState& s = m_state;
    s.draftActionID = step.id;
    s.kind = kind;
    if (writesTable(kind))
        s.targetTableID = step.targetTableID ? step.targetTableID : m_automation.trigger.tableID;
    s.targetRecordLinkFieldID = step.targetRecordLinkFieldID;
    if (kind == AutomationActionKind::updateField)
        s.targetFieldID = step.targetFieldID;
    if (kind != AutomationActionKind::createRecord && kind != AutomationActionKind::app)
        s.valueTemplate = actionOutputToken(step, kind, m_actionID, earlier);
    s.aiModelID = rawValue(AutomationAIModel::localGemma);
    if (kind == AutomationActionKind::createRecord && !step.createRecordMappings.isEmpty())
        s.createRecordMappings = step.createRecordMappings;
    else
        s.createRecordMappings = { blankMapping() };
    s.httpMethod = step.httpMethod;
    s.httpHeaders = step.httpHeaders;
    s.httpQueryParameters = step.httpQueryParameters;
    s.httpBodyTemplate = step.httpBodyTemplate;
    s.appID = AutomationAppRegistry::resolvedAppID(step.appID);
    s.appActionID = AutomationAppRegistry::resolvedActionID(s.appID, step.appActionID);
    s.appConnectionID = AutomationAppRegistry::resolvedConnectionID(s.appID, step.appConnectionID);
    s.appInputValues = mergedInputValues(
        AutomationAppRegistry::defaultInputValues(s.appID, QStringView(s.appActionID)), step.appInputValues);
    s.appConnectionStatusKey = makeAppConnectionStatusKey(s.appID, s.appActionID, s.appConnectionID);
    if (kind == AutomationActionKind::app) {
        s.appConnectionIsConnected = m_store.automationAppConnectionStatus().value(
            AutomationAppConnectionKey { s.appID, s.appActionID, s.appConnectionID }, false);
    }
    s.hasChosenKind = step.isSelected || configured;
}

// --- the host's test inputs ---

void ActionFormModel::setTesting(bool testing)
{
    if (testing == m_isTesting)
        return;
    m_isTesting = testing;
    if (testing)
        m_state.isTestResponseExpanded = true;
    stateDidChange();
}

void ActionFormModel::setTestReport(const std::optional<AutomationActionTestReport>& report)
{
    const std::optional<QUuid> before = m_testReport ? std::optional<QUuid>(m_testReport->id) : std::nullopt;
    const std::optional<QUuid> after = report ? std::optional<QUuid>(report->id) : std::nullopt;
    m_testReport = report;
    if (before != after)
        m_state.isTestResponseExpanded = report.has_value();
    stateDidChange();
}

void ActionFormModel::setTestsDraftConfiguration(bool value)
{
    if (value == m_testsDraftConfiguration)
        return;
    m_testsDraftConfiguration = value;
    stateDidChange();
}

// --- the draft ---

void ActionFormModel::appear()
{
    if (!m_seenDraft)
        m_seenDraft = draftAction();
    publishDraftIfChosen();
    m_loadedTaskID = appConnectionTaskID();
    loadAppConnectionStatus();
}

AutomationAction ActionFormModel::draftAction() const
{
    const ActionFormState& s = m_state;
    AutomationAction draft;
    draft.id = m_actionID ? *m_actionID : s.draftActionID;
    draft.kind = s.kind;
    draft.isSelected = true;
    draft.aiModelID = s.kind == AutomationActionKind::useAI ? AutomationAction::resolvedAIModelID(s.aiModelID)
                                                            : rawValue(AutomationAIModel::localGemma);
    switch (s.kind) {
    case AutomationActionKind::updateField:
        draft.targetTableID = s.targetTableID;
        if (needsTargetRecordLink())
            draft.targetRecordLinkFieldID = s.targetRecordLinkFieldID;
        draft.targetFieldID = s.targetFieldID;
        draft.valueTemplate = s.valueTemplate;
        break;
    case AutomationActionKind::createRecord:
        draft.targetTableID = s.targetTableID;
        draft.createRecordMappings = s.createRecordMappings;
        break;
    case AutomationActionKind::app:
        draft.appID = s.appID;
        draft.appActionID = s.appActionID;
        draft.appConnectionID = s.appConnectionID;
        draft.appInputValues = s.appInputValues;
        break;
    case AutomationActionKind::httpRequest:
        draft.valueTemplate = s.valueTemplate;
        draft.httpMethod = s.httpMethod;
        draft.httpHeaders = s.httpHeaders;
        draft.httpQueryParameters = s.httpQueryParameters;
        draft.httpBodyTemplate = s.httpBodyTemplate;
        break;
    case AutomationActionKind::browseWeb:
    case AutomationActionKind::useAI:
    case AutomationActionKind::showNotification:
        draft.valueTemplate = s.valueTemplate;
        break;
    }
    return draft;
}

void ActionFormModel::publishDraftIfChosen()
{
    if (m_state.hasChosenKind && m_host.onDraftChange)
        m_host.onDraftChange(draftAction());
}

void ActionFormModel::update(const std::function<void(ActionFormState&)>& change)
{
    change(m_state);
    stateDidChange();
}

void ActionFormModel::stateDidChange()
{
    // Before the form appeared there is nothing to compare with: the first draft is no change.
    if (m_seenDraft) {
        AutomationAction draft = draftAction();
        if (draft != *m_seenDraft) {
            m_seenDraft = draft;
            if (m_state.hasChosenKind && m_host.onDraftChange)
                m_host.onDraftChange(draft);
        }
    }
    if (m_loadedTaskID) {
        const QString taskID = appConnectionTaskID();
        if (taskID != *m_loadedTaskID) {
            m_loadedTaskID = taskID;
            loadAppConnectionStatus();
        }
    }
    emit stateChanged();
}

// --- derived values ---

AutomationTemplateTokenSources ActionFormModel::templateTokenSources() const
{
    return { m_store.automationTemplateFieldOptions(m_automation.trigger.tableID),
        m_store.webhookTriggerOutputOptions(m_automation), earlierStepOutputOptions() };
}

QList<AutomationActionOutputOption> ActionFormModel::earlierStepOutputOptions() const
{
    return StoreAutomations::configuredActions(
        m_automation, m_actionID ? m_actionID : std::optional<QUuid>(m_state.draftActionID));
}

bool ActionFormModel::isUnavailableForWebhookTrigger() const
{
    return m_automation.trigger.kind == AutomationTriggerKind::webhookReceived
        && !isAllowedWithWebhookTrigger(m_state.kind);
}

QString ActionFormModel::currentAppConnectionStatusKey() const
{
    return makeAppConnectionStatusKey(m_state.appID, m_state.appActionID, m_state.appConnectionID);
}

QString ActionFormModel::appConnectionTaskID() const
{
    return rawValue(m_state.kind) + u'|' + currentAppConnectionStatusKey();
}

bool ActionFormModel::isAppConnectionReady() const
{
    if (m_state.kind != AutomationActionKind::app)
        return true;
    return m_state.appConnectionStatusKey == currentAppConnectionStatusKey() && m_state.appConnectionIsConnected;
}

bool ActionFormModel::showsAppConnectionSetup() const
{
    return m_state.kind == AutomationActionKind::app && (!isAppConnectionReady() || m_state.isEditingAppConnection);
}

bool ActionFormModel::showsTestFooter() const { return !showsAppConnectionSetup(); }

bool ActionFormModel::needsTargetRecordLink() const
{
    const std::optional<QUuid>& triggerTable = m_automation.trigger.tableID;
    return m_state.targetFieldID && m_state.kind == AutomationActionKind::updateField && triggerTable
        && m_state.targetTableID && *m_state.targetTableID != *triggerTable;
}

void ActionFormModel::stopEditingAppConnection()
{
    update([](ActionFormState& s) {
        s.quorvaneConnectionMessage.reset();
        s.postHogConnectionMessage.reset();
        s.redditConnectionMessage.reset();
        s.isEditingAppConnection = false;
    });
}

void ActionFormModel::refreshAppConnectionStatus()
{
    m_state.appConnectionStatusKey = currentAppConnectionStatusKey();
    const AutomationAction draft = draftAction();
    const QString appID = AutomationAppRegistry::resolvedAppID(draft.appID);
    const AutomationAppConnectionKey key { appID, AutomationAppRegistry::resolvedActionID(appID, draft.appActionID),
        AutomationAppRegistry::resolvedConnectionID(appID, draft.appConnectionID) };
    m_state.appConnectionIsConnected = m_store.automationAppConnectionStatus().value(key, false);
}

void ActionFormModel::loadAppConnectionStatus()
{
    if (m_state.kind != AutomationActionKind::app)
        return;
    const QString key = currentAppConnectionStatusKey();
    // A run that a newer one replaced still finishes; the key comparison keeps its answer out.
    if (m_state.appID == AutomationAppRegistry::redditAppID) {
        m_redditLookupKey = key;
        m_store.refreshRedditConnection().then(
            this, [this, key](const std::optional<cloud::ZavovozCloudRedditStatus>& status) {
                if (m_redditLookupKey == key)
                    m_redditLookupKey.reset();
                m_state.redditUsername = status ? status->redditUsername : std::nullopt;
                m_state.redditNeedsReconnect = status && status->connected && !status->isFullyAuthorized();
                finishConnectionLoad(key, status && status->connected && status->isFullyAuthorized());
            });
        return;
    }
    const QString appID = m_state.appID;
    const QString actionID = m_state.appActionID;
    const QString connectionID = m_state.appConnectionID;
    PoolTask::run(*QThreadPool::globalInstance(), [appID, actionID, connectionID] {
        return hasSavedAppConnection(appID, actionID, connectionID);
    }).then(this, [this, key](bool connected) { finishConnectionLoad(key, connected); });
}

void ActionFormModel::finishConnectionLoad(const QString& key, bool connected)
{
    if (currentAppConnectionStatusKey() == key) {
        m_state.appConnectionStatusKey = key;
        m_state.appConnectionIsConnected = connected;
        if (!connected)
            m_state.isEditingAppConnection = false;
    }
    stateDidChange();
}

// --- choosing a kind ---

QList<AutomationActionKind> ActionFormModel::availableActionKinds() const
{
    QList<AutomationActionKind> kinds = m_automation.trigger.kind == AutomationTriggerKind::webhookReceived
        ? webhookCompatibleAutomationActionKinds()
        : availableAutomationActionKinds();
    if (!kinds.contains(m_state.kind))
        kinds.prepend(m_state.kind);
    return kinds;
}

ActionKindChoice ActionFormModel::kindChoice(AutomationActionKind kind)
{
    return { kind, title(kind), subtitle(kind), systemImage(kind) };
}

void ActionFormModel::chooseKind(AutomationActionKind kind)
{
    m_state.hasChosenKind = true;
    // One published draft for the choice: the change handler sees it as already handed over.
    const std::optional<AutomationAction> seen = m_seenDraft;
    m_seenDraft.reset();
    applyKind(kind);
    m_seenDraft = seen ? std::optional<AutomationAction>(draftAction()) : std::nullopt;
    if (m_host.onDraftChange)
        m_host.onDraftChange(draftAction());
}

void ActionFormModel::applyKind(AutomationActionKind kind)
{
    ActionFormState& s = m_state;
    const bool wasNotification = s.kind == AutomationActionKind::showNotification;
    s.kind = kind;
    if (!m_actionID && (TextServices::isBlank(s.valueTemplate) || isEarlierStepResponseToken()))
        s.valueTemplate = defaultValueTemplate(kind);
    if (!writesTable(kind)) {
        s.targetTableID.reset();
        s.targetRecordLinkFieldID.reset();
        s.targetFieldID.reset();
    }
    if (kind == AutomationActionKind::app) {
        if (s.appID.isEmpty())
            s.appID = AutomationAppRegistry::quorvaneAppID;
        if (s.appActionID.isEmpty())
            s.appActionID = AutomationAppRegistry::defaultActionID(s.appID);
        if (s.appConnectionID.isEmpty())
            s.appConnectionID = AutomationAppRegistry::defaultConnectionID(s.appID);
        s.appInputValues = mergedInputValues(
            AutomationAppRegistry::defaultInputValues(s.appID, QStringView(s.appActionID)), s.appInputValues);
        refreshAppConnectionStatus();
        s.quorvaneConnectionMessage.reset();
        s.postHogConnectionMessage.reset();
        s.redditConnectionMessage.reset();
    }
    if (kind == AutomationActionKind::createRecord && s.createRecordMappings.isEmpty())
        s.createRecordMappings = { blankMapping() };
    if (kind == AutomationActionKind::showNotification && !wasNotification)
        m_store.prepareAutomationNotifications();
    stateDidChange();
}

bool ActionFormModel::isEarlierStepResponseToken() const
{
    const QString trimmed = TextServices::trimmed(m_state.valueTemplate);
    if (trimmed.isEmpty())
        return false;
    const QList<AutomationActionOutputOption> options = earlierStepOutputOptions();
    return std::any_of(options.begin(), options.end(), [&](const AutomationActionOutputOption& option) {
        return trimmed == AutomationTemplateRenderer::stepOutputToken(option.actionID);
    });
}

// --- kind defaults and target table ---

QString ActionFormModel::defaultValueTemplate(AutomationActionKind kind) const
{
    if (m_actionID)
        return {};
    if (kind != AutomationActionKind::updateField && kind != AutomationActionKind::useAI)
        return {};
    const QList<AutomationActionOutputOption> options = earlierStepOutputOptions();
    if (options.isEmpty())
        return {};
    return AutomationTemplateRenderer::stepOutputToken(options.last().actionID);
}

void ActionFormModel::selectTargetTable(const std::optional<QUuid>& tableID)
{
    const QList<LinkedRecordFieldOption> editable = m_store.automationEditableFieldOptions(tableID);
    const QList<LinkedRecordFieldOption> links
        = m_store.automationTargetRecordLinkFieldOptions(m_automation.trigger.tableID, tableID);
    const auto offers = [](const QList<LinkedRecordFieldOption>& options, const std::optional<QUuid>& id) {
        return id && std::any_of(options.begin(), options.end(), [&](const LinkedRecordFieldOption& option) {
            return option.id == *id;
        });
    };
    update([&](ActionFormState& s) {
        s.targetTableID = tableID;
        if (!offers(editable, s.targetFieldID))
            s.targetFieldID.reset();
        if (!offers(links, s.targetRecordLinkFieldID))
            s.targetRecordLinkFieldID.reset();
        for (AutomationCreateRecordFieldMapping& mapping : s.createRecordMappings) {
            if (!offers(editable, mapping.targetFieldID))
                mapping.targetFieldID.reset();
        }
    });
}

// --- small rules ---

QString ActionFormModel::actionOutputToken(const AutomationAction& step, AutomationActionKind kind,
    const std::optional<QUuid>& actionID, const QList<AutomationActionOutputOption>& earlierOutputs)
{
    if (actionID || !TextServices::isBlank(step.valueTemplate))
        return step.valueTemplate;
    if (kind != AutomationActionKind::updateField && kind != AutomationActionKind::useAI)
        return step.valueTemplate;
    if (earlierOutputs.isEmpty())
        return {};
    return AutomationTemplateRenderer::stepOutputToken(earlierOutputs.last().actionID);
}

QString ActionFormModel::makeAppConnectionStatusKey(
    QStringView appID, QStringView appActionID, QStringView appConnectionID)
{
    return AutomationAppRegistry::resolvedAppID(appID) + u'|' + TextServices::trimmed(appActionID) + u'|'
        + TextServices::trimmed(appConnectionID);
}

bool ActionFormModel::hasSavedAppConnection(const QString& appID, const QString& actionID, const QString& connectionID)
{
    const QString app = AutomationAppRegistry::resolvedAppID(appID);
    const QString connection = AutomationAppRegistry::resolvedConnectionID(app, connectionID);
    if (app == AutomationAppRegistry::postHogAppID) {
        if (actionID == AutomationAppRegistry::postHogFetchActionID)
            return AutomationAppConnector::hasPostHogQueryCredentials(connection);
        return AutomationAppConnector::postHogProjectToken(connection);
    }
    if (app == AutomationAppRegistry::quorvaneAppID)
        return AutomationAppConnector::hasQuorvaneAPIKey(connection);
    if (app == AutomationAppRegistry::redditAppID)
        return AutomationAppConnector::isRedditConnected();
    return false;
}

void ActionFormModel::redditSetupCameOnScreen()
{
    // The form's own look-up, as it appears or under way, shows what the service says.
    const QString key = currentAppConnectionStatusKey();
    if (!m_loadedTaskID || m_redditLookupKey == key)
        return;
    m_store.refreshRedditConnection().then(
        this, [this, key](const std::optional<cloud::ZavovozCloudRedditStatus>& status) {
            // No answer changes nothing; an answer for a selection left since is dropped.
            if (!status || currentAppConnectionStatusKey() != key)
                return;
            const bool needsReconnect = status->connected && !status->isFullyAuthorized();
            update([&](ActionFormState& s) {
                s.redditUsername = status->redditUsername;
                s.redditNeedsReconnect = needsReconnect;
                s.appConnectionIsConnected = status->connected && status->isFullyAuthorized();
                s.isEditingAppConnection = s.isEditingAppConnection || needsReconnect;
            });
        });
}

void ActionFormModel::applyRedditConnectionStatus(
    bool isConnected, const std::optional<QString>& username, const std::optional<QStringList>& scopes)
{
    cloud::ZavovozCloudRedditStatus status;
    status.scopes = scopes;
    const bool hasAllScopes = scopes && status.isFullyAuthorized();
    update([&](ActionFormState& s) {
        s.quorvaneConnectionMessage.reset();
        s.postHogConnectionMessage.reset();
        s.redditConnectionMessage.reset();
        s.redditUsername = username;
        s.redditNeedsReconnect = isConnected && !hasAllScopes;
        s.appConnectionStatusKey = currentAppConnectionStatusKey();
        s.appConnectionIsConnected = isConnected && hasAllScopes;
        s.isEditingAppConnection = s.redditNeedsReconnect;
    });
}

QMap<QString, QString> ActionFormModel::mergedInputValues(
    const QMap<QString, QString>& defaults, const QMap<QString, QString>& kept)
{
    QMap<QString, QString> merged = defaults;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

} // namespace zavovoz
