// Shifting the A1 references of formula text for fill.
#include "Formula/FormulaReferenceAdjuster.h"

#include <gtest/gtest.h>

#include <limits>

namespace zavovoz {
namespace {

struct AdjusterCase {
    const char* formula;
    qint64 rows;
    qint64 columns;
    const char* expected;
};

TEST(FormulaReferenceAdjuster, ShiftsRelativeReferencesOnly)
{
    constexpr qint64 huge = std::numeric_limits<qint64>::max();
    const AdjusterCase cases[] = {
        { "A1+b01", 0, 0, "A1+b01" },
        { "A1", 1, 0, "A1" },
        { "=A1", 1, 0, "=A2" },
        { "=$A1+A$1+$A$1+a1+A01", 1, 0, "=$A2+A$1+$A$1+A2+A2" },
        { "=SUM(A1:B2)", 1, 0, "=SUM(A2:B3)" },
        { "=A3", -5, 0, "=A1" },
        { "=B7", 0, -3, "=A7" },
        { "=A0+A$0", 0, 1, "=B1+B$0" },
        { "=A99999999999999999999", 1, 0, "=A99999999999999999999" },
        { "=ABCD1+A1B+x.A1+A1.5+A1_", 1, 0, "=ABCD1+A1B+x.A1+A1.5+A1_" },
        { "=SUM(AB1)+ZZZ9", 1, 1, "=SUM(AC2)+AAAA10" },
        { "=\"A1\"&\u201CA1\u201D&\"x\\\"A1\"&A1", 1, 0, "=\"A1\"&\u201CA1\u201D&\"x\\\"A1\"&A2" },
        { "=\u201CA1\"&A1", 1, 0, "=\u201CA1\"&A2" },
        { "={A1 field}+A1", 1, 0, "={A1 field}+A2" },
        { "={A1 open", 1, 0, "={A1 open" },
        { "=\"open A1", 1, 0, "=\"open A1" },
        { "=\u00C9A1+A1", 1, 0, "=\u00C9A1+A2" },
        // Letters that upper-case to A to Z name the column the formula reader reads there.
        { "=\u017F1", 1, 0, "=S2" },
        { "=\u01311+A1", 1, 0, "=I2+A2" },
        { "=A\u0661+A1", 1, 0, "=A\u0661+A2" },
        { "=A1", huge, 0, "=A9223372036854775807" },
        { "=A9223372036854775807", 1, 0, "=A9223372036854775807" },
        { "=A5", std::numeric_limits<qint64>::min(), 0, "=A1" },
        { "=C5", 0, std::numeric_limits<qint64>::min(), "=A5" },
    };
    for (const AdjusterCase& c : cases) {
        EXPECT_EQ(FormulaReferenceAdjuster::shiftReferences(QString::fromUtf8(c.formula), c.rows, c.columns),
            QString::fromUtf8(c.expected))
            << c.formula << " by " << c.rows << "," << c.columns;
    }
}

TEST(FormulaReferenceAdjuster, ReadsReferencesAtAPosition)
{
    const QStringList text = { "=", "$", "b", "$", "1", "2", "+", "x" };
    const std::optional<FormulaReferenceAdjuster::Reference> reference
        = FormulaReferenceAdjuster::readReference(text, 1);
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(reference->column, 2);
    EXPECT_EQ(reference->row, 12);
    EXPECT_TRUE(reference->columnAbsolute);
    EXPECT_TRUE(reference->rowAbsolute);
    EXPECT_EQ(reference->end, 6);
    EXPECT_FALSE(FormulaReferenceAdjuster::readReference(text, 2).has_value()); // "$" before it
    EXPECT_TRUE(FormulaReferenceAdjuster::isReferenceBoundary(text, 6));
    EXPECT_TRUE(FormulaReferenceAdjuster::isReferenceBoundary(text, 8));
    EXPECT_FALSE(FormulaReferenceAdjuster::isReferenceBoundary(text, 7));
    qsizetype position = 0;
    EXPECT_FALSE(FormulaReferenceAdjuster::consume(u"$", text, position));
    EXPECT_TRUE(FormulaReferenceAdjuster::consume(u"=", text, position));
    EXPECT_EQ(position, 1);
}

} // namespace
} // namespace zavovoz
