/*
 * Checks that the schedule calculator returns the first due time strictly after a given moment, or
 * the start itself when that is still ahead. A table of cases feeds one parameterized test for
 * clock changes, intervals and long gaps, and separate tests take an unknown zone, a late schedule
 * and extreme values. Daily and weekly steps keep the local time of day in the schedule's zone,
 * while hourly steps count elapsed hours. Inputs are turned into UTC first, so the zone name
 * passed beside them decides the local time.
 */
#include "Automation/AutomationScheduleCalculator.h"

#include "Support/UuidText.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace zavovoz;

namespace {

using F = AutomationScheduleFrequency;

// The offset in the text fixes the instant and is then dropped, so a start written with +01:00
// relies on the zone argument to get its local time back.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

QString text(const QDateTime& time) { return time.toUTC().toString(Qt::ISODate); }

struct CalculatorCase {
    const char* name;
    const char* zone;
    F frequency;
    // Values below one count as one: a daily interval of 0 from January 1 at 09:00 gives January 4
    // when the moment is January 3 at 10:00.
    qint64 interval;
    const char* startsAt; // ISO 8601 with the zone's offset at that moment
    // An exclusive bound: a due time equal to it has passed, so a three-hourly start at 09:00 with
    // this also at 09:00 gives 12:00.
    const char* after;
    const char* expected; // UTC
};

class ScheduleCalculatorGrid : public ::testing::TestWithParam<CalculatorCase> { };

// Steps are counted from the start, not from the last adjusted time. In Oslo 02:30 does not exist
// on March 29, so that run moves to 03:30 summer time, 01:30 UTC, yet the next day is back at
// 02:30, 00:30 UTC. On October 25 the time 02:30 comes at 00:30 and 01:30 UTC; the first is taken,
// and from 00:45 UTC the next run is on October 26.
TEST_P(ScheduleCalculatorGrid, FirstDueTimeAfterTheMoment)
{
    const CalculatorCase& c = GetParam();
    const QDateTime next = AutomationScheduleCalculator::nextRunDate(
        utc(c.startsAt), c.frequency, c.interval, QString::fromLatin1(c.zone), utc(c.after));
    EXPECT_EQ(text(next), QString::fromLatin1(c.expected));
}

// Oslo sets its clocks forward on 2026-03-29 at 02:00 and back on 2026-10-25 at 03:00;
// New York forward on 2026-03-08 at 02:00 and back on 2026-11-01 at 02:00.
const CalculatorCase kCalculatorCases[] = {
    { "startLaterThanAfterIsItself", "UTC", F::daily, 1, "2026-05-01T09:00:00Z", "2026-04-01T00:00:00Z",
        "2026-05-01T09:00:00Z" },
    { "startEqualToAfterIsOneStepOn", "UTC", F::hourly, 3, "2026-05-01T09:00:00Z", "2026-05-01T09:00:00Z",
        "2026-05-01T12:00:00Z" },
    { "dailyEveryTwoDaysJumpsThenSteps", "UTC", F::daily, 2, "2026-01-01T09:00:00Z", "2026-01-06T10:00:00Z",
        "2026-01-07T09:00:00Z" },
    { "dueTimeEqualToAfterIsPassed", "UTC", F::daily, 1, "2026-01-01T09:00:00Z", "2026-01-03T09:00:00Z",
        "2026-01-04T09:00:00Z" },
    { "intervalZeroCountsAsOne", "UTC", F::daily, 0, "2026-01-01T09:00:00Z", "2026-01-03T10:00:00Z",
        "2026-01-04T09:00:00Z" },
    { "negativeIntervalCountsAsOne", "UTC", F::weekly, -4, "2026-01-01T09:00:00Z", "2026-01-03T10:00:00Z",
        "2026-01-08T09:00:00Z" },
    { "hourlyYearsBehindInConstantTime", "UTC", F::hourly, 5, "2000-01-01T00:00:00Z", "2026-06-15T13:07:00Z",
        "2026-06-15T17:00:00Z" },
    { "weeklyEveryThreeWeeksYearsBehind", "America/New_York", F::weekly, 3, "2020-01-06T09:00:00-05:00",
        "2026-07-01T12:00:00Z", "2026-07-06T13:00:00Z" },
    { "osloDailyKeepsNineInTheMorningAfterTheSpringChange", "Europe/Oslo", F::daily, 1, "2026-03-20T09:00:00+01:00",
        "2026-03-29T06:30:00Z", "2026-03-29T07:00:00Z" },
    { "osloDailyTimeInTheGapMovesOnByTheGap", "Europe/Oslo", F::daily, 1, "2026-03-28T02:30:00+01:00",
        "2026-03-28T12:00:00Z", "2026-03-29T01:30:00Z" },
    { "osloDailyTimeInTheGapComesBackNextDay", "Europe/Oslo", F::daily, 1, "2026-03-28T02:30:00+01:00",
        "2026-03-29T12:00:00Z", "2026-03-30T00:30:00Z" },
    { "osloHourlyCountsElapsedHoursOverTheGap", "Europe/Oslo", F::hourly, 1, "2026-03-29T01:30:00+01:00",
        "2026-03-29T01:15:00Z", "2026-03-29T01:30:00Z" },
    { "osloDailyRepeatedTimeRunsAtTheFirstOfTwo", "Europe/Oslo", F::daily, 1, "2026-10-24T02:30:00+02:00",
        "2026-10-24T12:00:00Z", "2026-10-25T00:30:00Z" },
    { "osloDailyRepeatedTimeDoesNotRunTwice", "Europe/Oslo", F::daily, 1, "2026-10-24T02:30:00+02:00",
        "2026-10-25T00:45:00Z", "2026-10-26T01:30:00Z" },
    { "osloWeeklyKeepsLocalTimeAcrossAutumnChange", "Europe/Oslo", F::weekly, 1, "2026-10-19T08:00:00+02:00",
        "2026-10-27T00:00:00Z", "2026-11-02T07:00:00Z" },
    { "newYorkWeeklyKeepsLocalTimeAcrossSpringChange", "America/New_York", F::weekly, 1, "2026-03-02T09:00:00-05:00",
        "2026-03-10T12:00:00Z", "2026-03-16T13:00:00Z" },
    { "newYorkDailyKeepsLocalTimeAcrossAutumnChange", "America/New_York", F::daily, 1, "2026-10-30T18:00:00-04:00",
        "2026-11-01T12:00:00Z", "2026-11-01T23:00:00Z" },
    { "newYorkHourlyEveryTwoHoursOverTheRepeatedHour", "America/New_York", F::hourly, 2, "2026-10-31T23:00:00-04:00",
        "2026-11-01T06:30:00Z", "2026-11-01T07:00:00Z" },
    { "newYorkDailyEveryThreeDaysFromTheOtherSideOfSpringChange", "America/New_York", F::daily, 3,
        "2026-03-01T00:30:00-05:00", "2026-03-09T00:00:00Z", "2026-03-10T04:30:00Z" },
};

// GoogleTest accepts just letters, digits and underscores in these names and needs them unique, so
// a new row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, ScheduleCalculatorGrid, ::testing::ValuesIn(kCalculatorCases),
    [](const ::testing::TestParamInfo<CalculatorCase>& info) { return std::string(info.param.name); });

TEST(ScheduleCalculator, UnknownZoneMeansTheSystemZone)
{
    // The dates lie in different halves of the year so that a clock change can show. With New York
    // as the system zone the start is 05:00 local, which on November 20 is 10:00 UTC, not 09:00.
    // The expected value is computed, since it depends on the machine.
    const QDateTime start = utc("2026-03-20T09:00:00Z");
    const QDateTime after = utc("2026-11-20T10:00:00Z");
    const QString system = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    EXPECT_EQ(
        text(AutomationScheduleCalculator::nextRunDate(start, F::daily, 1, QStringLiteral("Mars/Olympus"), after)),
        text(AutomationScheduleCalculator::nextRunDate(start, F::daily, 1, system, after)));
}

// A due time far behind the present moves straight to the first due time after it, so
// whichever missed-run policy holds, at most one run is planned for a late schedule.
TEST(ScheduleCalculator, LateDueTimeMovesPastThePresentInOneCall)
{
    const QDateTime due = utc("2026-01-05T09:00:00Z");
    const QDateTime now = utc("2026-02-11T17:42:00Z");
    const QDateTime next = AutomationScheduleCalculator::nextRunDate(due, F::daily, 1, QStringLiteral("UTC"), now);
    // The 38 due times from January 5 to February 11 at 09:00 have all passed by 17:42, so the
    // answer is the step 38 days after the start.
    EXPECT_EQ(text(next), QStringLiteral("2026-02-12T09:00:00Z"));
}

struct ExtremeCase {
    const char* name;
    F frequency;
    qint64 interval;
    QDateTime startsAt;
    QDateTime after;
    // False where the start lies outside the years 1 to 9999 or a single step is longer than that
    // span. True does not promise another due time, as the final check also looks at the computed
    // one.
    bool canFallDue;
    QDateTime expected;
};

// Extreme intervals and dates never loop or overflow: where no due time within the years
// 1 to 9999 follows, the schedule falls due never.
TEST(ScheduleCalculator, ExtremeIntervalsAndDatesFallDueNever)
{
    const QDateTime never = AutomationScheduleCalculator::neverDue();
    const QDateTime start = utc("2026-01-01T00:00:00Z");
    const QDateTime later = utc("2026-06-01T00:00:00Z");
    const qint64 huge = std::numeric_limits<qint64>::max();
    const ExtremeCase cases[] = {
        { "largestInterval", F::hourly, huge, start, later, false, never },
        { "largestWeeklyInterval", F::weekly, huge, start, later, false, never },
        { "smallestInterval", F::daily, std::numeric_limits<qint64>::min(), start, utc("2026-01-02T12:00:00Z"), true,
            utc("2026-01-03T00:00:00Z") },
        { "stepLongerThanTheCalendar", F::daily, 4'000'000, start, later, false, never },
        { "stepThatLeavesTheCalendar", F::weekly, 450'000, start, later, true, never },
        { "largestIntervalStillStartsOnce", F::daily, huge, later, start, false, later },
        { "lastDayOfTheCalendar", F::daily, 1, utc("9999-12-31T12:00:00Z"), utc("9999-12-31T12:00:00Z"), true, never },
        { "startBeforeTheCalendar", F::hourly, 1, QDateTime(QDate(-2, 1, 1), QTime(0, 0), Qt::UTC), later, false,
            never },
        { "momentPastTheCalendar", F::hourly, 1, start, QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC), true,
            never },
        { "startFarInTheFuture", F::hourly, 1, QDateTime::fromMSecsSinceEpoch(huge / 2, Qt::UTC), later, false,
            QDateTime::fromMSecsSinceEpoch(huge / 2, Qt::UTC) },
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime next = AutomationScheduleCalculator::nextRunDate(
            c.startsAt, c.frequency, c.interval, QStringLiteral("UTC"), c.after);
        // Compared as milliseconds because Qt's ISO text is empty for years past 9999, which would
        // make different far dates look equal.
        EXPECT_EQ(next.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
        const AutomationSchedule schedule(UuidText::createOrdered(), UuidText::createOrdered(), c.frequency, c.interval,
            QStringLiteral("UTC"), c.startsAt, next, std::nullopt, AutomationScheduleMissedRunPolicy::runOnce, start,
            start);
        // Weekly steps of 450,000 are 3,150,000 days, shorter than the calendar's roughly
        // 3,652,000, so the row says true; but one step from 2026 passes the year 9999, next is
        // the never value, and false is expected.
        EXPECT_EQ(AutomationScheduleCalculator::canFallDue(schedule), c.canFallDue && next < never);
    }
}

} // namespace
