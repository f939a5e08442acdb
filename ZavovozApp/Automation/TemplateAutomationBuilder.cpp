#include "Automation/TemplateAutomationBuilder.h"

#include "Support/UuidText.h"

#include <QDateTime>

namespace zavovoz {

namespace {

// Selected, on the local model, a plain GET and no app settings; targets only where given.
AutomationAction makeStep(AutomationActionKind kind, const QString& valueTemplate)
{
    AutomationAction step;
    step.id = QUuid::createUuid();
    step.kind = kind;
    step.isSelected = true;
    step.aiModelID = rawValue(AutomationAIModel::localGemma);
    step.httpMethod = AutomationHTTPMethod::get;
    step.valueTemplate = valueTemplate;
    return step;
}

AutomationAction updateStep(const QUuid& tableID, const QUuid& targetFieldID, const QString& valueTemplate)
{
    AutomationAction step = makeStep(AutomationActionKind::updateField, valueTemplate);
    step.targetTableID = tableID;
    step.targetFieldID = targetFieldID;
    return step;
}

AutomationTrigger makeTrigger(AutomationTriggerKind kind, const QUuid& tableID, const std::optional<QUuid>& fieldID,
    const QList<AutomationConditionRule>& conditions)
{
    AutomationTrigger trigger;
    trigger.kind = kind;
    trigger.tableID = tableID;
    trigger.fieldID = fieldID;
    trigger.watchedFieldIDs = std::nullopt;
    trigger.conditions = conditions;
    trigger.isSelected = true;
    return trigger;
}

Automation makeAutomation(const QString& name, const AutomationTrigger& trigger, const QList<AutomationAction>& steps,
    qint64 order, bool isEnabled)
{
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = name;
    automation.isEnabled = isEnabled;
    automation.trigger = trigger;
    automation.actions = steps;
    automation.action = steps.first();
    automation.schedule = std::nullopt;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    automation.createdAt = now;
    automation.updatedAt = now;
    automation.order = order;
    return automation;
}

} // namespace

Automation TemplateAutomationBuilder::buttonCreateRecord(const QString& name, const QUuid& tableID,
    const QUuid& buttonFieldID, const QUuid& targetTableID, const QList<AutomationCreateRecordFieldMapping>& mappings,
    qint64 order, bool isEnabled)
{
    AutomationAction step = makeStep(AutomationActionKind::createRecord, QString());
    step.targetTableID = targetTableID;
    step.createRecordMappings = mappings;
    return makeAutomation(
        name, makeTrigger(AutomationTriggerKind::buttonClick, tableID, buttonFieldID, {}), { step }, order, isEnabled);
}

Automation TemplateAutomationBuilder::buttonAIUpdateField(const QString& name, const QUuid& tableID,
    const QUuid& buttonFieldID, const QUuid& targetFieldID, const QString& prompt, qint64 order, bool isEnabled)
{
    const AutomationAction ask = makeStep(AutomationActionKind::useAI, prompt);
    // The update writes the answer of the step just made: its output token, without a path.
    const QString answer = QStringLiteral("{{action:") + UuidText::format(ask.id) + QStringLiteral(":response}}");
    return makeAutomation(name, makeTrigger(AutomationTriggerKind::buttonClick, tableID, buttonFieldID, {}),
        { ask, updateStep(tableID, targetFieldID, answer) }, order, isEnabled);
}

Automation TemplateAutomationBuilder::conditionNotification(const QString& name, const QUuid& tableID,
    const QList<AutomationConditionRule>& conditions, const QString& message, qint64 order, bool isEnabled)
{
    return makeAutomation(name,
        makeTrigger(AutomationTriggerKind::recordMatchesConditions, tableID, std::nullopt, conditions),
        { makeStep(AutomationActionKind::showNotification, message) }, order, isEnabled);
}

Automation TemplateAutomationBuilder::buttonUpdateField(const QString& name, const QUuid& tableID,
    const QUuid& buttonFieldID, const QUuid& targetFieldID, const QString& valueTemplate, qint64 order, bool isEnabled)
{
    return makeAutomation(name, makeTrigger(AutomationTriggerKind::buttonClick, tableID, buttonFieldID, {}),
        { updateStep(tableID, targetFieldID, valueTemplate) }, order, isEnabled);
}

Automation TemplateAutomationBuilder::conditionUpdateField(const QString& name, const QUuid& tableID,
    const QList<AutomationConditionRule>& conditions, const QUuid& targetFieldID, const QString& valueTemplate,
    qint64 order, bool isEnabled)
{
    return makeAutomation(name,
        makeTrigger(AutomationTriggerKind::recordMatchesConditions, tableID, std::nullopt, conditions),
        { updateStep(tableID, targetFieldID, valueTemplate) }, order, isEnabled);
}

} // namespace zavovoz
