#pragma once
// The syntax tree of one formula: literals, cell and field references, binary operations,
// aggregate calls over one source, and other calls. Trees are at most maxDepth levels deep
// (the parser refuses deeper ones), so every walk over them is bounded.
// A value; copy freely, any thread.

#include "Formula/FormulaAggregateSource.h"
#include "Model/CellAddress.h"

#include <QString>
#include <vector>

namespace zavovoz {

class FormulaAST {
public:
    enum class Kind { number, text, boolean, cell, field, binary, function, call };

    // The deepest tree the parser builds; a literal is one level.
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
    int depth() const { return m_depth; }

    friend bool operator==(const FormulaAST& left, const FormulaAST& right);

private:
    explicit FormulaAST(Kind kind)
        : m_kind(kind)
    {
    }
    void takeChildren(std::vector<FormulaAST> children);

    Kind m_kind;
    double m_number = 0;
    bool m_bool = false;
    CellAddress m_address;
    QString m_text;
    FormulaAggregateSource m_source;
    std::vector<FormulaAST> m_children;
    int m_depth = 1;
};

} // namespace zavovoz
