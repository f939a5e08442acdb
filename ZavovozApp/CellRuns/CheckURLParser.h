#pragma once
// The URL-check formula =CHECKURL(argument): a URL in quotes or a reference to one cell whose
// displayed text is the URL. Pure functions; any thread.

#include "Model/CellAddress.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

struct CheckURLExpression {
    std::optional<QString> literalURL; // unescaped and trimmed
    std::optional<CellAddress> reference;
    friend bool operator==(const CheckURLExpression&, const CheckURLExpression&) = default;
};

namespace CheckURLParser {

// Trimmed, upper-cased, begins with "=CHECKURL(": the cheap test; such a text may still not parse.
bool isCheckURLFormula(QStringView text);
std::optional<CheckURLExpression> parse(QStringView text);
// The argument (trimmed, non-empty) opening with a quote mark.
std::optional<CheckURLExpression> parseQuotedURL(QStringView argument);
std::optional<CheckURLExpression> parseReference(QStringView argument);
// U+0022, U+201C and U+201D; any opens and any closes.
bool isQuoteCharacter(QChar character);

} // namespace CheckURLParser

} // namespace zavovoz
