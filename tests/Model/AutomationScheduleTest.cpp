/*
 * Checks the schedule model: the texts behind its enums, what its constructor corrects, and how it
 * is stored as JSON. The two ways of making a schedule differ on purpose. The constructor raises a
 * low interval to 1, replaces an unknown time zone and works out an absent next run, whereas
 * reading JSON keeps such numbers and zones unchanged and throws when a required key is absent or
 * a value has the wrong form. The tests build their schedules through one helper with fixed ids
 * and dates, so that expected values can be written as constants.
 */
#include "Model/Automation/AutomationSchedule.h"
#include "Model/Automation/AutomationScheduleGrid.h"
#include "Model/ModelDecodingError.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

using F = AutomationScheduleFrequency;
using P = AutomationScheduleMissedRunPolicy;

// Text that Qt cannot read as an ISO date gives an invalid QDateTime and no error, so the literals
// passed in must be well formed.
QDateTime utc(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC(); }

// Goes through the normalising constructor, so the result may differ from the arguments. Passing
// no next run makes the constructor choose one; passing no last run leaves that field out of the
// JSON.
AutomationSchedule makeSchedule(F frequency, qint64 interval, const QString& zone, const QDateTime& startsAt,
    const std::optional<QDateTime>& nextRunAt, const std::optional<QDateTime>& lastRunAt = std::nullopt)
{
    // Both parse results are dereferenced at once, so these literals must stay valid UUID texts.
    return AutomationSchedule(*UuidText::parse(u"6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB"),
        *UuidText::parse(u"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"), frequency, interval, zone, startsAt, nextRunAt,
        lastRunAt, P::skip, utc("2026-01-01T00:00:00Z"), utc("2026-01-02T00:00:00.250Z"));
}

TEST(AutomationScheduleEnums, RawTextsTitlesAndUnits)
{
    struct Row {
        F frequency;
        const char* raw;
        const char* title;
        const char* unit;
        qint64 seconds;
    };
    // The rows stand in the order in which the frequencies are listed, because the loop compares
    // both by position.
    const Row rows[] = { { F::hourly, "hourly", "Hourly", "hour", 3600 }, { F::daily, "daily", "Daily", "day", 86400 },
        { F::weekly, "weekly", "Weekly", "week", 604800 } };
    ASSERT_EQ(allAutomationScheduleFrequencies().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allAutomationScheduleFrequencies()[i], row.frequency);
        EXPECT_EQ(rawValue(row.frequency), QLatin1String(row.raw));
        EXPECT_EQ(automationScheduleFrequencyFromRawValue(QString::fromLatin1(row.raw)), row.frequency);
        EXPECT_EQ(title(row.frequency), QLatin1String(row.title));
        EXPECT_EQ(unitName(row.frequency), QLatin1String(row.unit));
        EXPECT_EQ(secondsPerUnit(row.frequency), row.seconds);
    }
    // Raw texts are case-sensitive: "Daily" is the title, not the stored text.
    EXPECT_FALSE(automationScheduleFrequencyFromRawValue(u"Daily"));
    EXPECT_FALSE(automationScheduleFrequencyFromRawValue(u"monthly"));

    EXPECT_EQ(allAutomationScheduleMissedRunPolicies(), (QList<P> { P::runOnce, P::skip }));
    EXPECT_EQ(rawValue(P::runOnce), u"runOnce");
    EXPECT_EQ(title(P::runOnce), u"Run one catch-up");
    EXPECT_EQ(rawValue(P::skip), u"skip");
    EXPECT_EQ(title(P::skip), u"Skip missed times");
    EXPECT_EQ(automationScheduleMissedRunPolicyFromRawValue(u"skip"), P::skip);
    EXPECT_FALSE(automationScheduleMissedRunPolicyFromRawValue(u"runonce"));
}

TEST(AutomationSchedule, ConstructorNormalisesIntervalZoneAndNextRun)
{
    // The given next run lies more than a year before the start, so it also shows that the
    // constructor does not move a given next run up to the start.
    const QDateTime past = utc("2020-03-01T09:00:00Z");
    const QDateTime given = utc("2019-01-01T00:00:00Z");
    const AutomationSchedule kept = makeSchedule(F::daily, 0, QStringLiteral("Europe/Oslo"), past, given);
    EXPECT_EQ(kept.interval(), 1);
    EXPECT_EQ(kept.timeZoneIdentifier(), u"Europe/Oslo");
    EXPECT_EQ(kept.nextRunAt(), given); // a given next run is kept, even in the past

    EXPECT_EQ(makeSchedule(F::daily, -7, QStringLiteral("Europe/Oslo"), past, given).interval(), 1);
    EXPECT_EQ(makeSchedule(F::daily, 9, QStringLiteral("Europe/Oslo"), past, given).interval(), 9);
    EXPECT_EQ(makeSchedule(F::daily, 1, QStringLiteral("Nowhere/Atlantis"), past, given).timeZoneIdentifier(),
        QString::fromUtf8(QTimeZone::systemTimeZoneId()));

    const QDateTime future = TimeStamps::now().addDays(3);
    // A start that is still ahead is itself the first run, with no interval added.
    EXPECT_EQ(makeSchedule(F::hourly, 1, QStringLiteral("UTC"), future, std::nullopt).nextRunAt(), future);

    // The constructor is not handed the current time, so the clock is read before and after it to
    // enclose the moment it used.
    const QDateTime before = TimeStamps::now();
    const AutomationSchedule placed
        = makeSchedule(F::hourly, 5, QStringLiteral("America/New_York"), past, std::nullopt);
    const QDateTime afterwards = TimeStamps::now();
    // The first grid point after the moment of construction.
    EXPECT_GT(placed.nextRunAt(), before);
    EXPECT_EQ(placed.nextRunAt(),
        AutomationScheduleGrid::nextRunDate(past, F::hourly, 5, QStringLiteral("America/New_York"),
            placed.nextRunAt() <= afterwards ? afterwards : before));
    // Hourly steps are counted in elapsed time, not local clock time. Five hours are 18,000,000
    // ms, and the distance from the start must be a whole multiple of that, even when daylight
    // saving time has changed in between.
    EXPECT_EQ((placed.nextRunAt().toMSecsSinceEpoch() - past.toMSecsSinceEpoch()) % (5 * 3600 * 1000), 0);
}

TEST(AutomationSchedule, JsonRoundTripKeepsEveryFieldAsItStands)
{
    // Written with an unknown zone and interval 0 on purpose: reading takes values as they stand.
    AutomationSchedule schedule = makeSchedule(
        F::weekly, 3, QStringLiteral("UTC"), utc("2026-02-03T04:05:06.789Z"), utc("2026-03-03T04:05:06.789Z"));
    const QJsonObject json = schedule.toJson();
    EXPECT_FALSE(json.contains(u"lastRunAt"));
    EXPECT_EQ(json.value(u"id").toString(), u"6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB");
    EXPECT_EQ(json.value(u"frequency").toString(), u"weekly");
    EXPECT_EQ(json.value(u"missedRunPolicy").toString(), u"skip");
    // Dates are stored as seconds since 2001-01-01 UTC. From there to 2026-01-01 are 9131 days,
    // and 9131 * 86400 = 788918400.
    EXPECT_DOUBLE_EQ(json.value(u"createdAt").toDouble(), 788918400.0);
    EXPECT_EQ(json.size(), 10);
    EXPECT_EQ(AutomationSchedule::fromJson(json), schedule);

    // These values could not come out of the constructor, which would turn the interval into 1 and
    // replace the zone.
    QJsonObject raw = json;
    raw.insert(QStringLiteral("interval"), 0);
    raw.insert(QStringLiteral("timeZoneIdentifier"), QStringLiteral("Nowhere/Atlantis"));
    raw.insert(QStringLiteral("lastRunAt"), 789000000.5);
    const AutomationSchedule read = AutomationSchedule::fromJson(raw);
    EXPECT_EQ(read.interval(), 0);
    EXPECT_EQ(read.timeZoneIdentifier(), u"Nowhere/Atlantis");
    ASSERT_TRUE(read.lastRunAt());
    // The first number is 2001-01-01 in Unix milliseconds. The half second must survive as the
    // final 500 ms.
    EXPECT_EQ(read.lastRunAt()->toMSecsSinceEpoch(), 978307200000 + 789000000500);
    EXPECT_EQ(AutomationSchedule::fromJson(read.toJson()), read);
}

TEST(AutomationSchedule, JsonReadFailsOnMissingKeysAndUnknownTexts)
{
    // This JSON is complete and readable, so each throw below can be put down to the one key that
    // was removed or changed.
    const QJsonObject json
        = makeSchedule(F::daily, 1, QStringLiteral("UTC"), utc("2026-02-03T04:05:06Z"), utc("2026-03-03T04:05:06Z"))
              .toJson();
    // These are the ten keys that are written without a last run; "lastRunAt" is not among them
    // because it may be absent.
    for (const char* key : { "id", "automationID", "frequency", "interval", "timeZoneIdentifier", "startsAt",
             "nextRunAt", "missedRunPolicy", "createdAt", "updatedAt" }) {
        SCOPED_TRACE(key);
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_THROW(AutomationSchedule::fromJson(missing), ModelDecodingError);
    }
    // The id fails because of its braces, although the digits are right, and the start fails
    // because a date must be a number.
    const std::pair<const char*, QJsonValue> wrong[] = {
        { "frequency", QStringLiteral("monthly") },
        { "missedRunPolicy", QStringLiteral("always") },
        { "interval", 1.5 },
        { "id", QStringLiteral("{6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB}") },
        { "startsAt", QStringLiteral("2026-01-01") },
    };
    for (const auto& [key, value] : wrong) {
        SCOPED_TRACE(key);
        QJsonObject changed = json;
        changed.insert(QLatin1String(key), value);
        EXPECT_THROW(AutomationSchedule::fromJson(changed), ModelDecodingError);
    }
}

} // namespace
