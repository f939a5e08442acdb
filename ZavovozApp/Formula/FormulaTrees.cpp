#include "Formula/FormulaTrees.h"

#include "Formula/FormulaParser.h"

namespace zavovoz {

FormulaTrees::Entry FormulaTrees::parse(QStringView source)
{
    Entry entry;
    try {
        entry.tree = FormulaParser::parseFormula(source);
    } catch (const FormulaError& error) {
        entry.error = error.kind();
    } catch (...) {
        entry.error = FormulaError::Kind::parse;
    }
    return entry;
}

} // namespace zavovoz
