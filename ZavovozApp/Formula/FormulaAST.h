#pragma once
// The syntax tree of one formula: literals, cell and field references, binary operations,
// aggregate calls over one source, and other calls. A chain such as 1+2+…+300 leans left
// without limit; walks follow left spines in a loop and recurse only into the rest, which
// the parser bounds by maxDepth. Copying, comparing and destroying follow the same rule.
// A value; copy freely, any thread.

#include "Formula/FormulaAggregateSource.h"
#include "Model/CellAddress.h"

#include <QString>
#include <QVarLengthArray>
#include <vector>

namespace zavovoz {

class FormulaAST {
public:
    enum class Kind { number, text, boolean, cell, field, binary, function, call };

    // The most nesting the parser accepts: open parentheses, unary minus signs and calls at
    // once, and depth() of a tree.
    static constexpr int maxDepth = 200;

    static FormulaAST number(double value);
    static FormulaAST text(QString value);
    static FormulaAST boolean(bool value);
    static FormulaAST cell(const CellAddress& address);
    static FormulaAST field(QString name);
    // operatorText is one of "+", "-", "*", "/", "&", "=", "<>", "<", "<=", ">", ">=".
    static FormulaAST binary(QString operatorText, FormulaAST left, FormulaAST right);
    static FormulaAST function(QString name, FormulaAggregateSource source);
    static FormulaAST call(QString name, std::vector<FormulaAST> arguments);

    Kind kind() const { return m_kind; }
    double numberValue() const { return m_number; }
    bool boolValue() const { return m_bool; }
    const CellAddress& address() const { return m_address; }
    // text: the literal; field: the name; binary: the operator; function and call: the name.
    const QString& text() const { return m_text; }
    const FormulaAggregateSource& source() const { return m_source; }
    // binary: left and right; call: the arguments in written order.
    const std::vector<FormulaAST>& children() const { return m_children; }
    const FormulaAST& left() const { return m_children[0]; }
    const FormulaAST& right() const { return m_children[1]; }
    // How deep a walk that loops over left spines recurses: 0 for a literal, a binary node
    // one more than its right operand (its left one adds nothing), a call one more than its
    // deepest argument.
    int depth() const { return m_depth; }

    FormulaAST(const FormulaAST& other);
    FormulaAST(FormulaAST&& other) noexcept = default;
    FormulaAST& operator=(const FormulaAST& other);
    FormulaAST& operator=(FormulaAST&& other) noexcept = default;
    ~FormulaAST();

    // The binary nodes of the tree's left spine from the innermost out, after the spine's
    // first operand: evaluating that operand and then each node's right operand in this
    // order visits the chain left to right.
    struct Spine {
        const FormulaAST* first;
        QVarLengthArray<const FormulaAST*, 8> innermostFirst;
    };
    static Spine leftSpine(const FormulaAST& tree);

    friend bool operator==(const FormulaAST& left, const FormulaAST& right);

private:
    explicit FormulaAST(Kind kind)
        : m_kind(kind)
    {
    }
    void takeChildren(std::vector<FormulaAST> children);
    FormulaAST shallowCopy() const;

    Kind m_kind;
    double m_number = 0;
    bool m_bool = false;
    CellAddress m_address;
    QString m_text;
    FormulaAggregateSource m_source;
    std::vector<FormulaAST> m_children;
    int m_depth = 0;
};

} // namespace zavovoz
