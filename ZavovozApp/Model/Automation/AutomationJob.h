#pragma once
// One unit of queued automation work in the project database: a run the scheduler planned for
// a due schedule, or the outside-the-workbook work of any other run. Inserted once per unique
// key, claimed with a lease, finished with a final status. A value; any thread.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class AutomationJobStatus { pending, running, succeeded, failed };
enum class AutomationJobKind { scheduled, interactive };

QString rawValue(AutomationJobStatus status);
std::optional<AutomationJobStatus> automationJobStatusFromRawValue(QStringView raw);
QString rawValue(AutomationJobKind kind);
std::optional<AutomationJobKind> automationJobKindFromRawValue(QStringView raw);

struct AutomationJob {
    QUuid id;
    QUuid automationID;
    std::optional<QUuid> scheduleID; // scheduled jobs: the schedule that planned it
    QUuid triggerTableID;
    std::optional<QUuid> triggerRecordID;
    QDateTime scheduledFor; // when the job becomes due
    AutomationJobStatus status = AutomationJobStatus::pending;
    QString uniqueKey; // the deduplication key
    qint64 attemptCount = 0;
    std::optional<QString> leaseOwner;
    std::optional<QDateTime> leaseExpiresAt;
    std::optional<QString> errorMessage;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> finishedAt;
    AutomationJobKind kind = AutomationJobKind::scheduled;
    // Interactive jobs: the run trigger's JSON, whose jobID is this job's id.
    std::optional<QString> triggerPayloadJSON;

    // Every field in order; without a unique key the key is made by makeUniqueKey.
    static AutomationJob make(const QUuid& id, const QUuid& automationID, std::optional<QUuid> scheduleID,
        const QUuid& triggerTableID, std::optional<QUuid> triggerRecordID, const QDateTime& scheduledFor,
        AutomationJobStatus status, std::optional<QString> uniqueKey, qint64 attemptCount,
        std::optional<QString> leaseOwner, std::optional<QDateTime> leaseExpiresAt, std::optional<QString> errorMessage,
        const QDateTime& createdAt, const QDateTime& updatedAt, std::optional<QDateTime> startedAt,
        std::optional<QDateTime> finishedAt, AutomationJobKind kind, std::optional<QString> triggerPayloadJSON);

    // "interactive:" and the job's id; for a scheduled job the automation, the schedule and
    // the record ("none" when absent) and the due time in whole milliseconds since 1970
    // (halves away from zero), joined by ":". The same due run of a schedule always has the
    // same key, so the queue holds it once.
    static QString makeUniqueKey(const QUuid& id, const QUuid& automationID, const std::optional<QUuid>& scheduleID,
        const std::optional<QUuid>& triggerRecordID, const QDateTime& scheduledFor, AutomationJobKind kind);

    // Optional members are left out when absent; every other key is required on read.
    QJsonObject toJson() const;
    static AutomationJob fromJson(const QJsonValue& json);

    friend bool operator==(const AutomationJob&, const AutomationJob&) = default;
};

} // namespace zavovoz
