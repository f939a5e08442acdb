/*
 * Pins down how a cell value is read from text, shown as text, ordered and tested for equality,
 * mostly through tables of inputs and expected results. Text goes to the parser together with a
 * column type and comes back as a typed value, or as the original text when it can't be read that
 * way. The formatter turns values into display text, and the comparator weighs two values of
 * different kinds against each other. Dates are instants, so expected dates come from two helpers,
 * one for local midnight and one for UTC. The last test repeats key checks with a decimal comma
 * locale in force.
 */
#include "Model/CellValue.h"
#include "Model/Cell.h"
#include "Model/CellValueComparator.h"
#include "Model/CellValueFormatter.h"
#include "Model/CellValueParser.h"
#include "Model/FieldValueValidator.h"
#include "Support/TimeStamps.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace zavovoz;
using Ordering = CellValueComparator::Ordering;

namespace {

// Uses startOfDay rather than a time of 00:00, because some time zones skip midnight on a clock
// change and the day's first valid moment is then later.
QDateTime localMidnight(int year, int month, int day) { return QDate(year, month, day).startOfDay(Qt::LocalTime); }

// Gives an instant that doesn't depend on the machine's time zone. QDateTime compares moments, so
// the result can equal a value held in local time.
QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// The kind goes in front of the text because number 1 and text "1" display alike, and a failure
// message could not tell them apart.
std::string describe(const CellValue& value)
{
    // Indexed by the numeric value of the kind, so the order here has to follow the order of the
    // enumerators. A kind added or moved there needs the same change here.
    static const char* kinds[] = { "number", "text", "date", "bool", "error", "empty" };
    return std::string(kinds[int(value.kind())]) + " " + CellValueFormatter::displayText(value).toStdString();
}

// The column type decides the reading: "2024-03-05" turns into a date under a date type and stays
// text under text. What can't be read is kept whole, outer spaces included, as " 12x " shows.
TEST(CellValueTest, ParsesTextByFieldType)
{
    // Numbers may have outer spaces, an exponent or a hex prefix, so 0x1A is 26, but no group
    // separators or currency signs. 1e400 is beyond the double range of about 1.8e308 and stays
    // text instead of becoming infinity. A formula column converts nothing here, so "42" stays
    // text.
    const struct {
        const char16_t* text;
        SheetColumnType type;
        CellValue expected;
    } cases[] = {
        { u" 42 ", SheetColumnType::number, CellValue::number(42) },
        { u"-1.5e3", SheetColumnType::number, CellValue::number(-1500) },
        { u"0x1A", SheetColumnType::number, CellValue::number(26) },
        { u"1,000", SheetColumnType::number, CellValue::text(QStringLiteral("1,000")) },
        { u"$5", SheetColumnType::number, CellValue::text(QStringLiteral("$5")) },
        { u"inf", SheetColumnType::number, CellValue::text(QStringLiteral("inf")) },
        { u"nan", SheetColumnType::number, CellValue::text(QStringLiteral("nan")) },
        { u"1e400", SheetColumnType::number, CellValue::text(QStringLiteral("1e400")) },
        { u" 12x ", SheetColumnType::number, CellValue::text(QStringLiteral(" 12x ")) },
        { u"2024-03-05", SheetColumnType::createdAt, CellValue::date(localMidnight(2024, 3, 5)) },
        { u"5.3.2024", SheetColumnType::updatedAt, CellValue::date(localMidnight(2024, 3, 5)) },
        { u"2024-03-05T10:00:00Z", SheetColumnType::date, CellValue::date(utc(2024, 3, 5, 10, 0, 0)) },
        { u"2024-03-05T10:00:00.5Z", SheetColumnType::date, CellValue::text(QStringLiteral("2024-03-05T10:00:00.5Z")) },
        { u"2024-03-05", SheetColumnType::text, CellValue::text(QStringLiteral("2024-03-05")) },
        { u"Yes", SheetColumnType::boolean, CellValue::boolean(true) },
        { u" YES ", SheetColumnType::boolean, CellValue::boolean(true) },
        { u"1", SheetColumnType::boolean, CellValue::boolean(true) },
        { u"Unchecked", SheetColumnType::boolean, CellValue::boolean(false) },
        { u"maybe", SheetColumnType::boolean, CellValue::text(QStringLiteral("maybe")) },
        { u"2", SheetColumnType::boolean, CellValue::text(QStringLiteral("2")) },
        { u"true", SheetColumnType::text, CellValue::text(QStringLiteral("true")) },
        { u"42", SheetColumnType::formula, CellValue::text(QStringLiteral("42")) },
    };
    for (const auto& c : cases) {
        const CellValue value = CellValueParser::parse(QString::fromUtf16(c.text), c.type);
        // Equality of cell values includes the kind, so a number that came back as text fails here
        // even though both display the same.
        EXPECT_EQ(value, c.expected) << QString::fromUtf16(c.text).toStdString() << " gave " << describe(value);
    }
    // Whitespace alone gives the empty value under every column type, text included, and not a
    // text made of spaces.
    for (SheetColumnType type : allSheetColumnTypes())
        EXPECT_TRUE(CellValueParser::parse(QStringLiteral(" \t\n"), type).isEmpty()) << rawValue(type).toStdString();
}

// A date has to fit one whole pattern and exist in the calendar. 2/30/2024 fails month first
// because February has no 30th, and fails day first because there is no month 30.
TEST(CellValueTest, ParsesDatePatternsStrictlyInOrder)
{
    // The expansion of a two-digit year takes the current year as input, so the expectation goes
    // through the same helper; a century written out here could stop being right as years pass.
    const int thisYear = QDate::currentDate().year();
    // A date alone means local midnight, while a time with an offset means one instant: 12:30 at
    // +02:00 is 10:30 UTC, and 00:00 at -05:30 is 05:30 UTC. A time without seconds, hour 24 and
    // digits of other scripts give no value.
    const struct {
        const char16_t* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        { u"2024-03-05", localMidnight(2024, 3, 5) },
        { u" 2024-3-5 ", localMidnight(2024, 3, 5) },
        { u"3/5/2024", localMidnight(2024, 3, 5) }, // month first wins
        { u"13/5/2024", localMidnight(2024, 5, 13) }, // month 13 falls to day first
        { u"3/5/24", localMidnight(TimeStamps::expandTwoDigitYear(24, thisYear), 3, 5) },
        { u"12/31/99", localMidnight(TimeStamps::expandTwoDigitYear(99, thisYear), 12, 31) },
        { u"29.2.2024", localMidnight(2024, 2, 29) },
        { u"05.03.2024", localMidnight(2024, 3, 5) },
        { u"2024-03-05T12:30:00+02:00", utc(2024, 3, 5, 10, 30, 0) },
        { u"2024-03-05T00:00:00-05:30", utc(2024, 3, 5, 5, 30, 0) },
        { u"29.2.2023", std::nullopt },
        { u"2/30/2024", std::nullopt },
        { u"31/4/2024", std::nullopt },
        { u"2024-13-01", std::nullopt },
        { u"02024-03-05", std::nullopt },
        { u"2024-03-05 ", localMidnight(2024, 3, 5) },
        { u"2024-03-05x", std::nullopt },
        { u"5.3.24", std::nullopt },
        { u"2024-03-05T10:00Z", std::nullopt },
        { u"2024-03-05T24:00:00Z", std::nullopt },
        { u"2024-03-05t10:00:00z", std::nullopt },
        { u"\u0662\u0660\u0662\u0664-03-05", std::nullopt },
        { u"March 5, 2024", std::nullopt },
        { u"", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto date = CellValueParser::parseDate(c.text);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        // Ends the test on a mismatch, since the block below checks only date before it
        // dereferences both optionals.
        ASSERT_EQ(date.has_value(), c.expected.has_value()) << label;
        if (date) {
            EXPECT_EQ(*date, *c.expected) << label << " gave " << date->toString(Qt::ISODate).toStdString();
        }
    }
    // The order is compared along with the content, because the first pattern that fits decides an
    // ambiguous date. No dotted pattern has a two-digit year, which is why 5.3.24 is refused
    // above.
    EXPECT_EQ(
        CellValueParser::datePatterns(), QStringList({ "yyyy-MM-dd", "M/d/yyyy", "M/d/yy", "d.M.yyyy", "d/M/yyyy" }));
}

// Case and outer whitespace are ignored, but the word must match as a whole: "1" and "yes" are
// read, "1.0" and "yes!" are not.
TEST(CellValueTest, ReadsBooleanWords)
{
    for (const char16_t* word : { u"true", u"YES", u"y", u"1", u" Checked\n" })
        EXPECT_EQ(CellValueParser::parseBool(word), true) << QString::fromUtf16(word).toStdString();
    for (const char16_t* word : { u"FALSE", u"no", u"N", u"0", u"unchecked" })
        EXPECT_EQ(CellValueParser::parseBool(word), false) << QString::fromUtf16(word).toStdString();
    // No value is a third outcome, distinct from false, so an unknown word isn't taken for an
    // unchecked box.
    for (const char16_t* word : { u"", u"maybe", u"2", u"on", u"1.0", u"yes!" })
        EXPECT_FALSE(CellValueParser::parseBool(word).has_value()) << QString::fromUtf16(word).toStdString();
}

// Whole numbers up to 2^53 in size print all their digits; other values get eight significant
// digits in the %g manner. 12345678.9 therefore rounds to 12345679, while 123456789.5 has nine
// digits before the point and becomes 1.2345679e+08.
TEST(CellValueTest, FormatsNumbersIntegralOrG8)
{
    // Up to this bound a double holds every whole number exactly, and the bound itself still
    // prints in full. The next case adds 2 because 2^53 + 1 has no double of its own.
    const double twoTo53 = 9007199254740992.0;
    // Negative zero loses its sign. 0.0001 stays in plain form and 0.00001 does not, because %g
    // switches to an exponent below -4.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 3.0, "3" },
        { -0.0, "0" },
        { 2.5, "2.5" },
        { -42.0, "-42" },
        { 1.0 / 3.0, "0.33333333" },
        { 123456789.5, "1.2345679e+08" },
        { 12345678.9, "12345679" },
        { 1e16, "1e+16" },
        { twoTo53, "9007199254740992" },
        { -twoTo53, "-9007199254740992" },
        { twoTo53 + 2, "9.0071993e+15" },
        { 0.0001, "0.0001" },
        { 0.00001, "1e-05" },
        { std::numeric_limits<double>::infinity(), "inf" },
        { -std::numeric_limits<double>::infinity(), "-inf" },
        { std::numeric_limits<double>::quiet_NaN(), "nan" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellValueFormatter::numberText(c.value), QLatin1String(c.text)) << c.text;
}

// Display text is not trimmed, so " a " keeps its spaces. An error shows as a fixed code, the same
// text that the comparison tests match against "#div/0".
TEST(CellValueTest, DisplaysEveryCase)
{
    EXPECT_EQ(
        CellValueFormatter::displayText(CellValue::error(FormulaError::Kind::divideByZero)), QStringLiteral("#DIV/0"));
    EXPECT_EQ(CellValueFormatter::displayText(CellValue::error(FormulaError::Kind::invalidArgument)),
        QStringLiteral("#VALUE"));
    EXPECT_EQ(CellValueFormatter::displayText(CellValue::boolean(false)), QStringLiteral("false"));
    EXPECT_EQ(CellValueFormatter::displayText(CellValue::text(QStringLiteral(" a "))), QStringLiteral(" a "));
    EXPECT_EQ(CellValueFormatter::displayText(CellValue()), QString());
    EXPECT_EQ(
        CellValueFormatter::displayText(CellValue::date(localMidnight(2024, 3, 5))), QStringLiteral("2024-03-05"));
    // The year is padded to four digits, so the text keeps the shape of yyyy-MM-dd, the first
    // pattern the parser tries.
    EXPECT_EQ(CellValueFormatter::dateText(localMidnight(987, 1, 9)), QStringLiteral("0987-01-09"));
    // The day shown is the local day of the instant.
    const QDateTime lateLocal = QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::LocalTime);
    // The value is handed over in UTC, where its date can differ: 23:30 on 5 March at UTC-5 is
    // 04:30 on 6 March in UTC.
    EXPECT_EQ(CellValueFormatter::dateText(lateLocal.toUTC()), QStringLiteral("2024-03-05"));
}

// A reading converts on request and gives no value where the kind has no such meaning. Equality is
// strict about kinds, unlike the comparator's isEqual, which accepts number 1 and text "1" as
// equal.
TEST(CellValueTest, ReadingsAndValueEquality)
{
    // A number isn't true merely for being other than zero: 2 has no boolean reading, while 0
    // reads as false.
    EXPECT_FALSE(CellValue::number(2).boolValue().has_value());
    EXPECT_EQ(CellValue::number(0).boolValue(), false);
    EXPECT_EQ(CellValue::text(QStringLiteral(" 1e3 ")).numericValue(), 1000.0);
    // Wider than the parser, which leaves "inf" as text in a number column; the numeric reading of
    // that same text is infinity.
    EXPECT_EQ(CellValue::text(QStringLiteral("inf")).numericValue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(CellValue::boolean(true).numericValue(), 1.0);
    // Dates and numbers don't convert into each other, in either direction.
    EXPECT_FALSE(CellValue::date(localMidnight(2024, 3, 5)).numericValue().has_value());
    EXPECT_FALSE(CellValue::number(45000).dateValue().has_value());
    EXPECT_EQ(CellValue::text(QStringLiteral("2024-03-05")).dateValue(), localMidnight(2024, 3, 5));
    EXPECT_FALSE(CellValue::error(FormulaError::Kind::parse).boolValue().has_value());

    EXPECT_TRUE(CellValue().isBlank());
    // U+2028 is the Unicode line separator, so blank covers more than ASCII whitespace.
    EXPECT_TRUE(CellValue::text(QStringLiteral(" \u2028")).isBlank());
    // False and zero are values a cell holds, so neither counts as blank.
    EXPECT_FALSE(CellValue::boolean(false).isBlank());
    EXPECT_FALSE(CellValue::number(0).isBlank());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN differs even from itself, so a cell holding it can't be found by equality.
    EXPECT_NE(CellValue::number(nan), CellValue::number(nan));
    // The single character é and e followed by a combining accent are canonically equivalent, so a
    // comparison of raw code units would wrongly tell them apart.
    EXPECT_EQ(CellValue::text(QStringLiteral("\u00E9")), CellValue::text(QStringLiteral("e\u0301")));
    EXPECT_NE(CellValue::number(1), CellValue::text(QStringLiteral("1")));
    EXPECT_EQ(CellValue::date(utc(2024, 3, 5, 10, 0, 0)), CellValue::date(utc(2024, 3, 5, 10, 0, 0).toLocalTime()));
    EXPECT_NE(CellValue::error(FormulaError::Kind::parse), CellValue::error(FormulaError::Kind::invalidType));
}

// The result says where left stands against right, so 10 against text "9" is descending. When one
// side is blank and the other is 0 there is no order, and callers get an empty optional; two
// blanks are the same.
TEST(CellValueTest, ComparesAcrossKinds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CellValue march5 = CellValue::date(localMidnight(2024, 3, 5));
    const auto text = [](const char16_t* t) { return CellValue::text(QString::fromUtf16(t)); };
    // A number, boolean or date makes the other side be read as its own kind where possible, with
    // text comparison as the fallback, as for 1 against "abc". Texts ignore case, accents and
    // outer spaces and weigh digit runs as numbers, so "item 9" comes before "item 10". NaN gives
    // descending from either side, so swapping the operands doesn't flip that result.
    const struct {
        CellValue left;
        CellValue right;
        std::optional<Ordering> expected;
    } cases[] = {
        { CellValue::number(10), text(u"9"), Ordering::descending },
        { text(u"9"), CellValue::number(10), Ordering::ascending },
        { text(u"10"), text(u"9"), Ordering::descending },
        { text(u"b"), text(u"A"), Ordering::descending },
        { text(u"item 9"), text(u"item 10"), Ordering::ascending },
        { text(u"Apple"), text(u"apple"), Ordering::same },
        { text(u"\u00E9"), text(u"e"), Ordering::same },
        { text(u" x "), text(u"x"), Ordering::same },
        { CellValue(), text(u"  "), Ordering::same },
        { CellValue(), CellValue::number(0), std::nullopt },
        { CellValue::number(0), text(u""), std::nullopt },
        { march5, text(u"2024-03-06"), Ordering::ascending },
        { text(u"2024-03-06"), march5, Ordering::descending },
        { march5, text(u"soon"), Ordering::ascending }, // "2024-03-05" against "soon" as text
        // Two texts compare as text even when both read as dates (as dates this is ascending).
        { text(u"2024-03-06"), text(u"1/1/2025"), Ordering::descending },
        { CellValue::boolean(true), CellValue::number(1), Ordering::same },
        { CellValue::boolean(true), text(u"no"), Ordering::descending },
        { CellValue::boolean(false), text(u"checked"), Ordering::ascending },
        { CellValue::number(nan), CellValue::number(1), Ordering::descending },
        { CellValue::number(1), CellValue::number(nan), Ordering::descending },
        { CellValue::number(1), text(u"abc"), Ordering::ascending },
        { CellValue::number(2), CellValue::boolean(true), Ordering::descending },
        { CellValue::error(FormulaError::Kind::divideByZero), text(u"#div/0"), Ordering::same },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellValueComparator::compare(c.left, c.right), c.expected)
            << describe(c.left) << " vs " << describe(c.right);
}

// Follows the cross-kind comparison rather than the strict == of CellValue: an error equals its
// displayed code in any case. Blank against 0 has no order and so counts as unequal.
TEST(CellValueTest, FormulaEquality)
{
    const auto text = [](const char* t) { return CellValue::text(QString::fromLatin1(t)); };
    EXPECT_TRUE(CellValueComparator::isEqual(CellValue::number(1), text("1")));
    EXPECT_TRUE(CellValueComparator::isEqual(CellValue::boolean(true), text("yes")));
    EXPECT_TRUE(CellValueComparator::isEqual(text("ABC"), text("abc")));
    EXPECT_TRUE(CellValueComparator::isEqual(CellValue(), text("   ")));
    EXPECT_TRUE(CellValueComparator::isEqual(CellValue::error(FormulaError::Kind::divideByZero), text("#div/0")));
    EXPECT_FALSE(CellValueComparator::isEqual(CellValue(), CellValue::number(0)));
    EXPECT_FALSE(CellValueComparator::isEqual(text("a"), text("b")));
}

// Qt sets the process locale from the environment; the readers and the formatter must not
// follow it.
TEST(CellValueTest, DecimalCommaLocaleChangesNothing)
{
    // A null locale only queries. The returned pointer may refer to storage that a later setlocale
    // call overwrites, so the name is copied before the switch.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // On failure setlocale returns null and changes nothing, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Without a comma in force the checks below would pass and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // A default-constructed QLocale takes on the current default, so this has to come before
    // setDefault.
    const QLocale previousQtLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // A reader that followed the C locale would stop at the point and take 3.5 for 3, and would
    // take "1,5" for 1.5.
    EXPECT_EQ(CellValueParser::parse(QStringLiteral("3.5"), SheetColumnType::number), CellValue::number(3.5));
    EXPECT_EQ(
        CellValueParser::parse(QStringLiteral("1,5"), SheetColumnType::number), CellValue::text(QStringLiteral("1,5")));
    EXPECT_EQ(CellValue::text(QStringLiteral("2.25")).numericValue(), 2.25);
    // Type inference and the field validator are separate entry points for numbers, so each is
    // held to the same decimal point.
    EXPECT_EQ(Cell::inferType(u"2.25"), CellType::number);
    EXPECT_EQ(Cell::inferType(u"2,25"), CellType::text);
    EXPECT_EQ(FieldValueValidator::normalizedNumberText(u" 3.50 "), QStringLiteral("3.50"));
    EXPECT_FALSE(FieldValueValidator::normalizedNumberText(u"3,50").has_value());
    EXPECT_TRUE(FieldValueValidator::isAcceptableNumberInput(u"-12.5"));
    // Output needs the point too, since "2,5" would not be read back as a number.
    EXPECT_EQ(CellValueFormatter::numberText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(CellValueFormatter::numberText(1.0 / 3.0), QStringLiteral("0.33333333"));
    EXPECT_EQ(CellValueFormatter::numberText(1234567.0), QStringLiteral("1234567"));
    EXPECT_EQ(CellValueParser::parseDate(u"5.3.2024"), localMidnight(2024, 3, 5));
    EXPECT_EQ(CellValueParser::parseDate(u"3/5/2024"), localMidnight(2024, 3, 5));
    EXPECT_EQ(CellValueFormatter::dateText(localMidnight(2024, 3, 5)), QStringLiteral("2024-03-05"));

    // The checks after setDefault are EXPECT ones, which carry on after a failure, so the restore
    // is reached even when one of them fails.
    QLocale::setDefault(previousQtLocale);
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
