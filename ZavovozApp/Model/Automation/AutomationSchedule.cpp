/*
 * Builds a repeating schedule, tells whether it can still fall due, and carries it to and from
 * JSON. Values enter by two paths: the public constructor corrects the interval and zone and works
 * out a missing due time through AutomationScheduleGrid, while fromJson fills a default-built
 * object and corrects nothing. The setters also store what they get, so changing the start,
 * interval or zone leaves the next due time as it was until setNextRunAt is called.
 */
#include "Model/Automation/AutomationSchedule.h"

#include "Model/Automation/AutomationJson.h"
#include "Model/Automation/AutomationScheduleGrid.h"
#include "Support/TimeStamps.h"

namespace zavovoz {

AutomationSchedule::AutomationSchedule(const QUuid& id, const QUuid& automationID,
    AutomationScheduleFrequency frequency, qint64 interval, const QString& timeZoneIdentifier,
    const QDateTime& startsAt, const std::optional<QDateTime>& nextRunAt, const std::optional<QDateTime>& lastRunAt,
    AutomationScheduleMissedRunPolicy missedRunPolicy, const QDateTime& createdAt, const QDateTime& updatedAt)
    : m_id(id)
    , m_automationID(automationID)
    , m_frequency(frequency)
    , m_interval(interval < 1 ? 1 : interval)
    , m_timeZoneIdentifier(AutomationScheduleGrid::resolvedTimeZoneIdentifier(timeZoneIdentifier))
    , m_startsAt(startsAt)
    , m_lastRunAt(lastRunAt)
    , m_missedRunPolicy(missedRunPolicy)
    , m_createdAt(createdAt)
    , m_updatedAt(updatedAt)
{
    // A caller's due time wins before the clock is read, so rebuilding a schedule with an overdue
    // time keeps it overdue.
    if (nextRunAt) {
        m_nextRunAt = *nextRunAt;
        return;
    }
    const QDateTime now = TimeStamps::now();
    // Passes the corrected members, not the raw arguments. The grid returns a time strictly after
    // now, so a start equal to now gives the following step. For example, a daily start on Monday
    // 09:00 UTC with interval 1, built on Wednesday 10:00, is next due on Thursday 09:00.
    m_nextRunAt = startsAt <= now
        ? AutomationScheduleGrid::nextRunDate(startsAt, frequency, m_interval, m_timeZoneIdentifier, now)
        : startsAt;
}

bool AutomationSchedule::canFallDue() const
{
    // The first test covers start and step, the second a due time that has reached the neverDue()
    // mark. The range holds 3652059 days, so a daily interval of 4000000 gives false even if the
    // stored due time is near.
    return AutomationScheduleGrid::canFallDue(m_startsAt, m_frequency, m_interval)
        && m_nextRunAt < AutomationScheduleGrid::neverDue();
}

bool AutomationSchedule::operator==(const AutomationSchedule& other) const
{
    return m_id == other.m_id && m_automationID == other.m_automationID && m_frequency == other.m_frequency
        && m_interval == other.m_interval && m_timeZoneIdentifier == other.m_timeZoneIdentifier
        && m_startsAt == other.m_startsAt && m_nextRunAt == other.m_nextRunAt && m_lastRunAt == other.m_lastRunAt
        && m_missedRunPolicy == other.m_missedRunPolicy && m_createdAt == other.m_createdAt
        && m_updatedAt == other.m_updatedAt;
}

QJsonObject AutomationSchedule::toJson() const
{
    using F = WorkbookJsonFields;
    QJsonObject json {
        { QStringLiteral("id"), F::fromUuid(m_id) },
        { QStringLiteral("automationID"), F::fromUuid(m_automationID) },
        { QStringLiteral("frequency"), rawValue(m_frequency) },
        { QStringLiteral("interval"), m_interval },
        { QStringLiteral("timeZoneIdentifier"), m_timeZoneIdentifier },
        { QStringLiteral("startsAt"), F::fromDate(m_startsAt) },
        { QStringLiteral("nextRunAt"), F::fromDate(m_nextRunAt) },
        { QStringLiteral("missedRunPolicy"), rawValue(m_missedRunPolicy) },
        { QStringLiteral("createdAt"), F::fromDate(m_createdAt) },
        { QStringLiteral("updatedAt"), F::fromDate(m_updatedAt) },
    };
    AutomationJson::insert(json, "lastRunAt", m_lastRunAt);
    return json;
}

AutomationSchedule AutomationSchedule::fromJson(const QJsonValue& json)
{
    using J = AutomationJson;
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("schedule"));
    // The private default constructor bypasses the corrections, so a loaded due time is not
    // recomputed.
    AutomationSchedule schedule;
    schedule.m_id = J::requiredUuid(object, "id");
    schedule.m_automationID = J::requiredUuid(object, "automationID");
    schedule.m_frequency = J::requiredEnum(object, "frequency", automationScheduleFrequencyFromRawValue);
    // A stored 0 stays 0 here and is written back as 0; the grid counts it as 1 when it
    // calculates. An unknown zone name likewise stays, and the grid falls back to the system zone.
    schedule.m_interval = J::requiredInteger(object, "interval");
    schedule.m_timeZoneIdentifier = J::requiredString(object, "timeZoneIdentifier");
    schedule.m_startsAt = J::requiredDate(object, "startsAt");
    schedule.m_nextRunAt = J::requiredDate(object, "nextRunAt");
    schedule.m_lastRunAt = WorkbookJsonFields::optionalDate(object, "lastRunAt");
    schedule.m_missedRunPolicy
        = J::requiredEnum(object, "missedRunPolicy", automationScheduleMissedRunPolicyFromRawValue);
    schedule.m_createdAt = J::requiredDate(object, "createdAt");
    schedule.m_updatedAt = J::requiredDate(object, "updatedAt");
    return schedule;
}

} // namespace zavovoz
