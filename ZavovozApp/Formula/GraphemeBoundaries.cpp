/*
 * Cuts a text into the offsets where its characters start, with a quick path for texts whose units
 * each stand alone and Qt's boundary finder for the rest. The class tests below judge a character
 * by the code point that codePointAt reads at such an offset.
 */
#include "Formula/GraphemeBoundaries.h"

#include "Support/TextServices.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

namespace zavovoz {

QList<qsizetype> GraphemeBoundaries::of(QStringView text)
{
    QList<qsizetype> offsets;
    offsets.reserve(text.size() + 1);
    // Formulas nearly always are one unit a character, and the boundary finder costs far
    // more than this scan.
    if (isOneUnitEach(text)) {
        for (qsizetype i = 0; i <= text.size(); ++i)
            offsets.append(i);
        return offsets;
    }
    offsets.append(0);
    const QString copy = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, copy);
    while (finder.toNextBoundary() != -1) {
        // The letter e followed by U+0301 fails the quick test and gives {0, 2}: the accent starts
        // no character.
        if (finder.position() > offsets.last())
            offsets.append(finder.position());
    }
    if (offsets.last() != text.size())
        offsets.append(text.size());
    return offsets;
}

bool GraphemeBoundaries::isOneUnitEach(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            return false;
    }
    return true;
}

char32_t GraphemeBoundaries::codePointAt(QStringView text, qsizetype offset)
{
    // An offset at or past the end gives 0; a lone surrogate gives its own unit value.
    if (offset < 0 || offset >= text.size())
        return 0;
    const QChar c = text[offset];
    if (c.isHighSurrogate() && offset + 1 < text.size() && text[offset + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[offset + 1]);
    return c.unicode();
}

bool GraphemeBoundaries::isWhitespace(char32_t c)
{
    // The range test comes first because the cast keeps 16 bits: U+10020 would turn into U+0020, a
    // space.
    return c <= 0xFFFF && TextServices::isTrimmable(static_cast<char16_t>(c));
}

bool GraphemeBoundaries::isLetter(char32_t c) { return QChar::isLetter(c); }

bool GraphemeBoundaries::isNumeric(char32_t c) { return QChar::isNumber(c); }

} // namespace zavovoz
