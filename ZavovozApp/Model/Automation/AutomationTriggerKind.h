#pragma once
// The event kinds that start an automation, with the texts and symbols of the trigger pickers.
// Stored by raw text (the case name). Pure, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class AutomationTriggerKind {
    recordMatchesConditions,
    formSubmitted,
    recordCreated,
    recordUpdated,
    fieldChanged,
    recordEntersView,
    scheduledTime,
    webhookReceived,
    emailReceived,
    buttonClick,
};

QString rawValue(AutomationTriggerKind kind);
// Exact, case-sensitive; none for any other text.
std::optional<AutomationTriggerKind> automationTriggerKindFromRawValue(QStringView raw);
// The long label of pickers and lists, e.g. "When record created".
QString title(AutomationTriggerKind kind);
// The compact label, e.g. "Record created".
QString shortTitle(AutomationTriggerKind kind);
QString systemImage(AutomationTriggerKind kind);
// The kinds the system runs and offers; the others are still read and written.
bool isAvailable(AutomationTriggerKind kind);
// Every case, in declaration order.
const QList<AutomationTriggerKind>& allAutomationTriggerKinds();
// What a trigger picker offers: button, created, updated, matches conditions, scheduled.
const QList<AutomationTriggerKind>& availableAutomationTriggerKinds();

} // namespace zavovoz
