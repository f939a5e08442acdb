#include "Support/TextServices.h"

#include <gtest/gtest.h>

using zavovoz::TextServices;

TEST(TextServices, TrimsUnicodeWhiteSpaceAndLineBreaks)
{
    EXPECT_EQ(TextServices::trimmed(u"\u00A0\t a b \r\n\u2028\u3000"), QStringLiteral("a b"));
    EXPECT_EQ(TextServices::trimmed(u"\u200Bx"), QString::fromUtf16(u"\u200Bx")); // zero width space is not white space
    EXPECT_TRUE(TextServices::isBlank(u" \u0085\u2029"));
    EXPECT_TRUE(TextServices::isBlank(u""));
    EXPECT_FALSE(TextServices::isBlank(u" . "));
}

TEST(TextServices, FoldsCaseAndDiacritics)
{
    EXPECT_EQ(TextServices::folded(u"ÄpFEL"), TextServices::folded(u"apfel"));
    EXPECT_EQ(TextServices::folded(u"Crème Brûlée"), QStringLiteral("creme brulee"));
    // Precomposed and decomposed forms fold to the same key.
    EXPECT_EQ(TextServices::folded(u"\u00E9"), TextServices::folded(u"e\u0301"));
    EXPECT_NE(TextServices::folded(u"a"), TextServices::folded(u"b"));
}

TEST(TextServices, SplitsGraphemeClusters)
{
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    const QString text = QStringLiteral("a") + family + QString::fromUtf16(u"e\u0301");
    const QStringList parts = TextServices::graphemes(text);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1], family);
    EXPECT_EQ(TextServices::graphemeCount(text), 3);
    EXPECT_EQ(TextServices::graphemeCount(u""), 0);
}

TEST(TextServices, ComparesNaturally)
{
    const struct {
        const char16_t* left;
        const char16_t* right;
        int order;
    } cases[] = {
        { u"item 9", u"item 10", -1 },
        { u"Apple", u"apple", 0 },
        { u"é", u"e", 0 },
        { u"a2b", u"a02b", 0 },
        { u"b", u"a", 1 },
        { u"", u"a", -1 },
        { u"x100000000000000000000001", u"x100000000000000000000002", -1 },
        { u"Z", u"a", 1 },
    };
    for (const auto& c : cases) {
        const int result = TextServices::naturalCompare(c.left, c.right);
        EXPECT_EQ((result > 0) - (result < 0), c.order) << QString::fromUtf16(c.left).toStdString();
    }
}
