#include "Support/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

using zavovoz::NumberText;

namespace {

struct ParseCase {
    const char* text;
    bool accepted;
    double value;
};

const ParseCase parseCases[] = {
    { "1", true, 1 },
    { "+5", true, 5 },
    { "-2.5", true, -2.5 },
    { "1e3", true, 1000 },
    { "1E-2", true, 0.01 },
    { ".5", true, 0.5 },
    { "5.", true, 5 },
    { "0x10", true, 16 },
    { "0x1p4", true, 16 },
    { " 1", false, 0 },
    { "1 ", false, 0 },
    { "1,5", false, 0 },
    { "1,000", false, 0 },
    { "", false, 0 },
    { "abc", false, 0 },
    { "1e", false, 0 },
    { "\t2", false, 0 },
    { "٣", false, 0 },
    { "-.5", true, -0.5 },
    { "+", false, 0 },
    { "- 1", false, 0 },
    { "Item 1", false, 0 },
    { "Nancy", false, 0 },
    { "nan(1)", true, std::nan("") },
    { "-Infinity", true, -HUGE_VAL },
    { "infinite", false, 0 },
    // Longer than any stack copy the reader keeps.
    { "0.0000000000000000000000000000000000000000000000000000000000000000000000025", true, 2.5e-72 },
    { "1.0000000000000000000000000000000000000000000000000000000000000000000000000x", false, 0 },
};

void expectParses(const ParseCase& c)
{
    const auto value = NumberText::parseCLocale(QString::fromUtf8(c.text));
    EXPECT_EQ(value.has_value(), c.accepted) << c.text;
    if (value && c.accepted) {
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(*value)) << c.text;
        else
            EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
}

} // namespace

TEST(NumberText, ParsesWholeCLiteralsOnly)
{
    for (const auto& c : parseCases)
        expectParses(c);
}

// Short decimals take a path of their own; every one must come out as the C reader's value.
TEST(NumberText, DecimalsReadExactlyAsTheCReaderReadsThem)
{
    for (const char* text : { "0.1", "3.5", "007", "123456789012345", "1234567890123456", "0.000000000000001",
             "99999999999999.9", "12.345678901234", "0.30000000000000004", "4.35", "1e-7" }) {
        const auto value = NumberText::parseCLocale(QString::fromLatin1(text));
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_EQ(*value, std::strtod(text, nullptr)) << text;
    }
    for (const char* text : { ".", "1.2.3", "1.-2" })
        EXPECT_FALSE(NumberText::parseCLocale(QString::fromLatin1(text)).has_value()) << text;
}

TEST(NumberText, InfinityAndNanAreReadButNotFinite)
{
    for (const char* text : { "inf", "-infinity", "nan", "NaN", "INF" }) {
        EXPECT_TRUE(NumberText::parseCLocale(QString::fromLatin1(text)).has_value()) << text;
        EXPECT_FALSE(NumberText::parseFinite(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(NumberText, IgnoresDecimalCommaProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    for (const auto& c : parseCases)
        expectParses(c);
    EXPECT_EQ(NumberText::formatG8(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(NumberText::shortestRoundTrip(2.25), QStringLiteral("2.25"));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, FormatsLikePrintfG8)
{
    const struct {
        double value;
        const char* g8;
        const char* display;
        const char* shortest;
    } cases[] = {
        { 1.0 / 3.0, "0.33333333", "0.33333333", "0.3333333333333333" },
        { 1e20, "1e+20", "1e+20", "1e+20" },
        { 2.0, "2", "2", "2.0" },
        { -0.0, "-0", "0", "-0.0" },
        { 123456789.0, "1.2345679e+08", "123456789", "123456789.0" },
        { 9007199254740992.0, "9.0071993e+15", "9007199254740992", "9007199254740992.0" },
        { 9007199254740994.0, "9.0071993e+15", "9.0071993e+15", "9007199254740994.0" },
        { 1e16, "1e+16", "1e+16", "1e+16" },
        { 0.0001, "0.0001", "0.0001", "0.0001" },
        { 0.00001, "1e-05", "1e-05", "1e-05" },
        { std::numeric_limits<double>::infinity(), "inf", "inf", "inf" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::formatG8(c.value), QString::fromLatin1(c.g8)) << c.g8;
        EXPECT_EQ(NumberText::shortestRoundTrip(c.value), QString::fromLatin1(c.shortest)) << c.shortest;
        EXPECT_EQ(NumberText::formatDisplay(c.value), QString::fromLatin1(c.display)) << c.display;
    }
    // 1e20 is integral but beyond 2^53, so it is shown in the %.8g form.
    EXPECT_EQ(NumberText::formatDisplay(1e20), QStringLiteral("1e+20"));
    EXPECT_EQ(NumberText::formatDisplay(-42.0), QStringLiteral("-42"));
    EXPECT_EQ(NumberText::formatDisplay(2.5), QStringLiteral("2.5"));
}

TEST(NumberText, SaturatesInsteadOfOverflowing)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_EQ(NumberText::saturatingAdd(max, 1), max);
    EXPECT_EQ(NumberText::saturatingAdd(min, -1), min);
    EXPECT_EQ(NumberText::saturatingAdd(40, 2), 42);
    EXPECT_EQ(NumberText::saturatingToInt64(1e300), max);
    EXPECT_EQ(NumberText::saturatingToInt64(-1e300), min);
    EXPECT_EQ(NumberText::saturatingToInt64(std::nan("")), 0);
    EXPECT_EQ(NumberText::saturatingToInt64(-3.9), -3);
}
