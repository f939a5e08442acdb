#pragma once
// When a scheduled automation runs: every `interval` units of its frequency in a time
// zone, from `startsAt`, with the next due time, the last run and what happens to missed
// due times. A value; copy freely, any thread.

#include "Model/Automation/AutomationScheduleFrequency.h"
#include "Model/Automation/AutomationScheduleMissedRunPolicy.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class AutomationSchedule {
public:
    // Normalises: an interval below 1 becomes 1; an identifier that names no zone becomes
    // the system zone's; without `nextRunAt`, the first due time after now (or `startsAt`
    // when that is later). A given `nextRunAt` is kept, even in the past.
    AutomationSchedule(const QUuid& id, const QUuid& automationID, AutomationScheduleFrequency frequency,
        qint64 interval, const QString& timeZoneIdentifier, const QDateTime& startsAt,
        const std::optional<QDateTime>& nextRunAt, const std::optional<QDateTime>& lastRunAt,
        AutomationScheduleMissedRunPolicy missedRunPolicy, const QDateTime& createdAt, const QDateTime& updatedAt);

    const QUuid& id() const { return m_id; }
    void setId(const QUuid& id) { m_id = id; }
    const QUuid& automationID() const { return m_automationID; }
    void setAutomationID(const QUuid& id) { m_automationID = id; }
    AutomationScheduleFrequency frequency() const { return m_frequency; }
    void setFrequency(AutomationScheduleFrequency frequency) { m_frequency = frequency; }
    qint64 interval() const { return m_interval; }
    void setInterval(qint64 interval) { m_interval = interval; }
    const QString& timeZoneIdentifier() const { return m_timeZoneIdentifier; }
    void setTimeZoneIdentifier(const QString& identifier) { m_timeZoneIdentifier = identifier; }
    const QDateTime& startsAt() const { return m_startsAt; }
    void setStartsAt(const QDateTime& time) { m_startsAt = time; }
    const QDateTime& nextRunAt() const { return m_nextRunAt; }
    void setNextRunAt(const QDateTime& time) { m_nextRunAt = time; }
    const std::optional<QDateTime>& lastRunAt() const { return m_lastRunAt; }
    void setLastRunAt(const std::optional<QDateTime>& time) { m_lastRunAt = time; }
    AutomationScheduleMissedRunPolicy missedRunPolicy() const { return m_missedRunPolicy; }
    void setMissedRunPolicy(AutomationScheduleMissedRunPolicy policy) { m_missedRunPolicy = policy; }
    const QDateTime& createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime& time) { m_createdAt = time; }
    const QDateTime& updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const QDateTime& time) { m_updatedAt = time; }

    // False when the schedule will never fall due: its start lies outside the years 1 to
    // 9999, one step of its interval is longer than that range, or its next due time has
    // run past it.
    bool canFallDue() const;

    bool operator==(const AutomationSchedule& other) const;

    // Every key always, but "lastRunAt" only when there is one.
    QJsonObject toJson() const;
    // Every key but "lastRunAt" is required; values are taken as they stand, without the
    // constructor's rules. Throws ModelDecodingError.
    static AutomationSchedule fromJson(const QJsonValue& json);

private:
    AutomationSchedule() = default;

    QUuid m_id;
    QUuid m_automationID;
    AutomationScheduleFrequency m_frequency = AutomationScheduleFrequency::daily;
    qint64 m_interval = 1;
    QString m_timeZoneIdentifier;
    QDateTime m_startsAt;
    QDateTime m_nextRunAt;
    std::optional<QDateTime> m_lastRunAt;
    AutomationScheduleMissedRunPolicy m_missedRunPolicy = AutomationScheduleMissedRunPolicy::runOnce;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
};

} // namespace zavovoz
