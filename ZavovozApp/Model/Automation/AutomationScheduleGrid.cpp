#include "Model/Automation/AutomationScheduleGrid.h"

#include <QByteArray>
#include <algorithm>
#include <optional>

namespace zavovoz {

namespace {

constexpr qint64 kEarliestMilliseconds = -62135596800000; // 0001-01-01T00:00:00Z
constexpr qint64 kNeverMilliseconds = 253402300800000; // 10000-01-01T00:00:00Z
constexpr qint64 kRangeSeconds = (kNeverMilliseconds - kEarliestMilliseconds) / 1000;

bool withinRange(const QDateTime& time)
{
    if (!time.isValid())
        return false;
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    return milliseconds >= kEarliestMilliseconds && milliseconds < kNeverMilliseconds;
}

// The moment at which the zone's clocks show this date and time. Of a time shown twice
// (clocks set back) the earlier; a time never shown (clocks set forward) is read with
// the offset before the change, so it moves forward by the length of the gap.
QDateTime atLocalTime(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    const QDateTime wallClock(date, time, Qt::UTC);
    if (!wallClock.isValid())
        return {};
    const qint64 wall = wallClock.toMSecsSinceEpoch();
    const auto offsetAt = [&](qint64 milliseconds) {
        return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC))) * 1000;
    };
    const qint64 offsetBefore = offsetAt(wall - 86400000);
    const qint64 offsetAfter = offsetAt(wall + 86400000);
    const qint64 early = wall - offsetBefore;
    const qint64 late = wall - offsetAfter;
    const bool earlyShown = offsetAt(early) == offsetBefore;
    const bool lateShown = offsetAt(late) == offsetAfter;
    qint64 chosen = early;
    if (earlyShown && lateShown)
        chosen = std::min(early, late);
    else if (lateShown)
        chosen = late;
    return QDateTime::fromMSecsSinceEpoch(chosen, zone);
}

// `start` plus `count` units in the start's zone; none when the calendar cannot form
// the date. Days and weeks keep the local time of day, hours count elapsed time.
std::optional<QDateTime> addUnits(const QDateTime& start, AutomationScheduleFrequency frequency, qint64 count)
{
    QDateTime result;
    if (frequency == AutomationScheduleFrequency::hourly) {
        result = start.addSecs(count * 3600);
    } else {
        const qint64 days = frequency == AutomationScheduleFrequency::weekly ? count * 7 : count;
        result = atLocalTime(start.date().addDays(days), start.time(), start.timeZone());
    }
    if (!withinRange(result))
        return std::nullopt;
    return result;
}

// The largest whole number of units that can be added to `start` without passing
// `after` (start at or before after, both within range).
qint64 unitsBetween(const QDateTime& start, AutomationScheduleFrequency frequency, const QDateTime& after)
{
    if (frequency == AutomationScheduleFrequency::hourly)
        return (after.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()) / 3600000;
    // The local dates give the count to within one; a daylight-saving shift or a time of
    // day later than after's moves it by that one, so two corrections each way suffice.
    const qint64 days = start.date().daysTo(after.toTimeZone(start.timeZone()).date());
    qint64 units = std::max<qint64>(0, frequency == AutomationScheduleFrequency::weekly ? days / 7 : days);
    for (int i = 0; i < 2 && units > 0; ++i) {
        const auto reached = addUnits(start, frequency, units);
        if (reached && *reached <= after)
            break;
        --units;
    }
    for (int i = 0; i < 2; ++i) {
        const auto reached = addUnits(start, frequency, units + 1);
        if (!reached || *reached > after)
            break;
        ++units;
    }
    return units;
}

QDateTime keptInRange(const QDateTime& time) { return withinRange(time) ? time : AutomationScheduleGrid::neverDue(); }

} // namespace

QDateTime AutomationScheduleGrid::neverDue() { return QDateTime::fromMSecsSinceEpoch(kNeverMilliseconds, Qt::UTC); }

QDateTime AutomationScheduleGrid::earliestDue()
{
    return QDateTime::fromMSecsSinceEpoch(kEarliestMilliseconds, Qt::UTC);
}

QTimeZone AutomationScheduleGrid::timeZone(const QString& identifier)
{
    const QByteArray id = identifier.toUtf8();
    if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id)) {
        QTimeZone zone(id);
        if (zone.isValid())
            return zone;
    }
    return QTimeZone::systemTimeZone();
}

QString AutomationScheduleGrid::resolvedTimeZoneIdentifier(const QString& identifier)
{
    return QString::fromUtf8(timeZone(identifier).id());
}

qint64 AutomationScheduleGrid::step(qint64 interval) { return interval >= 2 ? interval : 1; }

bool AutomationScheduleGrid::canFallDue(
    const QDateTime& startsAt, AutomationScheduleFrequency frequency, qint64 interval)
{
    return withinRange(startsAt) && step(interval) <= kRangeSeconds / secondsPerUnit(frequency);
}

QDateTime AutomationScheduleGrid::nextRunDate(const QDateTime& startsAt, AutomationScheduleFrequency frequency,
    qint64 interval, const QString& timeZoneIdentifier, const QDateTime& after)
{
    if (startsAt > after)
        return startsAt;
    // Out of range starts and steps, and moments past the range, would overflow the
    // arithmetic below; none of them has a supported due time after `after`.
    if (!canFallDue(startsAt, frequency, interval) || !withinRange(after))
        return neverDue();
    const qint64 stepUnits = step(interval);
    const qint64 fallbackSeconds = stepUnits * secondsPerUnit(frequency);
    const QDateTime start = startsAt.toTimeZone(timeZone(timeZoneIdentifier));

    // Each due time is formed from the start, not from the previous one, so that a local
    // time moved by a daylight-saving gap on one day comes back on the next.
    const qint64 back = unitsBetween(start, frequency, after) / stepUnits - 1;
    qint64 index = 0;
    QDateTime base = start;
    if (back > 0) {
        if (const auto jumped = addUnits(start, frequency, back * stepUnits)) {
            base = *jumped;
            index = back;
        }
    }
    const auto advance = [&](const QDateTime& from) {
        ++index;
        const auto point = addUnits(start, frequency, index * stepUnits);
        return point ? *point : from.addSecs(fallbackSeconds);
    };
    QDateTime next = advance(base);
    for (int i = 0; i < 8 && next <= after && withinRange(next); ++i)
        next = advance(next);
    if (!withinRange(next))
        return neverDue();
    if (next > after)
        return next.toUTC();

    const qint64 remaining = unitsBetween(next.toTimeZone(start.timeZone()), frequency, after);
    const qint64 count = std::max<qint64>(1, remaining / stepUnits + 1);
    if (const auto point = addUnits(start, frequency, (index + count) * stepUnits))
        return point->toUTC();
    return keptInRange(after.addSecs(fallbackSeconds));
}

} // namespace zavovoz
