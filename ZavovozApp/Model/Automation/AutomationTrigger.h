#pragma once
// What starts an automation: the event kind, the table it watches, the button field that
// presses it, the fields whose change counts, and record conditions (all must hold).
// A value; any thread.

#include "Model/Automation/AutomationConditionRule.h"
#include "Model/Automation/AutomationTriggerKind.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

// Every trigger holds the single case; it carries no information and is not stored.
enum class AutomationTriggerSource { createdByAutomation };

struct AutomationTrigger {
    AutomationTriggerKind kind = AutomationTriggerKind::buttonClick;
    std::optional<QUuid> tableID;
    std::optional<QUuid> fieldID; // the button field of a buttonClick trigger
    // recordUpdated: only changes of these fields count; absent means any field. Kept cleaned
    // (no repeats, never empty).
    std::optional<QList<QUuid>> watchedFieldIDs;
    QList<AutomationConditionRule> conditions;
    bool isSelected = false; // false for the placeholder of a new automation

    // The constructor's rules: `fieldID` wins over the legacy button field, the watched fields
    // are cleaned, and an absent `isSelected` is computed by isConfigured.
    static AutomationTrigger make(AutomationTriggerKind kind, std::optional<QUuid> tableID,
        std::optional<QUuid> fieldID, std::optional<QUuid> legacyButtonFieldID,
        std::optional<QList<QUuid>> watchedFieldIDs, QList<AutomationConditionRule> conditions,
        std::optional<bool> isSelected = std::nullopt);

    static AutomationTriggerSource source() { return AutomationTriggerSource::createdByAutomation; }
    static QString sourceRawValue() { return QStringLiteral("createdByAutomation"); }
    static QString sourceDisplayText() { return QStringLiteral("record is created by automation"); }

    // Webhooks always; otherwise a table is needed, and then created and updated are
    // configured, conditions and schedules need a condition, buttons a field.
    static bool isConfigured(AutomationTriggerKind kind, const std::optional<QUuid>& tableID,
        const std::optional<QUuid>& fieldID, const QList<AutomationConditionRule>& conditions);
    // First occurrences in order; absent or empty gives absent.
    static std::optional<QList<QUuid>> normalizedWatchedFieldIDs(const std::optional<QList<QUuid>>& ids);

    // The button field goes under both "fieldID" and the older "buttonFieldID".
    QJsonObject toJson() const;
    // Every key may be missing or null (kind buttonClick, no conditions, ...); a present value
    // of the wrong type or an unknown kind or source text fails.
    static AutomationTrigger fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationTrigger&, const AutomationTrigger&) = default;
};

} // namespace zavovoz
