/*
 * Escapes text for XML in one pass over its UTF-16 units. One shared routine serves both public
 * escapers, which differ only in how tabs and line feeds come out, and the public character test
 * decides which of the remaining units survive.
 */
#include "ImportExport/XmlText.h"

namespace zavovoz {

namespace {

// Where the escaped text stands: an attribute value also escapes tabs and line feeds, which a
// reader would fold into spaces.
enum class XmlPlace { content, attribute };

QString escapedText(QStringView text, XmlPlace place)
{
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out.append(text[i]);
                out.append(text[i + 1]);
                ++i;
            }
            continue; // an unpaired surrogate cannot be encoded
        }
        if (QChar::isLowSurrogate(c))
            continue;
        // Each named case ends in continue, which moves the loop on, so only default falls through
        // to the check below. Output is never scanned again, so a "&lt;" already in the text comes
        // out as "&amp;lt;".
        switch (c) {
        case u'&':
            out.append(u"&amp;");
            continue;
        case u'<':
            out.append(u"&lt;");
            continue;
        case u'>':
            out.append(u"&gt;");
            continue;
        case u'"':
            out.append(u"&quot;");
            continue;
        case u'\'':
            out.append(u"&apos;");
            continue;
        case u'\r':
            out.append(u"&#13;");
            continue;
        case u'\t':
            if (place == XmlPlace::attribute)
                out.append(u"&#9;");
            else
                out.append(QChar(c));
            continue;
        case u'\n':
            if (place == XmlPlace::attribute)
                out.append(u"&#10;");
            else
                out.append(QChar(c));
            continue;
        default:
            break;
        }
        if (XmlText::isAllowedCharacter(c))
            out.append(QChar(c));
    }
    return out;
}

} // namespace

// Expects a whole code point: U+1F600 passes by the last range, but its halves 0xD83D and 0xDE00
// fall in the gap after 0xD7FF and fail, so pairs must be handled before asking.
bool XmlText::isAllowedCharacter(char32_t c)
{
    if (c == 0x09 || c == 0x0A || c == 0x0D)
        return true;
    if (c >= 0x20 && c <= 0xD7FF)
        return true;
    if (c >= 0xE000 && c <= 0xFFFD)
        return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

QString XmlText::escaped(QStringView text) { return escapedText(text, XmlPlace::content); }

QString XmlText::escapedAttribute(QStringView text) { return escapedText(text, XmlPlace::attribute); }

} // namespace zavovoz
