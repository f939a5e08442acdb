/*
 * Feeds fixed inputs to the identifier, time and logging helpers and compares the results with
 * literal values. The identifier tests first settle how text is written and read, then use that
 * strict reader on identifiers made by four threads, whose lists are examined after the threads
 * have ended. The time and logging tests are plain calls that share no state.
 */
#include "Support/Logging.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <thread>
#include <vector>

using namespace zavovoz;

TEST(UuidText, WritesUpperCaseAndParsesStrictly)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(UuidText::format(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // Qt's own text, upper-cased, is the yardstick here, and the null identifier must come out in
    // the same full-length form.
    for (const QUuid& other : { QUuid(), QUuid::createUuid(), UuidText::createOrdered() })
        EXPECT_EQ(UuidText::format(other), other.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(UuidText::parse(u"0f8fad5b-d9cb-469f-a165-70867728950e"), id);
    EXPECT_EQ(UuidText::parse(u"0F8FAD5B-D9CB-469F-A165-70867728950E"), id);
    // Braces, missing hyphens, a digit beyond f and empty text each give an empty optional rather
    // than a null identifier.
    for (const char16_t* bad : { u"{0f8fad5b-d9cb-469f-a165-70867728950e}", u"0f8fad5bd9cb469fa16570867728950e",
             u"0f8fad5b-d9cb-469f-a165-70867728950g", u"" }) {
        EXPECT_FALSE(UuidText::parse(bad).has_value());
    }
}

TEST(UuidText, OrderedIdentifiersAreUniqueVersionSevenAndAscendWithinAThread)
{
    // Several threads at once, each far more identifiers than one millisecond makes.
    constexpr int perThread = 20000;
    // Sized before the threads start and not resized after, so each thread appends to a list of
    // its own without a lock.
    QList<QStringList> made(4);
    std::vector<std::thread> threads;
    for (QStringList& texts : made) {
        threads.emplace_back([&texts] {
            for (int i = 0; i < perThread; ++i)
                texts.append(UuidText::createOrderedText());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QSet<QString> seen;
    for (const QStringList& texts : made) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString& text = texts.at(i);
            const std::optional<QUuid> id = UuidText::parse(text);
            // Must stop the test on failure, because the variant check below dereferences the
            // optional.
            ASSERT_TRUE(id);
            // Eight digits, a hyphen, four digits and a hyphen come first, so index 14 is the
            // version digit.
            EXPECT_EQ(text[14], u'7');
            EXPECT_EQ(id->variant(), QUuid::DCE);
            if (i > 0) {
                ASSERT_LT(texts.at(i - 1), text) << "each thread's identifiers ascend";
            }
            seen.insert(text);
        }
    }
    EXPECT_EQ(seen.size(), qsizetype(made.size()) * perThread) << "no identifier twice";
    // The millisecond part is the time of creation.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The first 48 bits hold the milliseconds: eight hex digits, then the four after the hyphen at
    // index 8.
    const qint64 first = made.at(0).at(0).left(8).append(made.at(0).at(0).mid(9, 4)).toLongLong(nullptr, 16);
    EXPECT_LE(first, now);
    EXPECT_GT(first, now - 60000);
}

TEST(TimeStamps, RoundsAndConverts)
{
    EXPECT_EQ(TimeStamps::millisecondsFromSeconds(1.0005), 1001); // halves away from zero
    EXPECT_EQ(TimeStamps::millisecondsFromSeconds(-1.0005), -1001);
    EXPECT_EQ(TimeStamps::millisecondsFromSeconds(2.0004), 2000);
    const QDateTime reference = TimeStamps::fromSecondsSinceReferenceDate(0);
    EXPECT_EQ(reference.toString(Qt::ISODate), QStringLiteral("2001-01-01T00:00:00Z"));
    // 978307200 seconds separate 1970 from 2001, so the remaining 1500 milliseconds give 1.5.
    EXPECT_DOUBLE_EQ(TimeStamps::secondsSinceReferenceDate(TimeStamps::fromMilliseconds(978307201500)), 1.5);
}

TEST(TimeStamps, TwoDigitYearsSlideAroundTheCurrentYear)
{
    EXPECT_EQ(TimeStamps::expandTwoDigitYear(26, 2026), 2026);
    EXPECT_EQ(TimeStamps::expandTwoDigitYear(45, 2026), 2045);
    // 2046 would lie 20 years ahead of 2026, so 46 falls back a century, while 45, 19 years ahead,
    // stays.
    EXPECT_EQ(TimeStamps::expandTwoDigitYear(46, 2026), 1946);
    EXPECT_EQ(TimeStamps::expandTwoDigitYear(99, 2026), 1999);
    EXPECT_EQ(TimeStamps::expandTwoDigitYear(0, 2026), 2000);
    EXPECT_EQ(TimeStamps::expandTwoDigitYear(10, 2095), 2110);
}

TEST(Logging, PrefixesAndMasksCredentials)
{
    EXPECT_EQ(Logging::prefixed("ProjectRepository", QStringLiteral("x %s")),
        QStringLiteral("[Zavovoz][ProjectRepository] x %s"));
    EXPECT_EQ(Logging::maskedHeaderValue(QStringLiteral("Authorization"), QStringLiteral("Bearer abc")),
        QStringLiteral("<redacted>"));
    EXPECT_EQ(
        Logging::maskedHeaderValue(QStringLiteral("X-Api-Key"), QStringLiteral("abc")), QStringLiteral("<redacted>"));
    EXPECT_EQ(Logging::maskedHeaderValue(QStringLiteral("Content-Type"), QStringLiteral("text/plain")),
        QStringLiteral("text/plain"));
}
