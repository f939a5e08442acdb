#include "AutomationsWorkspace/AutomationOverviewRules.h"

#include "Automation/AutomationAppRegistry.h"
#include "AutomationEditor/AutomationWatchedFields.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"

#include <algorithm>

namespace zavovoz {

namespace {

bool hasCloudProject(SpreadsheetStore& store) { return store.cloudSession().activeZavovozCloudProject().has_value(); }

std::optional<LinkedRecordTableOption> tableOption(SpreadsheetStore& store, const std::optional<QUuid>& tableID)
{
    if (!tableID)
        return std::nullopt;
    for (const LinkedRecordTableOption& option : store.automationOptions().automationTableOptions()) {
        if (option.id == *tableID)
            return option;
    }
    return std::nullopt;
}

std::optional<LinkedRecordFieldOption> fieldOption(
    const QList<LinkedRecordFieldOption>& options, const std::optional<QUuid>& fieldID)
{
    if (!fieldID)
        return std::nullopt;
    for (const LinkedRecordFieldOption& option : options) {
        if (option.id == *fieldID)
            return option;
    }
    return std::nullopt;
}

bool conditionsNameKnownFields(const AutomationTrigger& trigger, const QList<LinkedRecordFieldOption>& fields)
{
    return !trigger.conditions.isEmpty()
        && std::all_of(
            trigger.conditions.begin(), trigger.conditions.end(), [&](const AutomationConditionRule& condition) {
                return fieldOption(fields, condition.fieldID).has_value();
            });
}

// "N condition" or "N conditions".
QString counted(qsizetype count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

AutomationOverviewStepRows AutomationOverviewRules::stepRows(SpreadsheetStore& store, const Automation& automation)
{
    if (!automation.resolvedActions().isEmpty())
        return AutomationOverviewStepRows::cards;
    return isTriggerConfigured(store, automation) ? AutomationOverviewStepRows::selectAction
                                                  : AutomationOverviewStepRows::none;
}

bool AutomationOverviewRules::isTriggerConfigured(SpreadsheetStore& store, const Automation& automation)
{
    const AutomationTrigger& trigger = automation.trigger;
    if (!trigger.isSelected || !isAvailable(trigger.kind))
        return false;
    if (trigger.kind == AutomationTriggerKind::webhookReceived)
        return hasCloudProject(store);
    if (!tableOption(store, trigger.tableID))
        return false;
    StoreAutomationOptions& options = store.automationOptions();
    switch (trigger.kind) {
    case AutomationTriggerKind::recordMatchesConditions:
        return conditionsNameKnownFields(trigger, options.automationTriggerFieldOptions(trigger.tableID));
    case AutomationTriggerKind::recordCreated:
        return true;
    case AutomationTriggerKind::recordUpdated: {
        if (!trigger.watchedFieldIDs)
            return true;
        const QList<LinkedRecordFieldOption> fields = options.automationTriggerFieldOptions(trigger.tableID);
        return !trigger.watchedFieldIDs->isEmpty()
            && std::all_of(trigger.watchedFieldIDs->begin(), trigger.watchedFieldIDs->end(),
                [&](const QUuid& id) { return fieldOption(fields, id).has_value(); });
    }
    case AutomationTriggerKind::scheduledTime:
        return automation.schedule.has_value()
            && conditionsNameKnownFields(trigger, options.automationTriggerFieldOptions(trigger.tableID));
    case AutomationTriggerKind::buttonClick:
        return fieldOption(options.automationButtonFieldOptions(trigger.tableID), trigger.fieldID).has_value();
    default:
        return false;
    }
}

QString AutomationOverviewRules::triggerSymbol(const Automation& automation)
{
    return isAvailable(automation.trigger.kind) ? systemImage(automation.trigger.kind)
                                                : QStringLiteral("exclamationmark.triangle");
}

QString AutomationOverviewRules::triggerTitle(const Automation& automation)
{
    return isAvailable(automation.trigger.kind) ? title(automation.trigger.kind)
                                                : QStringLiteral("Unsupported trigger");
}

QString AutomationOverviewRules::triggerSummary(SpreadsheetStore& store, const Automation& automation)
{
    const AutomationTrigger& trigger = automation.trigger;
    if (!trigger.isSelected)
        return QStringLiteral("Choose when this automation starts.");
    if (!isAvailable(trigger.kind))
        return QStringLiteral("Choose a supported table trigger to use this automation.");
    if (trigger.kind == AutomationTriggerKind::webhookReceived) {
        if (!hasCloudProject(store))
            return QStringLiteral("Move this project to Cloud to receive webhooks.");
        const auto& webhooks = store.cloudSession().automationWebhooks();
        const auto webhook = webhooks.constFind(automation.id);
        if (webhook == webhooks.constEnd())
            return QStringLiteral("Create a webhook URL.");
        if (!webhook->isActive())
            return QStringLiteral("Cloud webhook URL is disabled.");
        return webhook->sampleReceivedAt ? QStringLiteral("Cloud webhook URL received JSON.")
                                         : QStringLiteral("Cloud webhook URL is active.");
    }
    const std::optional<LinkedRecordTableOption> table = tableOption(store, trigger.tableID);
    if (!table)
        return QStringLiteral("Choose a table.");
    const QString& name = table->name;
    switch (trigger.kind) {
    case AutomationTriggerKind::recordMatchesConditions:
        return name + QStringLiteral(" - ") + counted(trigger.conditions.size(), QStringLiteral("condition"));
    case AutomationTriggerKind::recordCreated:
        return name + QStringLiteral(" - any new record");
    case AutomationTriggerKind::recordUpdated:
        return AutomationWatchedFields::tableSummary(
            name, trigger.watchedFieldIDs, store.automationOptions().automationTriggerFieldOptions(trigger.tableID));
    case AutomationTriggerKind::scheduledTime:
        if (!automation.schedule)
            return name + QStringLiteral(" - choose a schedule.");
        return name + QStringLiteral(" - ") + title(automation.schedule->frequency()).toLower() + QStringLiteral(", ")
            + counted(trigger.conditions.size(), QStringLiteral("condition"));
    case AutomationTriggerKind::buttonClick:
        if (const std::optional<LinkedRecordFieldOption> button
            = fieldOption(store.automationOptions().automationButtonFieldOptions(trigger.tableID), trigger.fieldID))
            return name + QStringLiteral(" - ") + button->name;
        return name + QStringLiteral(" - choose a button field.");
    default:
        return name;
    }
}

QString AutomationOverviewRules::actionSummary(
    SpreadsheetStore& store, const Automation& automation, const AutomationAction& action)
{
    if (!action.isSelected && !action.hasConfiguration())
        return QStringLiteral("Choose what happens after the trigger runs.");
    switch (action.kind) {
    case AutomationActionKind::updateField: {
        const std::optional<QUuid> tableID = action.targetTableID ? action.targetTableID : automation.trigger.tableID;
        const std::optional<LinkedRecordTableOption> table = tableOption(store, tableID);
        if (!table)
            return QStringLiteral("Choose a target table and field.");
        const std::optional<LinkedRecordFieldOption> field
            = fieldOption(store.automationOptions().automationEditableFieldOptions(tableID), action.targetFieldID);
        if (!field)
            return table->name + QStringLiteral(" - choose a field.");
        return table->name + QStringLiteral(" - ") + field->name;
    }
    case AutomationActionKind::createRecord: {
        const std::optional<LinkedRecordTableOption> table = tableOption(store, action.targetTableID);
        if (!table)
            return QStringLiteral("Choose a target table.");
        return table->name + QStringLiteral(" - ")
            + counted(action.createRecordMappings.size(), QStringLiteral("field value"));
    }
    case AutomationActionKind::app: {
        const QString appID = AutomationAppRegistry::resolvedAppID(action.appID);
        const QString actionID = AutomationAppRegistry::resolvedActionID(appID, action.appActionID);
        const std::optional<AutomationAppDefinition> app = AutomationAppRegistry::app(appID);
        const std::optional<AutomationAppActionDefinition> request = AutomationAppRegistry::action(appID, actionID);
        if (!app || !request)
            return QStringLiteral("Choose an app request.");
        return app->displayName + QStringLiteral(" - ") + request->displayName
            + QStringLiteral(". Add Update field to save it.");
    }
    case AutomationActionKind::httpRequest:
        if (action.valueTemplate.trimmed().isEmpty())
            return QStringLiteral("Enter URL.");
        return (action.httpMethod == AutomationHTTPMethod::post ? QStringLiteral("POST") : QStringLiteral("GET"))
            + QStringLiteral(" request. Add Update field to save it.");
    case AutomationActionKind::browseWeb:
        return QStringLiteral("No longer available.");
    case AutomationActionKind::useAI:
        if (action.valueTemplate.trimmed().isEmpty())
            return QStringLiteral("Enter input.");
        return QStringLiteral("Creates a result. Add Update field to save it.");
    case AutomationActionKind::showNotification:
        if (action.valueTemplate.trimmed().isEmpty())
            return QStringLiteral("Enter input.");
        return QStringLiteral("Show notification");
    }
    return {};
}

AutomationOverviewTestState AutomationOverviewRules::actionTestState(SpreadsheetStore& store,
    const Automation& automation, const AutomationAction& action, bool canTest,
    const std::optional<QUuid>& runningActionTestID)
{
    std::optional<AutomationValidation> validation;
    if (canTest)
        validation = store.automationOptions().automationValidation(automation, action);
    AutomationOverviewTestState state;
    state.isTesting = runningActionTestID == action.id;
    state.isTestDisabled = runningActionTestID.has_value() || !validation || !validation->isRunnable;
    state.help = actionTestHelp(automation.trigger.kind, canTest, validation, runningActionTestID);
    return state;
}

QString AutomationOverviewRules::actionTestHelp(AutomationTriggerKind triggerKind, bool canTest,
    const std::optional<AutomationValidation>& validation, const std::optional<QUuid>& runningActionTestID)
{
    if (triggerKind == AutomationTriggerKind::webhookReceived)
        return QStringLiteral("Send a webhook request to test this action.");
    if (canTest)
        return validation && validation->isRunnable ? QStringLiteral("Test action")
                                                    : validation.value_or(AutomationValidation::ready()).message;
    if (!runningActionTestID)
        return QStringLiteral("Finish configuring this draft action before testing it.");
    return QStringLiteral("Another action test is running.");
}

} // namespace zavovoz
