#pragma once
// What the keys of a project digest stand for: table keys to table identifiers, and the
// composite key (table key "." field key) to the field's identifier and type. With them a
// drafted automation, written in the digest's keys and its own step positions, becomes a
// local automation: keys become identifiers, the assistant's template tokens become local
// ones, unknown kinds fixed defaults. The conversion never fails and never refuses; keys that
// do not resolve leave targets empty, drop a condition, mapping or watched field, or leave a
// token as written. The new automation is always switched off.
// A value; the conversion depends only on its arguments, the clock, fresh identifiers and the
// system's time zone, so any thread may use it.

#include "Cloud/ZavovozCloudZadSessionRecords.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationAction.h"
#include "Model/Automation/AutomationSchedule.h"
#include "Model/Automation/AutomationTrigger.h"
#include "Model/Automation/AutomationTriggerKind.h"
#include "Model/SheetColumnType.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ZadDigestMaps {
    QHash<QString, QUuid> tableIDByKey;
    QHash<QString, QUuid> fieldIDByKey; // composite keys
    QHash<QString, SheetColumnType> fieldTypeByKey; // composite keys

    static QString compositeKey(const QString& tableKey, const QString& fieldKey);

    // Exact look-ups: nothing is trimmed or folded. None for an absent key.
    std::optional<QUuid> tableID(const std::optional<QString>& key) const;
    std::optional<QUuid> fieldID(const std::optional<QString>& tableKey, const std::optional<QString>& fieldKey) const;

    // --- the conversion of a drafted automation ---
    // A new, disabled automation with fresh identifiers everywhere; `order` as given (the
    // store gives the final one when the proposal is added).
    Automation automation(const cloud::ZavovozCloudZadAutomationBlueprint& blueprint, qint64 order) const;
    AutomationTrigger trigger(const cloud::ZavovozCloudZadAutomationTrigger& trigger) const;
    // One step bearing `id`; actionIDs are the identifiers of all steps of the blueprint, in
    // order, which step tokens point to.
    AutomationAction action(const cloud::ZavovozCloudZadAutomationAction& action, const QUuid& id,
        const std::optional<QString>& triggerTableKey, const QList<QUuid>& actionIDs) const;
    // Only for a scheduled trigger with a blueprint schedule.
    static std::optional<AutomationSchedule> schedule(const cloud::ZavovozCloudZadAutomationBlueprint& blueprint,
        const QUuid& automationID, AutomationTriggerKind triggerKind);
    // The identifier when the system knows a zone by it.
    static std::optional<QString> validTimeZoneIdentifier(const QString& identifier);

    // {{field:KEY}} of the trigger's table to {{field:<field id>}}; keys may hold any letter,
    // mark or number, as the digest's keys do. Unresolved tokens stay.
    QString rewritingFieldTokens(const QString& text, const std::optional<QString>& tableKey) const;
    // {{action:N}} and {{action:N:TAIL}} (N from 1) to {{action:<step id>:response}} and
    // {{action:<step id>:TAIL}}. Out-of-range positions stay.
    static QString rewritingActionTokens(const QString& text, const QList<QUuid>& actionIDs);
    // Compiled once per process; null when a pattern does not compile (the rewrite then
    // leaves the text as it is).
    static const QRegularExpression* fieldTokenPattern();
    static const QRegularExpression* actionTokenPattern();
};

} // namespace zavovoz
