#pragma once
// Text made safe for XML 1.0 parts of a spreadsheet package. Pure functions, any thread.

#include <QString>
#include <QStringView>

namespace zavovoz {

class XmlText {
public:
    // "&", "<", ">", '"' and "'" as entities (ampersand first). Characters that XML 1.0
    // forbids (most controls, unpaired surrogates, U+FFFE, U+FFFF) are dropped so the
    // part stays well-formed; CR is written as "&#13;" so that readers do not fold it
    // into LF.
    static QString escaped(QStringView text);
    // As escaped, and tab and LF as character references, which attribute-value
    // normalisation would otherwise turn into spaces.
    static QString escapedAttribute(QStringView text);
    // True for the characters XML 1.0 allows (surrogate pairs judged as a pair).
    static bool isAllowedCharacter(char32_t c);
};

} // namespace zavovoz
