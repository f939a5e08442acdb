#pragma once
// Reads a token list into a FormulaAST: comparison, concatenation, additive and
// multiplicative levels (all left-associative) over primaries. Every syntax error, and a
// tree nested deeper than FormulaAST::maxDepth, throws FormulaError parse.
// One parser per parse; not shared between threads.

#include "Formula/FormulaAST.h"
#include "Formula/FormulaToken.h"

#include <QList>

namespace zavovoz {

class FormulaParser {
public:
    explicit FormulaParser(QList<FormulaToken> tokens);

    FormulaAST parse();

    // Tokenizes and parses in one go; throws FormulaError.
    static FormulaAST parseFormula(QStringView formula);

private:
    FormulaAST parseComparison();
    FormulaAST parseConcatenation();
    FormulaAST parseAdditive();
    FormulaAST parseMultiplicative();
    FormulaAST parsePrimary();
    FormulaAST parseCall(const QString& name);
    FormulaAggregateSource parseAggregateSource();
    CellAddress parseReference();

    const FormulaToken* peek() const;
    bool take(FormulaToken::Kind kind);
    void expect(FormulaToken::Kind kind);
    void enter();
    FormulaAST checked(FormulaAST node) const;

    QList<FormulaToken> m_tokens;
    qsizetype m_index = 0;
    int m_nesting = 0;
};

} // namespace zavovoz
