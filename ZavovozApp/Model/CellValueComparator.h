#pragma once
// Ordering and formula equality of two values across kinds: blanks, then numbers, dates
// and booleans with whatever reads as such, then display texts in natural order without a
// locale. Pure functions, any thread.

#include "Model/CellValue.h"

#include <optional>

namespace zavovoz {

class CellValueComparator {
public:
    enum class Ordering { ascending, same, descending };

    // none when exactly one value is blank (the caller places blanks).
    static std::optional<Ordering> compare(const CellValue& left, const CellValue& right);
    // Two blanks are equal; a blank and a non-blank are not; otherwise compare() gives same.
    static bool isEqual(const CellValue& left, const CellValue& right);
};

} // namespace zavovoz
