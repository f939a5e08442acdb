#pragma once
// Text helpers shared by every area: Unicode trimming, the case and diacritic fold,
// grapheme iteration and the natural-order comparison. Pure functions, any thread.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace zavovoz {

class TextServices {
public:
    // True for the Unicode space separators, tab, LF, VT, FF, CR, NEL, LS and PS.
    static bool isTrimmable(char16_t c);
    // The text without white space and line breaks at both ends.
    static QString trimmed(QStringView text);
    // The same, as a view into `text`.
    static QStringView trimmedView(QStringView text);
    // True when the trimmed text is empty.
    static bool isBlank(QStringView text);

    // Case- and diacritic-insensitive key: NFD, non-spacing marks dropped, case-folded.
    static QString folded(QStringView text);

    // User-perceived characters (extended grapheme clusters), in order.
    static QStringList graphemes(QStringView text);
    static qsizetype graphemeCount(QStringView text);

    // Compares without a locale: case- and diacritic-insensitive, runs of decimal
    // digits by numeric value, otherwise by code point. Returns <0, 0 or >0.
    static int naturalCompare(QStringView left, QStringView right);
};

} // namespace zavovoz
