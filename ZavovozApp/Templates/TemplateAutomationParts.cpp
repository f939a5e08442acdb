/*
 * Turns the short descriptions used by templates into full model objects, giving views' rules,
 * steps, mappings, conditions and automations new ids on the way. Steps and a trigger are made
 * first, makeTemplateAutomation joins them, and assembleTemplateModel puts the finished
 * automations into a workbook with the sheets. The token functions supply the placeholders that
 * tie step texts to fields and to earlier answers.
 */
#include "Templates/TemplateAutomationParts.h"

#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz {

QString templateFieldToken(const QUuid& fieldID)
{
    return QStringLiteral("{{field:") + UuidText::format(fieldID) + QStringLiteral("}}");
}

// Needs the id of a step that already exists, so the asking step is built before the one that uses
// its answer.
QString templateOutputToken(const QUuid& stepID)
{
    return QStringLiteral("{{action:") + UuidText::format(stepID) + QStringLiteral(":response}}");
}

// Settings special to calendar or kanban views are left to the caller, who fills them in on the
// returned view.
SheetView makeTemplateView(const QString& name, SheetViewType type, TemplateViewDefault isDefault,
    const QList<TemplateFilter>& filters, const QList<TemplateSort>& sorts)
{
    SheetView view = SheetView::makeDefault();
    view.name = name;
    view.type = type;
    view.isDefault = isDefault == TemplateViewDefault::yes;
    // Filters and sorts carry column numbers, unlike trigger conditions, which carry field ids.
    for (const TemplateFilter& filter : filters)
        view.filters.append(ViewFilterRule(UuidText::createOrdered(), filter.column, filter.operation, filter.value));
    for (const TemplateSort& sort : sorts)
        view.sorts.append(ViewSortRule { UuidText::createOrdered(), sort.column, sort.direction });
    return view;
}

AutomationAction makeTemplateStep(AutomationActionKind kind, const std::optional<QUuid>& targetTableID,
    const std::optional<QUuid>& targetFieldID, const QString& valueTemplate, const QList<TemplateMapping>& mappings)
{
    AutomationAction step;
    step.id = UuidText::createOrdered();
    step.kind = kind;
    step.targetTableID = targetTableID;
    step.targetFieldID = targetFieldID;
    step.valueTemplate = valueTemplate;
    // Model and HTTP method are set for all kinds of step, including a notification that uses
    // neither.
    step.aiModelID = rawValue(AutomationAIModel::localGemma);
    step.isSelected = true;
    step.httpMethod = AutomationHTTPMethod::get;
    for (const TemplateMapping& mapping : mappings)
        step.createRecordMappings.append({ UuidText::createOrdered(), mapping.targetFieldID, mapping.valueTemplate });
    return step;
}

AutomationTrigger makeTemplateTrigger(AutomationTriggerKind kind, const QUuid& tableID,
    const std::optional<QUuid>& fieldID, const QList<TemplateCondition>& conditions)
{
    AutomationTrigger trigger;
    trigger.kind = kind;
    trigger.tableID = tableID;
    trigger.fieldID = fieldID;
    for (const TemplateCondition& condition : conditions)
        trigger.conditions.append(
            { UuidText::createOrdered(), condition.fieldID, condition.operation, condition.value });
    trigger.isSelected = true;
    return trigger;
}

Automation makeTemplateAutomation(const QString& name, TemplateAutomationState state, const AutomationTrigger& trigger,
    const QList<AutomationAction>& steps, qint64 order)
{
    Automation automation;
    automation.id = UuidText::createOrdered();
    automation.name = name;
    automation.isEnabled = state == TemplateAutomationState::enabled;
    automation.trigger = trigger;
    // The first step is stored twice, here and at the head of actions, with the same id. An empty
    // list gets a made action, since first() requires an element.
    automation.action = steps.isEmpty() ? AutomationAction::make() : steps.first();
    automation.actions = steps;
    automation.createdAt = TimeStamps::now();
    // Copied rather than read from the clock again, so both stamps are equal in a new automation.
    automation.updatedAt = automation.createdAt;
    automation.order = order;
    return automation;
}

TemplateModel assembleTemplateModel(const QString& projectName, const QList<SpreadsheetSheet>& sheets,
    qint64 activeSheetIndex, const QList<Automation>& automations, const QList<TemplateLink>& links)
{
    // The workbook receives normalized copies; links travel beside it in the model, not inside it.
    QList<Automation> normalized;
    normalized.reserve(automations.size());
    for (const Automation& automation : automations)
        normalized.append(automation.normalized());
    return { Workbook(1, projectName, sheets, activeSheetIndex, normalized, {}), links };
}

} // namespace zavovoz
