/*
 * Keeps apart three questions about number input: whether a text may stand while it is being
 * typed, whether it is an unfinished number, and what text a finished entry yields. Typing is held
 * to a narrower form than the finished entry, which may have outer spaces or a hex prefix.
 */
#include "Model/FieldValueValidator.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

TEST(FieldValueValidatorTest, AcceptsNumbersAndUnfinishedNumbersOnly)
{
    // Partial means that more typing could complete it: "1e" can grow into 1e5, while "1..2e" is
    // broken before the exponent. "5." and ".5" already read as numbers, so they are acceptable
    // without being partial.
    const struct {
        const char16_t* text;
        bool acceptable;
        bool partial;
    } cases[] = {
        { u"", true, true },
        { u"12", true, false },
        { u"-12.5", true, false },
        { u"1e5", true, false },
        { u"1E-3", true, false },
        { u"5.", true, false },
        { u".5", true, false },
        { u"+", true, true },
        { u"-", true, true },
        { u".", true, true },
        { u"-.", true, true },
        { u"1e", true, true },
        { u"1.5E+", true, true },
        { u"2e-", true, true },
        { u".e", false, false },
        { u"1.2.3", false, false },
        { u"1e5e", false, false },
        { u"--1", false, false },
        { u"e5", false, false },
        { u"1e+5x", false, false },
        { u" 1", false, false },
        { u"1 ", false, false },
        { u"1,000", false, false },
        { u"0x1A", false, false },
        { u"inf", false, false },
        { u"1e400", false, false },
        { u"1.2e", true, true },
        { u"1..2e", false, false },
    };
    for (const auto& c : cases) {
        const std::string label = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(FieldValueValidator::isAcceptableNumberInput(c.text), c.acceptable) << label;
        EXPECT_EQ(FieldValueValidator::isPartialNumberInput(c.text), c.partial) << label;
    }
    // Digits of other scripts count as numerals for the partial check alone.
    EXPECT_TRUE(FieldValueValidator::isPartialNumberInput(u"\u0661e"));
    EXPECT_FALSE(FieldValueValidator::isAcceptableNumberInput(u"\u0661e"));
}

TEST(FieldValueValidatorTest, NormalisedTextKeepsTheTrimmedInput)
{
    // The text is checked as a number but returned as typed, so the final zero of 3.50 survives.
    EXPECT_EQ(FieldValueValidator::normalizedNumberText(u" 3.50 "), QStringLiteral("3.50"));
    EXPECT_EQ(FieldValueValidator::normalizedNumberText(u"0x1A"), QStringLiteral("0x1A"));
    EXPECT_EQ(FieldValueValidator::normalizedNumberText(u"+5"), QStringLiteral("+5"));
    // Blank input yields an empty text, which is still a value; unreadable input yields none, and
    // callers have to tell the two apart.
    EXPECT_EQ(FieldValueValidator::normalizedNumberText(u"   "), QString());
    for (const char16_t* text : { u"abc", u"1e400", u"inf", u"nan", u"1,5" })
        EXPECT_FALSE(FieldValueValidator::normalizedNumberText(text).has_value())
            << QString::fromUtf16(text).toStdString();
}

} // namespace
