/*
 * Builds the tree with two stacks, one of finished operands and one of operators and open groups
 * that still wait for something. parse() switches between readOperand() and readOperator() by
 * m_expectOperand, so two operands or two binary operators in a row cannot pass. Each finished
 * value goes through finishPrimary(), which applies waiting minus signs; reduceTo() folds binary
 * operators and closeGroup() ends parentheses and calls. Aggregate arguments bypass the stacks and
 * are read directly from the tokens. Errors leave through fail(), which throws.
 */
#include "Formula/FormulaParser.h"

#include "Formula/FormulaTokenizer.h"
#include "Model/FormulaError.h"

#include <iterator>
#include <optional>
#include <utility>

namespace zavovoz {

namespace {

using Kind = FormulaToken::Kind;

[[noreturn]] void fail() { throw FormulaError(FormulaError::Kind::parse); }

// These names take a cell range or a link field as their argument; other names followed by a
// parenthesis become calls with expression arguments. The comparison is exact, including case.
bool isAggregateName(const QString& name)
{
    return name == u"SUM" || name == u"AVERAGE" || name == u"MIN" || name == u"MAX" || name == u"COUNT"
        || name == u"COUNTA";
}

// The level (1 comparison, 2 concatenation, 3 additive, 4 multiplicative) and the tree's
// operator text of a binary operator token.
std::optional<std::pair<int, QString>> binaryOperator(Kind kind)
{
    // Tokens without a level, such as a colon or a dot, give no value, which readOperator() turns
    // into a parse error.
    switch (kind) {
    case Kind::equal:
        return std::pair(1, QStringLiteral("="));
    case Kind::notEqual:
        return std::pair(1, QStringLiteral("<>"));
    case Kind::lessThan:
        return std::pair(1, QStringLiteral("<"));
    case Kind::lessThanOrEqual:
        return std::pair(1, QStringLiteral("<="));
    case Kind::greaterThan:
        return std::pair(1, QStringLiteral(">"));
    case Kind::greaterThanOrEqual:
        return std::pair(1, QStringLiteral(">="));
    case Kind::ampersand:
        return std::pair(2, QStringLiteral("&"));
    case Kind::plus:
        return std::pair(3, QStringLiteral("+"));
    case Kind::minus:
        return std::pair(3, QStringLiteral("-"));
    case Kind::multiply:
        return std::pair(4, QStringLiteral("*"));
    case Kind::divide:
        return std::pair(4, QStringLiteral("/"));
    default:
        return std::nullopt;
    }
}

} // namespace

FormulaParser::FormulaParser(QList<FormulaToken> tokens)
    : m_tokens(std::move(tokens))
{
    // Never more operands or pending operators than tokens: one allocation each, not a
    // growth for every few tokens.
    m_operands.reserve(size_t(m_tokens.size()));
    m_pending.reserve(size_t(m_tokens.size()));
}

FormulaAST FormulaParser::parseFormula(QStringView formula)
{
    return FormulaParser(FormulaTokenizer::tokenize(formula)).parse();
}

// Operands and pending operators live on the parser's own stacks, so neither a long chain
// nor deep nesting costs the thread's stack anything; only nesting is limited.
FormulaAST FormulaParser::parse()
{
    // Both readers consume at least one token or throw, so the loop ends.
    while (m_index < m_tokens.size()) {
        if (m_expectOperand)
            readOperand();
        else
            readOperator();
    }
    // Catches an empty token list and a formula that stops after an operator, such as "1+".
    if (m_expectOperand)
        fail();
    reduceTo(1);
    // After the folding only an unclosed group can still be pending: "(1+2" leaves its parenthesis
    // here.
    if (!m_pending.empty() || m_operands.size() != 1)
        fail();
    // The result is moved out and the index stays at the end, so a parser object serves a single
    // parse.
    return std::move(m_operands.back());
}

const FormulaToken* FormulaParser::peek() const { return m_index < m_tokens.size() ? &m_tokens[m_index] : nullptr; }

// Consumes the token only when it matches, so a caller can try one kind and then go on to another.
bool FormulaParser::take(Kind kind)
{
    const FormulaToken* token = peek();
    if (!token || token->kind() != kind)
        return false;
    ++m_index;
    return true;
}

void FormulaParser::expect(Kind kind)
{
    if (!take(kind))
        fail();
}

// Trees are walked recursively (evaluation, dependency collection) along everything but
// their left spines, so that depth is bounded as well.
FormulaAST FormulaParser::checked(FormulaAST node) const
{
    // Applied to each binary and call node as it is built, so a tree that grows too deep fails at
    // the first node over the limit.
    if (node.depth() > FormulaAST::maxDepth)
        fail();
    return node;
}

void FormulaParser::open(Pending pending)
{
    // Counts groups and minus signs still open; closeGroup() and finishPrimary() count them down
    // again. Binary operators are pushed without passing here, which is why a long chain does not
    // use up the limit.
    if (++m_nesting > FormulaAST::maxDepth)
        fail();
    m_pending.push_back(std::move(pending));
}

void FormulaParser::readOperand()
{
    const FormulaToken& token = m_tokens.at(m_index++);
    switch (token.kind()) {
    case Kind::number:
        return finishPrimary(FormulaAST::number(token.numberValue()));
    case Kind::string:
        return finishPrimary(FormulaAST::text(token.text()));
    case Kind::fieldReference:
        return finishPrimary(FormulaAST::field(token.text()));
    // A minus where an operand is due is a sign, not a subtraction. m_expectOperand stays true, so
    // in "--2" both signs are stacked before the number is read.
    case Kind::minus:
        return open({ Pending::Kind::unaryMinus });
    case Kind::leftParen:
        return open({ Pending::Kind::parenthesis });
    case Kind::identifier:
        break;
    default:
        fail();
    }
    const QString& name = token.text();
    // The parenthesis is tested first, so a name such as TRUE or A1 directly followed by one is
    // read as a call, not as a constant or a cell.
    if (take(Kind::leftParen)) {
        if (isAggregateName(name)) {
            // An aggregate takes exactly one source: in SUM(A1,B2) the comma stands where the
            // right parenthesis is required, and the parse fails.
            FormulaAggregateSource source = parseAggregateSource();
            expect(Kind::rightParen);
            return finishPrimary(FormulaAST::function(name, std::move(source)));
        }
        // The current operand count marks where the arguments will start. An empty argument list
        // must be closed here, because readOperand() rejects a right parenthesis; that also makes
        // "F(1,)" an error.
        open({ Pending::Kind::call, 0, name, qsizetype(m_operands.size()) });
        if (take(Kind::rightParen))
            closeGroup();
        return;
    }
    if (name == u"TRUE")
        return finishPrimary(FormulaAST::boolean(true));
    if (name == u"FALSE")
        return finishPrimary(FormulaAST::boolean(false));
    const std::optional<CellAddress> address = CellAddress::fromA1Reference(name);
    if (!address)
        fail();
    finishPrimary(FormulaAST::cell(*address));
}

void FormulaParser::readOperator()
{
    const FormulaToken& token = m_tokens.at(m_index++);
    if (token.kind() == Kind::rightParen)
        return closeGroup();
    if (token.kind() == Kind::comma) {
        // Completes the argument before the comma and leaves it on the operand stack. What is then
        // innermost must be a call, so "(1,2)" fails.
        reduceTo(1);
        if (m_pending.empty() || m_pending.back().kind != Pending::Kind::call)
            fail();
        m_expectOperand = true;
        return;
    }
    std::optional<std::pair<int, QString>> op = binaryOperator(token.kind());
    if (!op)
        fail();
    // Left-associative: what is pending at the same or a tighter level is complete now.
    reduceTo(op->first);
    m_pending.push_back({ Pending::Kind::binary, op->first, std::move(op->second) });
    m_expectOperand = true;
}

// A unary minus binds to the primary that follows it, tighter than any binary operator.
void FormulaParser::finishPrimary(FormulaAST primary)
{
    // The tree gets no node kind of its own for the sign: "-2*3" becomes (-1*2)*3, and "--2"
    // becomes -1*(-1*2).
    while (!m_pending.empty() && m_pending.back().kind == Pending::Kind::unaryMinus) {
        m_pending.pop_back();
        --m_nesting;
        primary = checked(FormulaAST::binary(QStringLiteral("*"), FormulaAST::number(-1), std::move(primary)));
    }
    m_operands.push_back(std::move(primary));
    m_expectOperand = false;
}

// Folds from the top of the stack and stops at a looser operator or an open group, so it never
// reaches into an enclosing group. In "1+2*3-4" the minus calls it with level 3: first 2*3 is
// folded, then 1+(2*3). Every binary operator has its left operand on the stack when pushed, and
// callers come here only once the right one is complete.
void FormulaParser::reduceTo(int level)
{
    while (!m_pending.empty() && m_pending.back().kind == Pending::Kind::binary && m_pending.back().level >= level) {
        // The right operand was pushed last and therefore comes off first; swapping the two would
        // reverse subtraction and division.
        FormulaAST right = std::move(m_operands.back());
        m_operands.pop_back();
        FormulaAST left = std::move(m_operands.back());
        m_operands.pop_back();
        m_operands.push_back(checked(FormulaAST::binary(m_pending.back().text, std::move(left), std::move(right))));
        m_pending.pop_back();
    }
}

// A right parenthesis ends the innermost parenthesis or call.
void FormulaParser::closeGroup()
{
    reduceTo(1);
    // Nothing pending means a right parenthesis without a left one, as in "1)".
    if (m_pending.empty())
        fail();
    Pending group = std::move(m_pending.back());
    m_pending.pop_back();
    --m_nesting;
    if (group.kind == Pending::Kind::parenthesis) {
        // Parentheses leave no node of their own. The inner tree counts as a primary again, so the
        // sign in "-(1+2)" applies to the whole sum.
        FormulaAST inner = std::move(m_operands.back());
        m_operands.pop_back();
        return finishPrimary(std::move(inner));
    }
    if (group.kind != Pending::Kind::call)
        fail();
    // In "1+F(2,3)" the base is 1: the operands 2 and 3 move into the call in written order, and
    // the 1 stays for the pending plus.
    const auto first = m_operands.begin() + group.operandBase;
    std::vector<FormulaAST> arguments(std::make_move_iterator(first), std::make_move_iterator(m_operands.end()));
    m_operands.erase(first, m_operands.end());
    finishPrimary(checked(FormulaAST::call(group.text, std::move(arguments))));
}

// Starts behind the opening parenthesis and leaves the closing one to the caller. Accepts a link
// field, a link field with a target field after a dot, a single cell, or two cells joined by a
// colon.
FormulaAggregateSource FormulaParser::parseAggregateSource()
{
    const FormulaToken* token = peek();
    if (token && token->kind() == Kind::fieldReference) {
        const QString linkField = token->text();
        ++m_index;
        if (!take(Kind::dot))
            return FormulaAggregateSource::makeLinkedField(linkField, std::nullopt);
        const FormulaToken* target = peek();
        if (!target || target->kind() != Kind::fieldReference)
            fail();
        ++m_index;
        return FormulaAggregateSource::makeLinkedField(linkField, target->text());
    }
    const CellAddress start = parseReference();
    // A single cell becomes a range with the same cell at both corners.
    const CellAddress end = take(Kind::colon) ? parseReference() : start;
    return FormulaAggregateSource::makeRange(CellRange::asWritten(start, end));
}

CellAddress FormulaParser::parseReference()
{
    const FormulaToken* token = peek();
    if (!token || token->kind() != Kind::identifier)
        fail();
    const std::optional<CellAddress> address = CellAddress::fromA1Reference(token->text());
    if (!address)
        fail();
    ++m_index;
    return *address;
}

} // namespace zavovoz
