#pragma once
// The bounded previews every text the grid measures or draws is first cut to: one line of at
// most 360 characters, comma-separated values (12 by default, 120 characters each, at most
// 720 characters scanned, a hidden count up to 999), the text of count badges, and the words a
// checkbox reads. Characters are user-perceived characters (grapheme clusters). Pure
// functions, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

struct DelimitedPreview {
    QList<QString> values; // in order of appearance, at most the maximum asked for
    qint64 hiddenCount = 0; // values beyond the list, 0...999
    bool isTruncated = false; // the scan stopped before the end of the text
    friend bool operator==(const DelimitedPreview&, const DelimitedPreview&) = default;
};

class GridCellText {
public:
    static constexpr qsizetype maximumDrawnCellPreviewCharacters = 360;
    static constexpr qsizetype maximumDrawnTokenCharacters = 120;
    static constexpr qsizetype maximumDelimitedPreviewValues = 12;
    static constexpr qsizetype maximumDelimitedPreviewScanCharacters = 720;
    static constexpr qint64 maximumDelimitedHiddenCount = 999;
    static constexpr qsizetype maximumBooleanTokenCharacters = 32;

    // Lines trimmed, empty ones dropped, joined with one space; beyond 360 characters the
    // first 360 followed by "...".
    static QString singleLinePreview(QStringView text);
    // Whether a value equal to an earlier one (ignoring case and diacritics) is listed again.
    enum class Duplicates { kept, dropped };
    // The text's comma-separated values, trimmed, each cut to 120 characters plus "..."; with
    // duplicates dropped, later values equal to a listed one drop.
    static DelimitedPreview delimitedPreview(QStringView text, qsizetype maximumValues, Duplicates duplicates);
    // The values of delimitedPreview without de-duplication.
    static QList<QString> delimitedValues(QStringView text, qsizetype limit);
    // prefix + count (+ "+" when truncated) for a count of 1 or more; else prefix + "..." when
    // truncated, prefix + "0" otherwise.
    static QString countBadgeText(QStringView prefix, qint64 count, bool isTruncated);
    // The single lower-cased word of a text (white space around it allowed), at most 32
    // characters scanned; the empty text for anything else.
    static QString normalizedBooleanToken(QStringView text);
    // true, yes, y, 1, checked / false, no, n, 0, unchecked; none for any other word.
    static std::optional<bool> booleanValue(QStringView text);
};

} // namespace zavovoz
