#pragma once
// Where a cell reference goes in a formula being typed in the grid's cell editor, and the A1
// text of a picked range. Text positions are UTF-16 offsets, as the editor counts them.
// Pure functions, any thread.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zavovoz {

struct GridTextSpan {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    friend bool operator==(const GridTextSpan&, const GridTextSpan&) = default;
};

class GridFormulaReferences {
public:
    // The function names of the grid's catalogue: the aggregates whose first argument takes a
    // range, and the others, each in catalogue order.
    struct FunctionNames {
        QStringList range;
        QStringList general;
    };

    // The part of the formula that holds the reference being typed: the first argument of a
    // range function or CHECKURL, the second argument of AI.PROMPT, the argument at the caret
    // of another known function; none for any other text or a caret inside quoted text.
    static std::optional<GridTextSpan> referenceSpan(QStringView text, qsizetype caret, const FunctionNames& names);
    // The span without surrounding white space when it reads as a cell range; else none.
    static std::optional<GridTextSpan> highlightSpan(QStringView text, qsizetype caret, const FunctionNames& names);
    // The normalised range in A1 form: "C5" for one cell, "C5:D9" for more.
    static QString referenceText(const CellAddress& anchor, const CellAddress& extent);
    // Whether the first `position` characters leave an open quote (straight or curly double
    // quotes; a backslash escapes the next character).
    static bool isInsideQuotedText(QStringView text, qsizetype position);

private:
    static GridTextSpan firstArgumentSpan(QStringView text);
    static std::optional<qsizetype> firstTopLevelCommaIndex(QStringView text);
    static std::optional<GridTextSpan> argumentSpanAtCaret(QStringView text, qsizetype caret);
};

} // namespace zavovoz
