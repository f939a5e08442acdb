// The calendar's date readings kept between builds: a text is read once while builds keep
// meeting it, read again after a build that did not meet it, and all are read again in a new
// time zone.
#include "Store/Views/CalendarDateReader.h"

#include "TestSupport/ScopedTimeZone.h"

#include <QDate>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

TEST(CalendarDateReader, KeepsTheReadingsOfTheTextsTheLastBuildMet)
{
    const ScopedTimeZone zone("UTC");
    CalendarDateReader reader;
    const auto build = [&](const QStringList& texts) {
        const qint64 before = reader.freshReadCount();
        reader.begin();
        for (const QString& text : texts)
            reader.read(text);
        reader.end();
        return reader.freshReadCount() - before;
    };
    EXPECT_EQ(build({ "2024-05-01", "5/2/2024", "2024-05-01", "soon" }), 3);
    EXPECT_EQ(build({ "2024-05-01", "soon" }), 0);
    // "5/2/2024" was not met by the last build.
    EXPECT_EQ(build({ "5/2/2024", "2024-05-01", "2024-05-03" }), 2);

    reader.begin();
    const std::optional<CalendarDateReader::Reading> day = reader.read("2024-05-01");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->date, QDate(2024, 5, 1).startOfDay());
    EXPECT_EQ(day->time, day->date.toMSecsSinceEpoch());
    EXPECT_FALSE(reader.read(" soon "));
    reader.end();

    const ScopedTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(build({ "2024-05-01" }), 1);
    reader.begin();
    EXPECT_EQ(reader.read("2024-05-01")->time, QDate(2024, 5, 1).startOfDay().toMSecsSinceEpoch());
    reader.end();
}

} // namespace
} // namespace zavovoz::testing
