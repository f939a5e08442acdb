/*
 * Checks, on plain strings and without a grid, which part of a formula the caret belongs to and
 * how a picked range is written as text. A case gives the formula and a caret offset; the helpers
 * turn the span found into the text it covers, so that the expectations read as formula fragments.
 */
#include "Grid/GridFormulaReferences.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

const GridFormulaReferences::FunctionNames functionNames { { "SUM", "AVERAGE", "MIN", "MAX", "COUNT" },
    { "IF", "IFERROR", "LEFT", "RIGHT", "MID", "LEN", "TRIM", "UPPER", "LOWER", "CONCATENATE", "SUBSTITUTE", "FIND",
        "ISBLANK", "CHECKURL" } };

// The text of the span, or "<none>".
QString spanText(const QString& text, qsizetype caret)
{
    const std::optional<GridTextSpan> span = GridFormulaReferences::referenceSpan(text, caret, functionNames);
    return span ? text.mid(span->location, span->length) : QStringLiteral("<none>");
}

QString highlightText(const QString& text, qsizetype caret)
{
    const std::optional<GridTextSpan> span = GridFormulaReferences::highlightSpan(text, caret, functionNames);
    return span ? text.mid(span->location, span->length) : QStringLiteral("<none>");
}

} // namespace

TEST(GridFormulaReferences, TheSpanFollowsTheKindOfFormula)
{
    struct Case {
        QString text;
        qsizetype caret;
        QString span;
    };
    // Spans keep their blanks. In "=IF(A1>3, B2, C3)" the caret at 11 stands in the argument from
    // offset 9 up to 12, which is " B2". Commas inside quotes or a nested call do not split
    // arguments, and for SUM, AVERAGE and CHECKURL the caret may even stand outside the
    // parentheses.
    const QList<Case> cases {
        { "=SUM(", 5, "" },
        { "=sum(A1:B2", 10, "A1:B2" },
        { "=AVERAGE(B2:B5)+1", 3, "B2:B5" },
        { "=CHECKURL(B2)", 0, "B2" },
        { "=AI.PROMPT(\"a, b\", C3)", 20, " C3" },
        { "=AI.PROMPT(\"no range\")", 5, "<none>" },
        { "=IF(A1>3, B2, C3)", 11, " B2" },
        { "=IF(A1>3, B2, C3)", 5, "A1>3" },
        { "=IF(A1>3, B2, C3)", 2, "<none>" },
        { "=IF(LEFT(A1, 2), B2", 19, " B2" },
        { "=IF(\"x, y\", B2", 6, "<none>" },
        { "=A1+B2", 3, "<none>" },
        { "plain text", 4, "<none>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(spanText(c.text, c.caret), c.span) << qPrintable(c.text) << " caret " << c.caret;
}

TEST(GridFormulaReferences, TheHighlightIsTheTrimmedSpanWhenItReadsAsARange)
{
    // The same caret gives " B2" as a span and "B2" as a highlight. "A1>3" is a span but no range,
    // so it gets no highlight.
    EXPECT_EQ(highlightText("=IF(A1>3, B2, C3)", 11), "B2");
    EXPECT_EQ(highlightText("=IF(A1>3, B2, C3)", 5), "<none>");
    EXPECT_EQ(highlightText("=SUM(", 5), "<none>");
    EXPECT_EQ(highlightText("=SUM( B5:A2 ", 5), "B5:A2");
}

TEST(GridFormulaReferences, ReferenceTextNormalisesTheCorners)
{
    EXPECT_EQ(GridFormulaReferences::referenceText(CellAddress(5, 3), CellAddress(5, 3)), "C5");
    EXPECT_EQ(GridFormulaReferences::referenceText(CellAddress(9, 4), CellAddress(5, 3)), "C5:D9");
    // Rows and columns are ordered separately: rows 2 and 7 with columns 28 and 1 give A2 as the
    // first corner and AB7 as the last, since 28 is 26 + 2.
    EXPECT_EQ(GridFormulaReferences::referenceText(CellAddress(2, 28), CellAddress(7, 1)), "A2:AB7");
}

TEST(GridFormulaReferences, EscapedQuotesDoNotEndQuotedText)
{
    // The formula itself reads =IF("a\"b", B2. Offset 8 lies just after the escaped quote and is
    // still quoted; the quote at 9 ends the text.
    const QString text = QStringLiteral("=IF(\"a\\\"b\", B2");
    EXPECT_TRUE(GridFormulaReferences::isInsideQuotedText(text, 8));
    EXPECT_FALSE(GridFormulaReferences::isInsideQuotedText(text, text.size()));
    EXPECT_EQ(spanText(text, text.size()), " B2");
}
