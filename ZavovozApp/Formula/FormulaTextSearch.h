#pragma once
// Case- and diacritic-insensitive search and replace over user-perceived characters, as
// FIND and SUBSTITUTE use them: matches start and end on character boundaries and are
// reported as character positions. Pure functions, any thread.

#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

namespace zavovoz {

class FormulaTextSearch {
public:
    // 0-based character position of the first match; none without one. A needle that folds
    // to nothing matches at 0.
    static std::optional<qsizetype> find(QStringView needle, QStringView haystack);
    // The same first match as UTF-16 offset and length in the haystack; none without one.
    static std::optional<std::pair<qsizetype, qsizetype>> findSpan(QStringView needle, QStringView haystack);
    // Every non-overlapping match, left to right, replaced; the text unchanged when the old
    // text folds to nothing.
    static QString replaceAll(QStringView text, QStringView oldText, QStringView newText);
};

} // namespace zavovoz
