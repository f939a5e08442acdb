#pragma once
// Splits formula text into tokens: one leading "=" is dropped, the rest is scanned
// character by character (user-perceived characters). Throws FormulaError (parse or
// unsupported) on the first bad character and never returns a partial list.
// Stateless; any thread.

#include "Formula/FormulaToken.h"

#include <QList>
#include <QStringView>

namespace zavovoz {

class FormulaTokenizer {
public:
    static QList<FormulaToken> tokenize(QStringView formula);
};

} // namespace zavovoz
