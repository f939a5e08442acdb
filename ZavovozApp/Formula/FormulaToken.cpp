#include "Formula/FormulaToken.h"

namespace zavovoz {

FormulaToken FormulaToken::number(double value)
{
    FormulaToken token(Kind::number);
    token.m_number = value;
    return token;
}

FormulaToken FormulaToken::identifier(QString upperCased)
{
    FormulaToken token(Kind::identifier);
    token.m_text = std::move(upperCased);
    return token;
}

FormulaToken FormulaToken::fieldReference(QString name)
{
    FormulaToken token(Kind::fieldReference);
    token.m_text = std::move(name);
    return token;
}

FormulaToken FormulaToken::string(QString content)
{
    FormulaToken token(Kind::string);
    token.m_text = std::move(content);
    return token;
}

bool operator==(const FormulaToken& left, const FormulaToken& right)
{
    if (left.m_kind != right.m_kind)
        return false;
    switch (left.m_kind) {
    case FormulaToken::Kind::number:
        return left.m_number == right.m_number;
    case FormulaToken::Kind::identifier:
    case FormulaToken::Kind::fieldReference:
    case FormulaToken::Kind::string:
        return left.m_text == right.m_text;
    default:
        return true;
    }
}

} // namespace zavovoz
