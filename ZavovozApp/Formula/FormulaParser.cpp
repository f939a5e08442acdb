#include "Formula/FormulaParser.h"

#include "Formula/FormulaTokenizer.h"
#include "Model/FormulaError.h"

namespace zavovoz {

namespace {

using Kind = FormulaToken::Kind;

[[noreturn]] void fail() { throw FormulaError(FormulaError::Kind::parse); }

bool isAggregateName(const QString& name)
{
    return name == u"SUM" || name == u"AVERAGE" || name == u"MIN" || name == u"MAX" || name == u"COUNT"
        || name == u"COUNTA";
}

// Leaves nesting when the parse of one level returns or throws.
class NestingGuard {
public:
    explicit NestingGuard(int& nesting)
        : m_nesting(nesting)
    {
    }
    ~NestingGuard() { --m_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_nesting;
};

} // namespace

FormulaParser::FormulaParser(QList<FormulaToken> tokens)
    : m_tokens(std::move(tokens))
{
}

FormulaAST FormulaParser::parseFormula(QStringView formula)
{
    return FormulaParser(FormulaTokenizer::tokenize(formula)).parse();
}

FormulaAST FormulaParser::parse()
{
    FormulaAST tree = parseComparison();
    if (m_index < m_tokens.size())
        fail();
    return tree;
}

const FormulaToken* FormulaParser::peek() const { return m_index < m_tokens.size() ? &m_tokens[m_index] : nullptr; }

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

// Parentheses, unary minus and calls recurse; the limit keeps a text of thousands of "("
// or "-" from exhausting the stack and gives it the parse error instead.
void FormulaParser::enter()
{
    if (++m_nesting > FormulaAST::maxDepth) {
        --m_nesting;
        fail();
    }
}

// Long operator chains nest the tree without recursing here; their depth is bounded too,
// because evaluation and dependency walks recurse along the tree.
FormulaAST FormulaParser::checked(FormulaAST node) const
{
    if (node.depth() > FormulaAST::maxDepth)
        fail();
    return node;
}

FormulaAST FormulaParser::parseComparison()
{
    enter();
    NestingGuard guard(m_nesting);
    FormulaAST left = parseConcatenation();
    for (;;) {
        const FormulaToken* token = peek();
        if (!token)
            return left;
        QString op;
        switch (token->kind()) {
        case Kind::equal:
            op = QStringLiteral("=");
            break;
        case Kind::notEqual:
            op = QStringLiteral("<>");
            break;
        case Kind::lessThan:
            op = QStringLiteral("<");
            break;
        case Kind::lessThanOrEqual:
            op = QStringLiteral("<=");
            break;
        case Kind::greaterThan:
            op = QStringLiteral(">");
            break;
        case Kind::greaterThanOrEqual:
            op = QStringLiteral(">=");
            break;
        default:
            return left;
        }
        ++m_index;
        left = checked(FormulaAST::binary(op, std::move(left), parseConcatenation()));
    }
}

FormulaAST FormulaParser::parseConcatenation()
{
    FormulaAST left = parseAdditive();
    while (take(Kind::ampersand))
        left = checked(FormulaAST::binary(QStringLiteral("&"), std::move(left), parseAdditive()));
    return left;
}

FormulaAST FormulaParser::parseAdditive()
{
    FormulaAST left = parseMultiplicative();
    for (;;) {
        if (take(Kind::plus))
            left = checked(FormulaAST::binary(QStringLiteral("+"), std::move(left), parseMultiplicative()));
        else if (take(Kind::minus))
            left = checked(FormulaAST::binary(QStringLiteral("-"), std::move(left), parseMultiplicative()));
        else
            return left;
    }
}

FormulaAST FormulaParser::parseMultiplicative()
{
    FormulaAST left = parsePrimary();
    for (;;) {
        if (take(Kind::multiply))
            left = checked(FormulaAST::binary(QStringLiteral("*"), std::move(left), parsePrimary()));
        else if (take(Kind::divide))
            left = checked(FormulaAST::binary(QStringLiteral("/"), std::move(left), parsePrimary()));
        else
            return left;
    }
}

FormulaAST FormulaParser::parsePrimary()
{
    const FormulaToken* token = peek();
    if (!token)
        fail();
    switch (token->kind()) {
    case Kind::number:
        ++m_index;
        return FormulaAST::number(token->numberValue());
    case Kind::string:
        ++m_index;
        return FormulaAST::text(token->text());
    case Kind::fieldReference:
        ++m_index;
        return FormulaAST::field(token->text());
    case Kind::minus: {
        ++m_index;
        enter();
        NestingGuard guard(m_nesting);
        return checked(FormulaAST::binary(QStringLiteral("*"), FormulaAST::number(-1), parsePrimary()));
    }
    case Kind::leftParen: {
        ++m_index;
        FormulaAST inner = parseComparison();
        expect(Kind::rightParen);
        return inner;
    }
    case Kind::identifier: {
        const QString name = token->text();
        ++m_index;
        if (take(Kind::leftParen))
            return parseCall(name);
        if (name == u"TRUE")
            return FormulaAST::boolean(true);
        if (name == u"FALSE")
            return FormulaAST::boolean(false);
        const std::optional<CellAddress> address = CellAddress::fromA1Reference(name);
        if (!address)
            fail();
        return FormulaAST::cell(*address);
    }
    default:
        fail();
    }
}

FormulaAST FormulaParser::parseCall(const QString& name)
{
    enter();
    NestingGuard guard(m_nesting);
    if (isAggregateName(name)) {
        FormulaAggregateSource source = parseAggregateSource();
        expect(Kind::rightParen);
        return FormulaAST::function(name, std::move(source));
    }
    std::vector<FormulaAST> arguments;
    if (!take(Kind::rightParen)) {
        arguments.push_back(parseComparison());
        while (take(Kind::comma))
            arguments.push_back(parseComparison());
        expect(Kind::rightParen);
    }
    return checked(FormulaAST::call(name, std::move(arguments)));
}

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
