/*
 * Builds formula tree nodes and copies, compares and frees them without recursing down chains of
 * left operands. The factories set one kind's payload, and those that take operands hand them to
 * takeChildren, which also derives the depth. Copying and comparing both flatten the chain with
 * leftSpine and recurse only into right operands and call arguments.
 */
#include "Formula/FormulaAST.h"

#include <algorithm>

namespace zavovoz {

// The fields of the other kind keep their defaults, which matters because the defaulted equality
// compares every field whatever the kind.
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

// The operands are moved into a vector by hand because an initializer list would copy both
// subtrees.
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

// Depth stays 0, since the source is plain data and holds no subtree to walk.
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

// Needs m_kind set beforehand, as the kind decides what counts. For 1+2+3 the inner sum gets 1
// from its right operand, and the outer one gets max(1+0, 0+1) = 1, so the chain stays flat;
// 1+(2+3) gets 1+1 = 2. A call without arguments still has depth 1.
void FormulaAST::takeChildren(std::vector<FormulaAST> children)
{
    int depth = m_kind == Kind::call ? 1 : 0;
    for (size_t i = 0; i < children.size(); ++i) {
        const bool onLeftSpine = m_kind == Kind::binary && i == 0;
        depth = std::max(depth, children[i].m_depth + (onLeftSpine ? 0 : 1));
    }
    m_depth = depth;
    m_children = std::move(children);
}

// Copies everything but the children. The depth is carried over rather than derived, so the caller
// must attach children equal to the original's.
FormulaAST FormulaAST::shallowCopy() const
{
    FormulaAST node(m_kind);
    node.m_number = m_number;
    node.m_bool = m_bool;
    node.m_address = m_address;
    node.m_text = m_text;
    node.m_source = m_source;
    node.m_depth = m_depth;
    return node;
}

// For 1+2+3, first is the literal 1 and the list holds 1+2, then the whole sum; a root that is not
// binary is itself first, with an empty list. The pointers lead into the tree and last only while
// it is neither changed nor destroyed. Each binary node must still have its children: one that was
// moved from keeps its kind but not its operands.
FormulaAST::Spine FormulaAST::leftSpine(const FormulaAST& tree)
{
    Spine spine { &tree, {} };
    while (spine.first->m_kind == Kind::binary) {
        spine.innermostFirst.push_back(spine.first);
        spine.first = &spine.first->m_children[0];
    }
    std::reverse(spine.innermostFirst.begin(), spine.innermostFirst.end());
    return spine;
}

// Rebuilds the left spine from its first operand outwards instead of recursing down it.
FormulaAST::FormulaAST(const FormulaAST& other)
    : FormulaAST(other.m_kind)
{
    const Spine spine = leftSpine(other);
    FormulaAST built = spine.first->shallowCopy();
    // The spine's first node is never binary, so only a call has children here; copying them
    // re-enters this constructor once per argument.
    built.m_children = spine.first->m_children;
    for (const FormulaAST* node : spine.innermostFirst) {
        FormulaAST link = node->shallowCopy();
        link.m_children.reserve(2);
        link.m_children.push_back(std::move(built));
        link.m_children.push_back(node->m_children[1]);
        built = std::move(link);
    }
    *this = std::move(built);
}

FormulaAST& FormulaAST::operator=(const FormulaAST& other)
{
    // The full copy exists before the old children are freed, so assigning a node one of its own
    // subtrees works.
    if (this != &other)
        *this = FormulaAST(other);
    return *this;
}

// Frees a long chain one link at a time: each pass keeps the left operand's children and lets
// the rest of the level go, whose own depth is bounded.
FormulaAST::~FormulaAST()
{
    std::vector<FormulaAST> level = std::move(m_children);
    while (!level.empty() && !level.front().m_children.empty()) {
        // The children sit inside an element that the assignment to level destroys, so they are
        // moved out to a local first.
        std::vector<FormulaAST> next = std::move(level.front().m_children);
        level = std::move(next);
    }
}

namespace {

// Equal payloads; a call's arguments compare recursively, within the bounded depth.
bool sameNode(const FormulaAST& left, const FormulaAST& right)
{
    if (left.kind() != right.kind())
        return false;
    switch (left.kind()) {
    case FormulaAST::Kind::number:
        // Compared as doubles: 0 equals -0, and a NaN makes a tree unequal even to its own copy.
        return left.numberValue() == right.numberValue();
    case FormulaAST::Kind::boolean:
        return left.boolValue() == right.boolValue();
    case FormulaAST::Kind::cell:
        return left.address() == right.address();
    case FormulaAST::Kind::text:
    case FormulaAST::Kind::field:
        return left.text() == right.text();
    case FormulaAST::Kind::function:
        return left.text() == right.text() && left.source() == right.source();
    case FormulaAST::Kind::binary:
    case FormulaAST::Kind::call:
        return left.text() == right.text() && left.children() == right.children();
    }
    return false;
}

} // namespace

// Shape counts, not just the order of operands: 1+2+3 has a spine of two nodes and 1+(2+3) of one,
// so they differ. Operators and names compare exactly, including letter case.
bool operator==(const FormulaAST& left, const FormulaAST& right)
{
    const FormulaAST::Spine a = FormulaAST::leftSpine(left);
    const FormulaAST::Spine b = FormulaAST::leftSpine(right);
    if (a.innermostFirst.size() != b.innermostFirst.size() || !sameNode(*a.first, *b.first))
        return false;
    // The equal sizes checked above make i valid in both lists. Left operands need no check here,
    // being the first operand or the link before.
    for (qsizetype i = 0; i < a.innermostFirst.size(); ++i) {
        if (a.innermostFirst[i]->text() != b.innermostFirst[i]->text()
            || !(a.innermostFirst[i]->right() == b.innermostFirst[i]->right()))
            return false;
    }
    return true;
}

} // namespace zavovoz
