#pragma once
// Decides whether text typed into a number field is a number, a number still being typed,
// and what text to store for it. Text only, C locale. Pure functions, any thread.

#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

class FieldValueValidator {
public:
    // Empty text, a finite number, or an unfinished one, made only of "0123456789.+-eE".
    static bool isAcceptableNumberInput(QStringView text);
    // A lone sign or point, or a plain mantissa with one exponent letter and an empty or
    // sign-only exponent ("1e", "1.5E+"). Finished numbers are not unfinished.
    static bool isPartialNumberInput(QStringView text);
    // The trimmed text when it is a finite number (unchanged, "3.50" stays "3.50"); the empty
    // text for blank input; none otherwise.
    static std::optional<QString> normalizedNumberText(QStringView text);
};

} // namespace zavovoz
