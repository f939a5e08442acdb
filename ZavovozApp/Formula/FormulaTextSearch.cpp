#include "Formula/FormulaTextSearch.h"

#include "Formula/GraphemeBoundaries.h"
#include "Support/TextServices.h"

#include <QList>

namespace zavovoz {

namespace {

// The text folded character by character, with the start of each character's fold, so a
// match in the folded text maps back to whole characters of the original.
struct FoldedText {
    QList<qsizetype> offsets; // character boundaries of the original, n + 1 of them
    QString folded;
    QList<qsizetype> foldedStarts; // n + 1 entries; the last is folded.size()

    explicit FoldedText(QStringView text)
        : offsets(GraphemeBoundaries::of(text))
    {
        foldedStarts.reserve(offsets.size());
        for (qsizetype i = 0; i + 1 < offsets.size(); ++i) {
            foldedStarts.append(folded.size());
            folded += TextServices::folded(text.mid(offsets[i], offsets[i + 1] - offsets[i]));
        }
        foldedStarts.append(folded.size());
    }
    qsizetype count() const { return offsets.size() - 1; }

    // The character index just after a match of the folded needle at character i, or -1.
    qsizetype matchEnd(qsizetype i, const QString& needle) const
    {
        const qsizetype start = foldedStarts[i];
        if (QStringView(folded).mid(start, needle.size()) != needle)
            return -1;
        const qsizetype end = start + needle.size();
        for (qsizetype j = i + 1; j <= count(); ++j) {
            if (foldedStarts[j] == end)
                return j;
            if (foldedStarts[j] > end)
                return -1;
        }
        return -1;
    }
};

// The characters [first, end) of the first match; an empty one at 0 for a needle that folds
// to nothing.
std::optional<std::pair<qsizetype, qsizetype>> firstMatch(const QString& foldedNeedle, const FoldedText& text)
{
    if (foldedNeedle.isEmpty())
        return std::pair<qsizetype, qsizetype>(0, 0);
    for (qsizetype i = 0; i < text.count(); ++i) {
        if (const qsizetype end = text.matchEnd(i, foldedNeedle); end >= 0)
            return std::pair(i, end);
    }
    return std::nullopt;
}

} // namespace

std::optional<qsizetype> FormulaTextSearch::find(QStringView needle, QStringView haystack)
{
    const auto match = firstMatch(TextServices::folded(needle), FoldedText(haystack));
    return match ? std::optional<qsizetype>(match->first) : std::nullopt;
}

std::optional<std::pair<qsizetype, qsizetype>> FormulaTextSearch::findSpan(QStringView needle, QStringView haystack)
{
    const FoldedText text(haystack);
    const auto match = firstMatch(TextServices::folded(needle), text);
    if (!match)
        return std::nullopt;
    const qsizetype start = text.offsets[match->first];
    return std::pair(start, text.offsets[match->second] - start);
}

QString FormulaTextSearch::replaceAll(QStringView text, QStringView oldText, QStringView newText)
{
    const QString foldedOld = TextServices::folded(oldText);
    if (foldedOld.isEmpty())
        return text.toString();
    const FoldedText folded(text);
    QString result;
    qsizetype i = 0;
    while (i < folded.count()) {
        const qsizetype end = folded.matchEnd(i, foldedOld);
        if (end > i) {
            result += newText;
            i = end;
        } else {
            result += text.mid(folded.offsets[i], folded.offsets[i + 1] - folded.offsets[i]);
            ++i;
        }
    }
    return result;
}

} // namespace zavovoz
