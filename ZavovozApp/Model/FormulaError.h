#pragma once
// The closed set of errors a formula can produce. Thrown by the formula tokenizer and
// parser, carried (as its kind) by error cell values, and shown by its fixed display text
// ("#DIV/0"), which is also the description. Any thread.

#include "Support/ZavovozError.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

class FormulaError : public ZavovozError {
public:
    // Declaration order is the order of the kinds.
    enum class Kind {
        parse, // "#PARSE"
        circularReference, // "#CIRC"
        divideByZero, // "#DIV/0"
        unsupported, // "#UNSUPPORTED"
        invalidType, // "#TYPE"
        unknownField, // "#FIELD"
        invalidRollup, // "#ROLLUP"
        invalidArgument, // "#VALUE"
    };

    explicit FormulaError(Kind kind);

    Kind kind() const noexcept { return m_kind; }

    static QString displayText(Kind kind);
    // The eight texts match exactly (whole text, case-sensitive); any other text beginning
    // with "#" gives parse; every other text gives none. Callers trim first.
    static std::optional<Kind> kindFromDisplayText(QStringView text);
    static const QList<Kind>& allKinds();

private:
    Kind m_kind;
};

} // namespace zavovoz
