/*
 * Finds where a picked cell reference belongs in a formula by scanning the characters, without
 * parsing the whole formula. referenceSpan matches the leading function name and picks one of
 * three scans: the first argument, the part after the first unquoted comma, or the argument around
 * the caret. highlightSpan narrows that result to text that reads as a range. Nothing is stored
 * between calls, and the returned offsets apply only to the exact text passed in.
 */
#include "Grid/GridFormulaReferences.h"

#include <QList>

namespace zavovoz {

namespace {

// The three marks are interchangeable: each one flips the quote state, so a curly opening quote
// can be closed by a straight one.
bool isQuoteMark(QChar c) { return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D); }

// The in-quotes flag after each character: an opening quote counts as inside, a closing one
// as outside; a backslash and the character it escapes keep the flag they found.
QList<bool> quotedCharacterMask(QStringView text)
{
    QList<bool> mask(text.size(), false);
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            mask[i] = inQuotes;
            // A backslash at the very end of the text has no character to escape, and the check
            // keeps the write inside the mask.
            if (i + 1 < text.size())
                mask[++i] = inQuotes;
            continue;
        }
        if (isQuoteMark(text.at(i)))
            inQuotes = !inQuotes;
        mask[i] = inQuotes;
    }
    return mask;
}

// `from` must lie just after the opening parenthesis, which is why the depth starts at 1, and the
// mask must come from the same text. Quoted parentheses are not counted.
std::optional<qsizetype> matchingCloseParenthesisIndex(qsizetype from, QStringView text, const QList<bool>& mask)
{
    int depth = 1;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (mask.at(i))
            continue;
        if (text.at(i) == u'(') {
            ++depth;
        } else if (text.at(i) == u')') {
            if (--depth == 0)
                return i;
        }
    }
    return std::nullopt;
}

// The parenthesis is part of the match, so SUM does not match "=SUMIF(". The comparison is
// case-sensitive against upper-cased text, so catalogue names must be upper case to match.
bool startsWithCall(const QString& upper, const QString& name) { return upper.startsWith(u'=' + name + u'('); }

} // namespace

std::optional<GridTextSpan> GridFormulaReferences::referenceSpan(
    QStringView text, qsizetype caret, const FunctionNames& names)
{
    // Used only to match names. Upper-casing can change the length of a string, so spans are
    // measured in the original text.
    const QString upper = text.toString().toUpper();
    for (const QString& name : names.range) {
        if (startsWithCall(upper, name))
            return firstArgumentSpan(text);
    }
    if (startsWithCall(upper, QStringLiteral("CHECKURL")))
        return firstArgumentSpan(text);
    if (startsWithCall(upper, QStringLiteral("AI.PROMPT")) || startsWithCall(upper, QStringLiteral("AIPROMPT"))) {
        // For `=AIPROMPT("a,b", C5)` the comma at 12 is quoted and the one at 15 counts, so the
        // span is 16 with length 3, leading space included. Without a comma there is no second
        // argument yet, hence no span.
        const std::optional<qsizetype> comma = firstTopLevelCommaIndex(text);
        if (!comma)
            return std::nullopt;
        const qsizetype start = *comma + 1;
        const qsizetype close = text.indexOf(u')', start);
        return GridTextSpan { start, (close < 0 ? text.size() : close) - start };
    }
    for (const QString& name : names.general) {
        if (startsWithCall(upper, name))
            return argumentSpanAtCaret(text, caret);
    }
    return std::nullopt;
}

std::optional<GridTextSpan> GridFormulaReferences::highlightSpan(
    QStringView text, qsizetype caret, const FunctionNames& names)
{
    const std::optional<GridTextSpan> span = referenceSpan(text, caret, names);
    if (!span || span->length == 0)
        return std::nullopt;
    // Trimming moves both ends inwards, so the span 16, 3 holding " C5" becomes 17, 2. Text of
    // only white space ends with start == end and is turned away before it is parsed.
    qsizetype start = span->location;
    qsizetype end = span->end();
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    if (start == end || !CellRange::fromA1Range(text.mid(start, end - start)))
        return std::nullopt;
    return GridTextSpan { start, end - start };
}

QString GridFormulaReferences::referenceText(const CellAddress& anchor, const CellAddress& extent)
{
    const CellRange range(anchor, extent);
    if (range.start == range.end)
        return range.start.a1Reference();
    return range.start.a1Reference() + u':' + range.end.a1Reference();
}

bool GridFormulaReferences::isInsideQuotedText(QStringView text, qsizetype position)
{
    bool inQuotes = false;
    const qsizetype limit = std::min(position, text.size());
    for (qsizetype i = 0; i < limit; ++i) {
        if (text.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (isQuoteMark(text.at(i)))
            inQuotes = !inQuotes;
    }
    return inQuotes;
}

GridTextSpan GridFormulaReferences::firstArgumentSpan(QStringView text)
{
    // Callers have already matched a name followed by "(", so the search succeeds. "=SUM(A1:B2)"
    // gives 5 with length 5; while the parenthesis is still unclosed, the span runs to the end of
    // the text.
    const qsizetype start = text.indexOf(u'(') + 1;
    const qsizetype close = text.indexOf(u')', start);
    return GridTextSpan { start, (close < 0 ? text.size() : close) - start };
}

std::optional<qsizetype> GridFormulaReferences::firstTopLevelCommaIndex(QStringView text)
{
    bool inQuotes = false;
    for (qsizetype i = text.indexOf(u'(') + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            ++i;
        } else if (isQuoteMark(c)) {
            inQuotes = !inQuotes;
        } else if (c == u',' && !inQuotes) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<GridTextSpan> GridFormulaReferences::argumentSpanAtCaret(QStringView text, qsizetype caret)
{
    if (caret < 0 || caret > text.size() || isInsideQuotedText(text, caret))
        return std::nullopt;
    const qsizetype open = text.indexOf(u'(');
    if (open < 0)
        return std::nullopt;
    qsizetype start = open + 1;
    const QList<bool> mask = quotedCharacterMask(text);
    // An unclosed call is normal while typing, so its arguments then extend to the end of the
    // text.
    const qsizetype close = matchingCloseParenthesisIndex(start, text, mask).value_or(text.size());
    if (caret < start || caret > close)
        return std::nullopt;
    int depth = 0;
    for (qsizetype i = start; i < close; ++i) {
        if (mask.at(i))
            continue;
        const QChar c = text.at(i);
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // Commas of a nested call do not split the outer argument: in "=IF(SUM(A1,B1),C1)" a
            // caret at 10 gives the whole "SUM(A1,B1)", 4 with length 10.
            depth = std::max(0, depth - 1);
        } else if (c == u',' && depth == 0) {
            // A caret directly before a comma belongs to the argument on its left. In
            // "=IF(A1,B2,C3)" caret 6 gives 4, 2 (A1), while caret 8 passes the comma at 6 and
            // stops at the one at 9, giving 7, 2 (B2).
            if (i >= caret)
                return GridTextSpan { start, i - start };
            start = i + 1;
        }
    }
    return GridTextSpan { start, close - start };
}

} // namespace zavovoz
