#include "Formula/FormulaAST.h"

#include <algorithm>

namespace zavovoz {

FormulaAggregateSource FormulaAggregateSource::makeRange(const CellRange& range)
{
    FormulaAggregateSource source;
    source.kind = Kind::range;
    source.range = range;
    return source;
}

FormulaAggregateSource FormulaAggregateSource::makeLinkedField(QString linkField, std::optional<QString> targetField)
{
    FormulaAggregateSource source;
    source.kind = Kind::linkedField;
    source.linkField = std::move(linkField);
    source.targetField = std::move(targetField);
    return source;
}

FormulaAST FormulaAST::number(double value)
{
    FormulaAST node(Kind::number);
    node.m_number = value;
    return node;
}

FormulaAST FormulaAST::text(QString value)
{
    FormulaAST node(Kind::text);
    node.m_text = std::move(value);
    return node;
}

FormulaAST FormulaAST::boolean(bool value)
{
    FormulaAST node(Kind::boolean);
    node.m_bool = value;
    return node;
}

FormulaAST FormulaAST::cell(const CellAddress& address)
{
    FormulaAST node(Kind::cell);
    node.m_address = address;
    return node;
}

FormulaAST FormulaAST::field(QString name)
{
    FormulaAST node(Kind::field);
    node.m_text = std::move(name);
    return node;
}

FormulaAST FormulaAST::binary(QString operatorText, FormulaAST left, FormulaAST right)
{
    FormulaAST node(Kind::binary);
    node.m_text = std::move(operatorText);
    std::vector<FormulaAST> children;
    children.reserve(2);
    children.push_back(std::move(left));
    children.push_back(std::move(right));
    node.takeChildren(std::move(children));
    return node;
}

FormulaAST FormulaAST::function(QString name, FormulaAggregateSource source)
{
    FormulaAST node(Kind::function);
    node.m_text = std::move(name);
    node.m_source = std::move(source);
    return node;
}

FormulaAST FormulaAST::call(QString name, std::vector<FormulaAST> arguments)
{
    FormulaAST node(Kind::call);
    node.m_text = std::move(name);
    node.takeChildren(std::move(arguments));
    return node;
}

void FormulaAST::takeChildren(std::vector<FormulaAST> children)
{
    int deepest = 0;
    for (const FormulaAST& child : children)
        deepest = std::max(deepest, child.m_depth);
    m_depth = deepest + 1;
    m_children = std::move(children);
}

bool operator==(const FormulaAST& left, const FormulaAST& right)
{
    if (left.m_kind != right.m_kind)
        return false;
    switch (left.m_kind) {
    case FormulaAST::Kind::number:
        return left.m_number == right.m_number;
    case FormulaAST::Kind::boolean:
        return left.m_bool == right.m_bool;
    case FormulaAST::Kind::cell:
        return left.m_address == right.m_address;
    case FormulaAST::Kind::text:
    case FormulaAST::Kind::field:
        return left.m_text == right.m_text;
    case FormulaAST::Kind::function:
        return left.m_text == right.m_text && left.m_source == right.m_source;
    case FormulaAST::Kind::binary:
    case FormulaAST::Kind::call:
        // Depth-bounded trees, so this recursion is bounded too.
        return left.m_text == right.m_text && left.m_children == right.m_children;
    }
    return false;
}

} // namespace zavovoz
