#pragma once
// The event that started one automation run, as far as the run history records it: what
// happened, to which table, record and field, with the values and the schedule or job
// concerned. A value record; copy freely, any thread.

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class AutomationRunEventKind {
    buttonClick,
    createdByAutomation,
    recordCreated,
    recordUpdated,
    fieldChanged,
    manualRun,
    scheduledTime,
    webhookReceived,
};

struct AutomationRunTrigger {
    AutomationRunEventKind eventKind = AutomationRunEventKind::buttonClick;
    QUuid tableID;
    std::optional<QUuid> buttonFieldID;
    std::optional<QUuid> fieldID; // the button field when not given
    QUuid recordID;
    qint64 depth = 0;
    std::optional<QUuid> sourceAutomationID;
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
    std::optional<QUuid> scheduleID;
    std::optional<QUuid> jobID;
    std::optional<QDateTime> scheduledFor;

    // The field concerned: fieldID, else the button field.
    std::optional<QUuid> effectiveFieldID() const { return fieldID ? fieldID : buttonFieldID; }

    // The raw text of an event kind, equal to its case name.
    static QString rawText(AutomationRunEventKind kind)
    {
        switch (kind) {
        case AutomationRunEventKind::buttonClick:
            return QStringLiteral("buttonClick");
        case AutomationRunEventKind::createdByAutomation:
            return QStringLiteral("createdByAutomation");
        case AutomationRunEventKind::recordCreated:
            return QStringLiteral("recordCreated");
        case AutomationRunEventKind::recordUpdated:
            return QStringLiteral("recordUpdated");
        case AutomationRunEventKind::fieldChanged:
            return QStringLiteral("fieldChanged");
        case AutomationRunEventKind::manualRun:
            return QStringLiteral("manualRun");
        case AutomationRunEventKind::scheduledTime:
            return QStringLiteral("scheduledTime");
        case AutomationRunEventKind::webhookReceived:
            return QStringLiteral("webhookReceived");
        }
        return QStringLiteral("buttonClick");
    }

    friend bool operator==(const AutomationRunTrigger&, const AutomationRunTrigger&) = default;
};

} // namespace zavovoz
