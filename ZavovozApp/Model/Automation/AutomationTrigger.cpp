/*
 * Builds triggers, judges whether they are complete, and carries them to and from JSON. Reading
 * ends in make, so loaded and newly made triggers get the same cleaning and the same default for
 * isSelected. The members are public, however, and a direct change to one runs neither rule again.
 */
#include "Model/Automation/AutomationTrigger.h"

#include "Model/Automation/AutomationJson.h"
#include "Support/UuidLists.h"

namespace zavovoz {

AutomationTrigger AutomationTrigger::make(AutomationTriggerKind kind, std::optional<QUuid> tableID,
    std::optional<QUuid> fieldID, std::optional<QUuid> legacyButtonFieldID, std::optional<QList<QUuid>> watchedFieldIDs,
    QList<AutomationConditionRule> conditions, std::optional<bool> isSelected)
{
    AutomationTrigger trigger;
    trigger.kind = kind;
    trigger.tableID = tableID;
    trigger.fieldID = fieldID ? fieldID : legacyButtonFieldID;
    trigger.watchedFieldIDs = normalizedWatchedFieldIDs(watchedFieldIDs);
    trigger.conditions = std::move(conditions);
    // Reads the conditions from the trigger because the parameter has been moved from by now. A
    // given isSelected is kept even when it disagrees with isConfigured.
    trigger.isSelected = isSelected.value_or(isConfigured(kind, trigger.tableID, trigger.fieldID, trigger.conditions));
    return trigger;
}

bool AutomationTrigger::isConfigured(AutomationTriggerKind kind, const std::optional<QUuid>& tableID,
    const std::optional<QUuid>& fieldID, const QList<AutomationConditionRule>& conditions)
{
    // Must come before the table test, since a webhook trigger counts as configured without a
    // table.
    if (kind == AutomationTriggerKind::webhookReceived)
        return true;
    if (!tableID)
        return false;
    switch (kind) {
    case AutomationTriggerKind::recordCreated:
    case AutomationTriggerKind::recordUpdated:
        return true;
    case AutomationTriggerKind::recordMatchesConditions:
    case AutomationTriggerKind::scheduledTime:
        return !conditions.isEmpty();
    case AutomationTriggerKind::buttonClick:
        return fieldID.has_value();
    default:
        return false;
    }
}

std::optional<QList<QUuid>> AutomationTrigger::normalizedWatchedFieldIDs(const std::optional<QList<QUuid>>& ids)
{
    if (!ids)
        return std::nullopt;
    // The list [A, B, A] becomes [A, B]. An empty list becomes absent, so it means any field
    // rather than none.
    QList<QUuid> kept = UuidLists::withoutRepeats(*ids);
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

QJsonObject AutomationTrigger::toJson() const
{
    QJsonObject json { { QStringLiteral("kind"), rawValue(kind) }, { QStringLiteral("source"), sourceRawValue() },
        { QStringLiteral("conditions"), AutomationJson::fromList(conditions) },
        { QStringLiteral("isSelected"), isSelected } };
    AutomationJson::insert(json, "tableID", tableID);
    AutomationJson::insert(json, "fieldID", fieldID);
    // Written from the same member as "fieldID", so the two keys always agree in saved data.
    AutomationJson::insert(json, "buttonFieldID", fieldID);
    if (watchedFieldIDs)
        json.insert(QStringLiteral("watchedFieldIDs"), WorkbookJsonFields::fromUuidList(*watchedFieldIDs));
    return json;
}

AutomationTrigger AutomationTrigger::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("trigger"));
    // Only a missing kind falls back to buttonClick. An empty object thus becomes a button trigger
    // without a table, and make leaves it unselected.
    const AutomationTriggerKind kind = AutomationJson::optionalEnum(object, "kind", automationTriggerKindFromRawValue)
                                           .value_or(AutomationTriggerKind::buttonClick);
    const std::optional<QUuid> tableID = F::optionalUuid(object, "tableID");
    std::optional<QUuid> fieldID = F::optionalUuid(object, "fieldID");
    // The older key is read only when "fieldID" gives nothing. The choice is settled here, which
    // is why make gets no legacy field below.
    if (!fieldID)
        fieldID = F::optionalUuid(object, "buttonFieldID");
    const std::optional<QList<QUuid>> watched = F::optionalUuidList(object, "watchedFieldIDs");
    // The source is checked and then dropped, as there is no member to hold it; a missing one is
    // accepted.
    if (const std::optional<QString> source = F::optionalString(object, "source");
        source && *source != sourceRawValue())
        F::fail(QStringLiteral("source: unknown value \"%1\"").arg(*source));
    QList<AutomationConditionRule> conditions
        = AutomationJson::listOrEmpty<AutomationConditionRule>(object, "conditions");
    // Left absent when the key is, so that make computes it: a recordCreated trigger with a table
    // and no "isSelected" loads as selected.
    const std::optional<bool> isSelected = F::optionalBool(object, "isSelected");
    return make(kind, tableID, fieldID, std::nullopt, watched, std::move(conditions), isSelected);
}

} // namespace zavovoz
