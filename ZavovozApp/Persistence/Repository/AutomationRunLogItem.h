#pragma once
// One automation_runs row as the run history shows it (newest first there), without the two
// JSON columns. A value; copy freely, any thread.

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationRunLogItem {
    QUuid id;
    std::optional<QUuid> automationID;
    QString automationName;
    QString status;
    QDateTime startedAt;
    std::optional<QDateTime> finishedAt;
    std::optional<qint64> durationMS;
    QString triggerKind;
    std::optional<QUuid> triggerTableID;
    std::optional<QUuid> triggerFieldID;
    std::optional<QUuid> triggerRecordID;
    QString actionKind;
    std::optional<QUuid> targetTableID;
    std::optional<QUuid> targetRecordID;
    std::optional<QUuid> targetFieldID;
    std::optional<QString> renderedValue;
    std::optional<QString> oldRawValue;
    std::optional<QString> oldComputedValue;
    std::optional<QString> newRawValue;
    std::optional<QString> newComputedValue;
    std::optional<QString> errorMessage;

    bool operator==(const AutomationRunLogItem&) const = default;
};

} // namespace zavovoz
