#include "Model/Automation/AutomationSchedule.h"

#include "Model/Automation/AutomationScheduleGrid.h"
#include "Model/WorkbookJsonFields.h"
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
    if (nextRunAt) {
        m_nextRunAt = *nextRunAt;
        return;
    }
    const QDateTime now = TimeStamps::now();
    m_nextRunAt = startsAt <= now
        ? AutomationScheduleGrid::nextRunDate(startsAt, frequency, m_interval, m_timeZoneIdentifier, now)
        : startsAt;
}

bool AutomationSchedule::canFallDue() const
{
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
    if (m_lastRunAt)
        json.insert(QStringLiteral("lastRunAt"), F::fromDate(*m_lastRunAt));
    return json;
}

AutomationSchedule AutomationSchedule::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("schedule"));
    const auto date = [&](const char* key) { return F::toDate(F::required(object, key), QString::fromLatin1(key)); };
    AutomationSchedule schedule;
    schedule.m_id = F::toUuid(F::required(object, "id"), QStringLiteral("id"));
    schedule.m_automationID = F::toUuid(F::required(object, "automationID"), QStringLiteral("automationID"));
    const QString frequency = F::toString(F::required(object, "frequency"), QStringLiteral("frequency"));
    const auto knownFrequency = automationScheduleFrequencyFromRawValue(frequency);
    if (!knownFrequency)
        F::fail(QStringLiteral("frequency: unknown value \"%1\"").arg(frequency));
    schedule.m_frequency = *knownFrequency;
    schedule.m_interval = F::toInteger(F::required(object, "interval"), QStringLiteral("interval"));
    schedule.m_timeZoneIdentifier
        = F::toString(F::required(object, "timeZoneIdentifier"), QStringLiteral("timeZoneIdentifier"));
    schedule.m_startsAt = date("startsAt");
    schedule.m_nextRunAt = date("nextRunAt");
    schedule.m_lastRunAt = F::optionalDate(object, "lastRunAt");
    const QString policy = F::toString(F::required(object, "missedRunPolicy"), QStringLiteral("missedRunPolicy"));
    const auto knownPolicy = automationScheduleMissedRunPolicyFromRawValue(policy);
    if (!knownPolicy)
        F::fail(QStringLiteral("missedRunPolicy: unknown value \"%1\"").arg(policy));
    schedule.m_missedRunPolicy = *knownPolicy;
    schedule.m_createdAt = date("createdAt");
    schedule.m_updatedAt = date("updatedAt");
    return schedule;
}

} // namespace zavovoz
