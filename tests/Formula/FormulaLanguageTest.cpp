// Tokens and syntax trees of formula text.
#include "Formula/FormulaParser.h"
#include "Formula/FormulaTokenizer.h"
#include "Model/FormulaError.h"

#include <gtest/gtest.h>

#include <optional>

namespace zavovoz {
namespace {

using Kind = FormulaToken::Kind;
using ErrorKind = FormulaError::Kind;

// The kind shows as a prefix or as the sign itself, so a number, a name and a string with the same
// characters stay distinct in the tables: n:1 is not s:1. Two spellings of one operator give the
// same text because they share a kind. The switch has no default, which lets compilers warn when a
// new kind has no case here.
QString describe(const FormulaToken& token)
{
    switch (token.kind()) {
    case Kind::number:
        return QStringLiteral("n:") + QString::number(token.numberValue());
    case Kind::identifier:
        return QStringLiteral("id:") + token.text();
    case Kind::fieldReference:
        return QStringLiteral("f:") + token.text();
    case Kind::string:
        return QStringLiteral("s:") + token.text();
    case Kind::plus:
        return QStringLiteral("+");
    case Kind::minus:
        return QStringLiteral("-");
    case Kind::multiply:
        return QStringLiteral("*");
    case Kind::divide:
        return QStringLiteral("/");
    case Kind::leftParen:
        return QStringLiteral("(");
    case Kind::rightParen:
        return QStringLiteral(")");
    case Kind::colon:
        return QStringLiteral(":");
    case Kind::comma:
        return QStringLiteral(",");
    case Kind::dot:
        return QStringLiteral(".");
    case Kind::ampersand:
        return QStringLiteral("&");
    case Kind::equal:
        return QStringLiteral("=");
    case Kind::notEqual:
        return QStringLiteral("<>");
    case Kind::lessThan:
        return QStringLiteral("<");
    case Kind::lessThanOrEqual:
        return QStringLiteral("<=");
    case Kind::greaterThan:
        return QStringLiteral(">");
    case Kind::greaterThanOrEqual:
        return QStringLiteral(">=");
    }
    return {};
}

// Tokens joined by spaces, or the error's display text.
QString tokens(const QString& formula)
{
    // The tokenizer reports an error by throwing, so a formula that fails gives only the error
    // text and none of the tokens read before it.
    try {
        QStringList parts;
        for (const FormulaToken& token : FormulaTokenizer::tokenize(formula))
            parts.append(describe(token));
        return parts.join(u' ');
    } catch (const FormulaError& error) {
        return FormulaError::displayText(error.kind());
    }
}

// Nodes are written out recursively, so this is meant for small trees and not for the long chains
// tested below.
QString describe(const FormulaAST& node)
{
    switch (node.kind()) {
    case FormulaAST::Kind::number:
        return QString::number(node.numberValue());
    case FormulaAST::Kind::text:
        return u'"' + node.text() + u'"';
    case FormulaAST::Kind::boolean:
        return node.boolValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FormulaAST::Kind::cell:
        return node.address().a1Reference();
    case FormulaAST::Kind::field:
        return u'{' + node.text() + u'}';
    case FormulaAST::Kind::binary:
        // Every binary node gets its parentheses, needed or not, so the grouping chosen by the
        // parser can be read from the text: 1+2&3 becomes ((1 + 2) & 3).
        return u'(' + describe(node.left()) + u' ' + node.text() + u' ' + describe(node.right()) + u')';
    // Aggregates are nodes of their own and are written with square brackets, which sets them
    // apart from ordinary calls with round ones. Their source is either a cell range or a link
    // field, the latter with an optional target field.
    case FormulaAST::Kind::function: {
        const FormulaAggregateSource& source = node.source();
        if (source.kind == FormulaAggregateSource::Kind::range)
            return node.text() + u'[' + source.range.start.a1Reference() + u':' + source.range.end.a1Reference() + u']';
        return node.text() + QStringLiteral("[{") + source.linkField + u'}'
            + (source.targetField ? QStringLiteral(".{") + *source.targetField + u'}' : QString()) + u']';
    }
    case FormulaAST::Kind::call: {
        QStringList args;
        for (const FormulaAST& arg : node.children())
            args.append(describe(arg));
        return node.text() + u'(' + args.join(u',') + u')';
    }
    }
    return {};
}

// A formula that does not parse gives the error's display text, so one table can hold both trees
// and errors. Errors thrown while tokenizing arrive here as well.
QString tree(const QString& formula)
{
    try {
        return describe(FormulaParser::parseFormula(formula));
    } catch (const FormulaError& error) {
        return FormulaError::displayText(error.kind());
    }
}

struct LanguageCase {
    const char* formula;
    const char* expected;
};

TEST(FormulaTokenizer, TokenizesTheLanguage)
{
    // Only an equals sign at the very start is dropped; after a space it stays a token. There is
    // no exponent form, so 1e3 is the number 1 and the name E3. Two-character operators need their
    // characters side by side, hence 1! =2 fails, and 1===2 is read as == followed by =. Field
    // names lose their outer spaces and must not be empty. A string may close with a straight or a
    // curly quote whichever opened it, but the closing curly quote cannot open one.
    const LanguageCase cases[] = {
        { "", "" },
        { "=", "" },
        { "=1.5.2", "#PARSE" },
        { "=.5", "n:0.5" },
        { "=5.", "n:5" },
        { "=A1.B2", "id:A1 . id:B2" },
        { "=1e3", "n:1 id:E3" },
        { "=a1+b2", "id:A1 + id:B2" },
        { "={ Unit price }", "f:Unit price" },
        { "={}", "#PARSE" },
        { "={   }", "#PARSE" },
        { "={Price", "#PARSE" },
        { "=\u201Ccurly\u201D", "s:curly" },
        { "=\"mixed\u201D", "s:mixed" },
        { "=\"\\\"b\"", "s:\"b" },
        { "=\"a\\\\b\"", "s:a\\b" },
        { "=\"open", "#PARSE" },
        { "=\"ends\\", "#PARSE" },
        { "=1==2", "n:1 = n:2" },
        { "=1===2", "n:1 = = n:2" },
        { "=1<>2", "n:1 <> n:2" },
        { "=1!=2", "n:1 <> n:2" },
        { "=1! =2", "#UNSUPPORTED" },
        { "=1<=2>=3<4>5", "n:1 <= n:2 >= n:3 < n:4 > n:5" },
        { "=$A$1", "#UNSUPPORTED" },
        { "=10%", "#UNSUPPORTED" },
        { "=2^3", "#UNSUPPORTED" },
        { "=A_1", "#UNSUPPORTED" },
        { "=\u201D", "#UNSUPPORTED" },
        { " =1", "= n:1" },
        { "=SUM(A1:B2)", "id:SUM ( id:A1 : id:B2 )" },
        { "=stra\u00DFe", "id:STRASSE" },
        { "=\u00BD", "#PARSE" }, // a vulgar fraction is numeric but no C number
        { "=caf\u0065\u0301", "id:CAFE\u0301" },
        { "=1\r\n+\t2", "n:1 + n:2" },
        { "=\"x\" & {a}", "s:x & f:a" },
    };
    for (const LanguageCase& c : cases)
        EXPECT_EQ(tokens(QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;
}

TEST(FormulaParser, ParsesPrecedenceCallsAndAggregates)
{
    // Comparison binds loosest, then &, then plus and minus, then times and divide; equal ranks
    // group from the left. A unary minus becomes a multiplication by -1 and binds tighter than *,
    // so -2*3 is ((-1 * 2) * 3); there is no unary plus. An aggregate takes exactly one source: a
    // single cell becomes the range A1:A1, and corners keep the order in which they were written.
    // TODAY() parses although the evaluator does not support it, since the parser does not check
    // function names.
    const LanguageCase cases[] = {
        { "=", "#PARSE" },
        { "=1 2", "#PARSE" },
        { "=)", "#PARSE" },
        { "=A1:B2", "#PARSE" },
        { "=1-2-3", "((1 - 2) - 3)" },
        { "=2*3+4", "((2 * 3) + 4)" },
        { "=1+2&3", "((1 + 2) & 3)" },
        { "=1&2=12", "((1 & 2) = 12)" },
        { "=1<2=TRUE", "((1 < 2) = TRUE)" },
        { "=--5", "(-1 * (-1 * 5))" },
        { "=-2*3", "((-1 * 2) * 3)" },
        { "=2*-3", "(2 * (-1 * 3))" },
        { "=-(1+2)", "(-1 * (1 + 2))" },
        { "=+5", "#PARSE" },
        { "=(1)", "1" },
        { "=((1)", "#PARSE" },
        { "=sum(b2:a1)", "SUM[B2:A1]" },
        { "=SUM(A1)", "SUM[A1:A1]" },
        { "=SUM(A1,B1)", "#PARSE" },
        { "=SUM(1+2)", "#PARSE" },
        { "=SUM()", "#PARSE" },
        { "=COUNT({Tasks})", "COUNT[{Tasks}]" },
        { "=SUM({Tasks}.{Hours})", "SUM[{Tasks}.{Hours}]" },
        { "=SUM({Tasks}.Hours)", "#PARSE" },
        { "=IF(A1>1,\"big\",\"small\")", "IF((A1 > 1),\"big\",\"small\")" },
        { "=IF(A1,,2)", "#PARSE" },
        { "=IF(A1,2,)", "#PARSE" },
        { "=TODAY()", "TODAY()" },
        { "=TRUE", "TRUE" },
        { "=true", "TRUE" },
        { "=TRUE()", "TRUE()" },
        { "=A0", "#PARSE" },
        { "=PRICE", "#PARSE" },
        { "={Price}*2", "({Price} * 2)" },
        { "={Tasks}.{Hours}", "#PARSE" },
    };
    for (const LanguageCase& c : cases)
        EXPECT_EQ(tree(QString::fromUtf8(c.formula)), QString::fromUtf8(c.expected)) << c.formula;
}

// Deep nesting must end in the parse error, not in a stack overflow; a long flat chain of
// operators is no nesting and parses.
TEST(FormulaParser, RefusesNestingBeyondTheLimitButNotLongChains)
{
    const QString minuses = u'=' + QString(5000, u'-') + u'1';
    const QString parens = u'=' + QString(5000, u'(') + u'1' + QString(5000, u')');
    // Calls count towards the nesting like parentheses and minuses, so each of the three gets a
    // formula of its own.
    QString calls = QStringLiteral("=");
    for (int i = 0; i < 5000; ++i)
        calls += QStringLiteral("LEN(");
    calls += u'1' + QString(5000, u')');
    for (const QString& formula : { minuses, parens, calls })
        EXPECT_EQ(tree(formula), QStringLiteral("#PARSE")) << formula.left(12).toStdString();

    // The two kinds are mixed here, 50 minuses around 50 parentheses, which makes 100 levels and
    // stays below the limit of 200.
    const QString modest = u'=' + QString(50, u'-') + QString(50, u'(') + u'1' + QString(50, u')');
    EXPECT_NE(tree(modest), QStringLiteral("#PARSE"));

    // Starting with &, the operators alternate, and + binds tighter. The tree is therefore a chain
    // of 2500 joins leaning to the left, each with a small sum on its right.
    QString chain = QStringLiteral("=1");
    for (int i = 0; i < 5000; ++i)
        chain += i % 2 ? QStringLiteral("+1") : QStringLiteral("&1");
    const FormulaAST parsed = FormulaParser::parseFormula(chain);
    // Copying, comparing and destroying the deep tree are part of the test, as each of them could
    // overflow the stack if it went down level by level.
    const FormulaAST copy = parsed;
    EXPECT_EQ(copy, parsed);
    // The short formula shows the grouping that the long chain relies on: the sum in the middle is
    // formed before either join.
    EXPECT_EQ(tree(QStringLiteral("=1&2+3&4")), QStringLiteral("((1 & (2 + 3)) & 4)"));
}

TEST(FormulaError, DisplayTextsReadBack)
{
    // The match is exact, letter case included. A text that starts with # but is not known reads
    // as a parse error, while one without # is no error text at all and gives nullopt.
    EXPECT_EQ(FormulaError::kindFromDisplayText(u"#DIV/0"), ErrorKind::divideByZero);
    EXPECT_EQ(FormulaError::kindFromDisplayText(u"#div/0"), ErrorKind::parse);
    EXPECT_EQ(FormulaError::kindFromDisplayText(u"#N/A"), ErrorKind::parse);
    EXPECT_EQ(FormulaError::kindFromDisplayText(u"DIV/0"), std::nullopt);
    // The round trip over all kinds also proves that no two of them share a display text, since
    // one of the two would then come back as the other.
    for (ErrorKind kind : FormulaError::allKinds())
        EXPECT_EQ(FormulaError::kindFromDisplayText(FormulaError::displayText(kind)), kind);
}

} // namespace
} // namespace zavovoz
