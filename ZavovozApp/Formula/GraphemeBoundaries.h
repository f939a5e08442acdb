#pragma once
// Offsets of the user-perceived characters (extended grapheme clusters) of a text, shared
// by the tokenizer, the reference adjuster and the text functions so that all of them count
// characters alike. Pure functions, any thread.

#include <QList>
#include <QStringView>

namespace zavovoz {

class GraphemeBoundaries {
public:
    // The start offset of every character followed by the text's length: n characters give
    // n + 1 offsets; the empty text gives {0}.
    static QList<qsizetype> of(QStringView text);
    // True when every code unit of the text is a character of its own (plain ASCII without
    // CR LF pairs), so that character i starts at offset i.
    static bool isOneUnitEach(QStringView text);
    // The code point that starts at the offset (a surrogate pair read whole).
    static char32_t codePointAt(QStringView text, qsizetype offset);

    // Unicode classes of a character, judged by its first code point.
    static bool isWhitespace(char32_t c);
    static bool isLetter(char32_t c);
    static bool isNumeric(char32_t c);
};

} // namespace zavovoz
