#pragma once
// The event that starts one automation run: what happened, to which table, record and fields,
// with the values, the schedule or job concerned and the depth of the chain of automations.
// A value; any thread.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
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

// The case name.
QString rawValue(AutomationRunEventKind kind);
std::optional<AutomationRunEventKind> automationRunEventKindFromRawValue(QStringView raw);

struct AutomationRunTrigger {
    AutomationRunEventKind eventKind = AutomationRunEventKind::buttonClick;
    QUuid tableID;
    std::optional<QUuid> buttonFieldID;
    std::optional<QUuid> fieldID; // the button field when not given
    QList<QUuid> changedFieldIDs; // each once, in first-occurrence order
    QUuid recordID;
    // 0 for an event no automation caused; one more for each automation step in the chain.
    qint64 depth = 0;
    std::optional<QUuid> sourceAutomationID;
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
    std::optional<QUuid> scheduleID;
    std::optional<QUuid> jobID;
    std::optional<QDateTime> scheduledFor;
    std::optional<QString> webhookPayloadJSON;

    // The constructor's rules: an absent field is the button field, the changed fields lose
    // their repeats; every other argument is stored unchanged.
    static AutomationRunTrigger make(AutomationRunEventKind eventKind, const QUuid& tableID,
        std::optional<QUuid> buttonFieldID, std::optional<QUuid> fieldID,
        const std::optional<QList<QUuid>>& changedFieldIDs, const QUuid& recordID, qint64 depth,
        std::optional<QUuid> sourceAutomationID = std::nullopt, std::optional<QString> oldValue = std::nullopt,
        std::optional<QString> newValue = std::nullopt, std::optional<QUuid> scheduleID = std::nullopt,
        std::optional<QUuid> jobID = std::nullopt, std::optional<QDateTime> scheduledFor = std::nullopt,
        std::optional<QString> webhookPayloadJSON = std::nullopt);

    // "eventKind", "tableID", "recordID" and "depth" always, "changedFieldIDs" when not empty,
    // the optional members when present.
    QJsonObject toJson() const;
    // "tableID" and "recordID" are required; the reading applies the constructor's rules.
    static AutomationRunTrigger fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationRunTrigger&, const AutomationRunTrigger&) = default;
};

} // namespace zavovoz
