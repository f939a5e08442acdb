#pragma once
// Reads a token list into a FormulaAST: comparison, concatenation, additive and
// multiplicative levels (all left-associative) over primaries. Every syntax error, more than
// FormulaAST::maxDepth open parentheses, unary minus signs and calls at once, and a tree
// deeper than FormulaAST::maxDepth throw FormulaError parse. Long operator chains are no
// nesting. The parse keeps its pending operators on its own stacks, not on the thread's.
// One parser per parse; not shared between threads.

#include "Formula/FormulaAST.h"
#include "Formula/FormulaToken.h"

#include <QList>
#include <vector>

namespace zavovoz {

class FormulaParser {
public:
    explicit FormulaParser(QList<FormulaToken> tokens);

    FormulaAST parse();

    // Tokenizes and parses in one go; throws FormulaError.
    static FormulaAST parseFormula(QStringView formula);

private:
    // An operator still waiting for its right operand, or an open parenthesis or call.
    struct Pending {
        enum class Kind { binary, unaryMinus, parenthesis, call };
        Kind kind;
        int level = 0; // binary: 1 comparison … 4 multiplicative
        QString text = {}; // binary: the operator; call: the name
        qsizetype operandBase = 0; // call: operands below this belong to enclosing levels
    };

    void readOperand();
    void readOperator();
    void finishPrimary(FormulaAST primary);
    void reduceTo(int level);
    void closeGroup();
    FormulaAST checked(FormulaAST node) const;
    void open(Pending pending);
    FormulaAggregateSource parseAggregateSource();
    CellAddress parseReference();

    const FormulaToken* peek() const;
    bool take(FormulaToken::Kind kind);
    void expect(FormulaToken::Kind kind);

    QList<FormulaToken> m_tokens;
    qsizetype m_index = 0;
    std::vector<FormulaAST> m_operands;
    std::vector<Pending> m_pending;
    int m_nesting = 0;
    bool m_expectOperand = true;
};

} // namespace zavovoz
