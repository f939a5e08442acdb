/*
 * Reads a UTF-8 XML document token by token, straight from the caller's bytes, and declines what
 * it does not handle instead of repairing it. readNext dispatches to the tag and markup readers,
 * which leave the name, attributes and text as views into the document, so its bytes must outlive
 * the reader. Text and attribute values are checked when their token is read and resolved only
 * when a caller asks for a string; the resolving step relies on that check. shapeOf stands apart:
 * it scans a whole document for nesting depth and attribute counts without judging whether it is
 * well formed.
 */
#include "ImportExport/XmlByteReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace zavovoz {

namespace {

// Selects the rules of a run: text between tags, a quoted attribute value, or the inside of other
// markup, where "&" is an ordinary character.
enum class Run { text, attribute, markup };

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }

bool isNameCharacter(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Applied to numeric references, which can spell any number: zero, surrogates, 0xFFFE and 0xFFFF
// are refused even when written as digits.
bool isAllowedScalar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence at p (lead byte at least 0x80), else 0.
int sequenceLength(const unsigned char* p, const unsigned char* end, char32_t& scalar)
{
    const unsigned char lead = p[0];
    int length = 0;
    // Leads 0x80 to 0xC1 and 0xF5 and above match no case and leave length 0: they are
    // continuation bytes, overlong two-byte forms or values out of range.
    if (lead >= 0xC2 && lead < 0xE0)
        length = 2;
    else if (lead >= 0xE0 && lead < 0xF0)
        length = 3;
    else if (lead >= 0xF0 && lead < 0xF5)
        length = 4;
    if (length == 0 || end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] >= 0xA0) || (lead == 0xF0 && p[1] < 0x90)
        || (lead == 0xF4 && p[1] >= 0x90))
        return 0;
    // The payload bits are joined six at a time: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC, the
    // euro sign.
    if (length == 2)
        scalar = char32_t(lead & 0x1F) << 6 | (p[1] & 0x3F);
    else if (length == 3)
        scalar = char32_t(lead & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    else
        scalar = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    return length;
}

// The length of the reference at p ("&...;") and the character it stands for, else 0.
qsizetype referenceLength(const char* p, const char* end, char32_t& scalar)
{
    // Looking no further than 12 bytes keeps a stray "&" from searching the whole run; the longest
    // form without leading zeros, "&#x10FFFF;", takes 10.
    const std::string_view rest(p, size_t(std::min<qsizetype>(end - p, 12)));
    const size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos)
        return 0;
    const std::string_view name = rest.substr(1, semicolon - 1);
    static constexpr std::pair<std::string_view, char32_t> predefined[]
        = { { "lt", U'<' }, { "gt", U'>' }, { "amp", U'&' }, { "quot", U'"' }, { "apos", U'\'' } };
    for (const auto& [spelled, character] : predefined) {
        if (name == spelled) {
            scalar = character;
            return qsizetype(semicolon) + 1;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return 0;
    // XML allows a lower-case x only; with "X" the digits are read as decimal and the X itself
    // fails.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty())
        return 0;
    char32_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        // For "&#65;" this gives 6, then 6 * 10 + 5 = 65, and the function returns 5, the
        // semicolon's index plus one. The range test after each digit keeps value far from
        // overflow.
        value = value * (hex ? 16 : 10) + char32_t(digit);
        if (value > 0x10FFFF)
            return 0;
    }
    if (!isAllowedScalar(value))
        return 0;
    scalar = value;
    return qsizetype(semicolon) + 1;
}

// Accepts or refuses a whole run without changing it. appendResolved depends on a pass here, since
// it does not handle bad references or bad UTF-8 itself.
bool checkedRun(const char* begin, const char* end, Run run)
{
    for (const char* p = begin; p < end;) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            char32_t scalar = 0;
            const int length = sequenceLength(
                reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end), scalar);
            if (length == 0 || scalar == 0xFFFE || scalar == 0xFFFF)
                return false;
            p += length;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == '&' && run != Run::markup) {
            char32_t scalar = 0;
            // The run's own end is passed on, so a reference cannot borrow its semicolon from
            // beyond the closing quote or the next tag.
            const qsizetype length = referenceLength(p, end, scalar);
            if (length == 0)
                return false;
            p += length;
            continue;
        }
        if (c == '<' && run == Run::attribute)
            return false;
        // XML forbids this sequence in plain text, where it would look like the end of a CDATA
        // section.
        if (c == ']' && run == Run::text && end - p >= 3 && p[1] == ']' && p[2] == '>')
            return false;
        ++p;
    }
    return true;
}

void appendScalar(QString& to, char32_t scalar)
{
    // QString holds UTF-16, so U+1F600 is appended as the pair D83D DE00.
    if (scalar >= 0x10000) {
        to.append(QChar::highSurrogate(scalar));
        to.append(QChar::lowSurrogate(scalar));
    } else {
        to.append(QChar(char16_t(scalar)));
    }
}

void appendBytes(QString& to, const char* begin, const char* end, bool ascii)
{
    if (begin == end)
        return;
    // Bytes below 0x80 mean the same in Latin-1 and UTF-8, so a pure ASCII stretch skips the UTF-8
    // decoder.
    if (ascii)
        to.append(QLatin1StringView(begin, end - begin));
    else
        to.append(QString::fromUtf8(begin, end - begin));
}

// Text of a checked run: references resolved, CR LF and CR as one LF in text and as one
// space in attributes, where tab and LF become spaces too.
void appendResolved(QString& to, QByteArrayView raw, Run run)
{
    const char* p = raw.data();
    const char* end = p + raw.size();
    // Bytes from segment up to p are pending: they need no change and are copied in one piece when
    // a special character or the end is reached. The ascii flag describes that stretch alone and
    // is reset with it.
    const char* segment = p;
    bool ascii = true;
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            appendBytes(to, segment, p, ascii);
            char32_t scalar = 0;
            // The run must have passed checkedRun: a length of 0 would leave p on the same "&"
            // forever.
            p += referenceLength(p, end, scalar);
            // The character is appended directly, so a line feed spelled "&#10;" in an attribute
            // stays a line feed, while a literal one becomes a space.
            appendScalar(to, scalar);
            segment = p;
            ascii = true;
        } else if (c == '\r' || (run == Run::attribute && (c == '\t' || c == '\n'))) {
            appendBytes(to, segment, p, ascii);
            to.append(run == Run::attribute ? u' ' : u'\n');
            ++p;
            if (c == '\r' && p < end && *p == '\n')
                ++p;
            segment = p;
            ascii = true;
        } else {
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            ++p;
        }
    }
    appendBytes(to, segment, end, ascii);
}

bool startsWith(const char* p, const char* end, std::string_view prefix)
{
    return size_t(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

const char* find(const char* from, const char* end, std::string_view what)
{
    const std::string_view rest(from, size_t(end - from));
    const size_t at = rest.find(what);
    return at == std::string_view::npos ? nullptr : from + at;
}

// The declaration's encoding, when it names one, must be UTF-8; nothing else is read here.
bool declaresUTF8OrNothing(std::string_view declaration)
{
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return true;
    size_t i = at + 8;
    while (i < declaration.size() && isSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return false;
    ++i;
    while (i < declaration.size() && isSpace(declaration[i]))
        ++i;
    // Room is needed for the opening quote at i, five characters and the closing quote at i + 6.
    // "UTF-16" fails because its 6 stands where the quote must be.
    if (i + 6 >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return false;
    const std::string_view value = declaration.substr(i + 1, 5);
    if (declaration[i + 6] != declaration[i])
        return false;
    // Setting bit 0x20 folds the letters to lower case, so "utf-8" and "UTF-8" both pass.
    return value.size() == 5 && (value[0] | 0x20) == 'u' && (value[1] | 0x20) == 't' && (value[2] | 0x20) == 'f'
        && value[3] == '-' && value[4] == '8';
}

} // namespace

XmlByteReader::XmlByteReader(QByteArrayView document)
    : m_begin(document.data())
    , m_at(document.data())
    , m_end(document.data() + document.size())
{
    if (startsWith(m_at, m_end, "\xEF\xBB\xBF"))
        m_begin = m_at += 3;
}

// Final for this reader: m_at may be left in the middle of a tag, so readNext returns declined on
// each later call instead of resuming.
XmlByteReader::Token XmlByteReader::decline()
{
    m_declined = true;
    return Token::declined;
}

void XmlByteReader::skipSpace()
{
    while (m_at < m_end && isSpace(*m_at))
        ++m_at;
}

// The name is a view into the document. On failure m_at may already have moved, which is harmless
// only because callers then decline.
bool XmlByteReader::readName(QByteArrayView& name)
{
    const char* start = m_at;
    if (m_at == m_end || !isNameStart(*m_at))
        return false;
    while (m_at < m_end && isNameCharacter(*m_at))
        ++m_at;
    // Names with other characters are left to the full parser.
    if (m_at < m_end && static_cast<unsigned char>(*m_at) >= 0x80)
        return false;
    name = QByteArrayView(start, m_at - start);
    return true;
}

XmlByteReader::Token XmlByteReader::readNext()
{
    if (m_declined)
        return Token::declined;
    // A self-closed element yields two tokens: startTag reported the start, and this call reports
    // the matching end without consuming input.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = m_open.back();
        m_open.pop_back();
        return Token::endElement;
    }
    while (true) {
        // The end is accepted once a root was seen and every element is closed, so an empty or
        // cut-off document is declined.
        if (m_at == m_end)
            return m_rootSeen && m_open.empty() ? Token::endOfDocument : decline();
        if (*m_at != '<') {
            const auto* found = static_cast<const char*>(std::memchr(m_at, '<', size_t(m_end - m_at)));
            const char* stop = found ? found : m_end;
            if (m_open.empty()) {
                // Only white space may stand outside the root element.
                for (const char* p = m_at; p < stop; ++p) {
                    if (!isSpace(*p))
                        return decline();
                }
                m_at = stop;
                continue;
            }
            // The run is checked whole before the token is handed out, which lets appendText
            // resolve it later without a way to fail.
            if (!checkedRun(m_at, stop, Run::text))
                return decline();
            m_text = QByteArrayView(m_at, stop - m_at);
            m_at = stop;
            return Token::characters;
        }
        if (m_end - m_at < 2)
            return decline();
        if (m_at[1] == '/')
            return endTag();
        if (m_at[1] == '?' || m_at[1] == '!') {
            if (!skipMarkup())
                return decline();
            // Skipped markup yields no token, so text on both sides of a comment arrives as two
            // characters tokens that the caller must join.
            continue;
        }
        return startTag();
    }
}

XmlByteReader::Token XmlByteReader::startTag()
{
    // A second root element is not allowed.
    if (m_rootSeen && m_open.empty())
        return decline();
    ++m_at;
    if (!readName(m_name))
        return decline();
    // The list is reused, so attributes stay readable until the next start tag is read.
    m_attributes.clear();
    while (true) {
        const char* before = m_at;
        skipSpace();
        if (m_at == m_end)
            return decline();
        if (*m_at == '>') {
            ++m_at;
            break;
        }
        if (*m_at == '/') {
            if (m_end - m_at < 2 || m_at[1] != '>')
                return decline();
            m_at += 2;
            m_pendingEnd = true;
            break;
        }
        Attribute attribute;
        // If skipSpace did not move, nothing separates this attribute from the name or value
        // before it, as in a="1"b="2".
        if (m_at == before || !readName(attribute.name))
            return decline();
        skipSpace();
        if (m_at == m_end || *m_at != '=')
            return decline();
        ++m_at;
        skipSpace();
        if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
            return decline();
        const char quote = *m_at++;
        // The search is for the same quote that opened the value, so the other kind may stand
        // inside it.
        const auto* close = static_cast<const char*>(std::memchr(m_at, quote, size_t(m_end - m_at)));
        if (!close || !checkedRun(m_at, close, Run::attribute))
            return decline();
        attribute.value = QByteArrayView(m_at, close - m_at);
        // Tested before adding, so exactly maximumAttributes are accepted. The limit also bounds
        // the duplicate search below, which compares each new name with all earlier ones.
        if (qsizetype(m_attributes.size()) == maximumAttributes)
            return decline();
        for (const Attribute& earlier : m_attributes) {
            if (earlier.name == attribute.name)
                return decline();
        }
        m_attributes.push_back(attribute);
        m_at = close + 1;
    }
    // A self-closed element counts here as well, because it is on the stack until its end token is
    // read.
    if (qsizetype(m_open.size()) == maximumDepth)
        return decline();
    m_open.push_back(m_name);
    m_rootSeen = true;
    return Token::startElement;
}

XmlByteReader::Token XmlByteReader::endTag()
{
    m_at += 2;
    QByteArrayView name;
    if (!readName(name))
        return decline();
    skipSpace();
    if (m_at == m_end || *m_at != '>')
        return decline();
    ++m_at;
    // The names must match byte for byte, and an end tag without an open element is refused.
    if (m_open.empty() || m_open.back() != name)
        return decline();
    m_open.pop_back();
    m_name = name;
    return Token::endElement;
}

// Returns false for what must be declined; a document type matches none of the branches and ends
// there.
bool XmlByteReader::skipMarkup()
{
    if (startsWith(m_at, m_end, "<?")) {
        const char* close = find(m_at + 2, m_end, "?>");
        // Taken before m_at advances, as the declaration is accepted at the very start of the
        // document only.
        const bool atStart = m_at == m_begin;
        m_at += 2;
        QByteArrayView target;
        if (!close || !readName(target) || (m_at < close && !isSpace(*m_at)))
            return false;
        const bool reserved
            = target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
        // The target xml is reserved in any letter case; only the exact lower-case spelling
        // passes, and only as the declaration.
        if (reserved
            && (target != "xml" || !atStart || !declaresUTF8OrNothing(std::string_view(m_at, size_t(close - m_at)))))
            return false;
        if (!checkedRun(m_at, close, Run::markup))
            return false;
        m_at = close + 2;
        return true;
    }
    if (startsWith(m_at, m_end, "<!--")) {
        const char* close = find(m_at + 4, m_end, "-->");
        // XML forbids two hyphens inside a comment. The test of close[-1] catches one that ends in
        // three, where the first of them lies just before the closing mark.
        if (!close || find(m_at + 4, close, "--") || close[-1] == '-' || !checkedRun(m_at + 4, close, Run::markup))
            return false;
        m_at = close + 3;
        return true;
    }
    if (startsWith(m_at, m_end, "<![CDATA[") && !m_open.empty()) {
        const char* close = find(m_at + 9, m_end, "]]>");
        if (!close || !checkedRun(m_at + 9, close, Run::markup))
            return false;
        m_at = close + 3;
        return true;
    }
    return false;
}

namespace {

// Where the markup that opens at `from` ends: just past `close`, or the end of the document.
const char* skipPast(const char* from, const char* end, std::string_view close)
{
    const char* found = find(from, end, close);
    return found ? found + close.size() : end;
}

// Just past the document type whose "<!" ends at `from`; none when a quoted literal holds
// markup, for an entity could expand into elements that a count of them never sees.
std::optional<const char*> pastDocumentType(const char* p, const char* end)
{
    // While the internal subset is open, ">" ends a declaration inside it and not the document
    // type, hence the bracket count.
    qsizetype brackets = 0;
    char quote = 0;
    for (; p < end; ++p) {
        if (quote) {
            if (*p == quote)
                quote = 0;
            else if (*p == '<')
                return std::nullopt;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (startsWith(p, end, "<!--")) {
            // One less than the end, because the loop advances p again. Skipping comments whole
            // keeps an apostrophe inside one from opening a literal.
            p = skipPast(p + 4, end, "-->") - 1;
        } else if (*p == '[') {
            ++brackets;
        } else if (*p == ']') {
            --brackets;
        } else if (*p == '>' && brackets <= 0) {
            return p + 1;
        }
    }
    return p;
}

// A start tag from just after its "<": where its ">" is (or the end of the document), and its
// attributes, one "=" outside quotes each, counted up to one past `limit`.
struct StartTag {
    const char* close;
    qsizetype attributes;
};

StartTag scanStartTag(const char* tag, const char* end, qsizetype limit)
{
    qsizetype attributes = 0;
    char quote = 0;
    for (; tag < end; ++tag) {
        if (quote) {
            if (*tag == quote)
                quote = 0;
        } else if (*tag == '"' || *tag == '\'') {
            quote = *tag;
        } else if (*tag == '=') {
            // On this exit tag stands at an "=" and not at ">", so callers must test attributes
            // before they use close.
            if (++attributes > limit)
                break;
        } else if (*tag == '>') {
            break;
        }
    }
    return { tag, attributes };
}

} // namespace

// Counts only what bounds a parser's work, so broken XML can still be ordinary. Comments and CDATA
// sections are tested before the general "<!" case, which is a prefix of both, and are skipped
// whole so that tags spelled inside them do not count.
XmlByteReader::Shape XmlByteReader::shapeOf(QByteArrayView document)
{
    const char* p = document.data();
    const char* const end = p + document.size();
    qsizetype depth = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!p)
            break;
        if (startsWith(p, end, "<!--")) {
            p = skipPast(p + 4, end, "-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = skipPast(p + 9, end, "]]>");
        } else if (startsWith(p, end, "<?")) {
            p = skipPast(p + 2, end, "?>");
        } else if (startsWith(p, end, "<!")) {
            const std::optional<const char*> past = pastDocumentType(p + 2, end);
            if (!past)
                return Shape::markupInDeclarations;
            p = *past;
        } else if (startsWith(p, end, "</")) {
            // Held at zero, so surplus end tags cannot build up a negative depth that would hide
            // later nesting.
            depth = std::max<qsizetype>(depth - 1, 0);
            p = skipPast(p + 2, end, ">");
        } else {
            const StartTag tag = scanStartTag(p + 1, end, maximumAttributes);
            if (tag.attributes > maximumAttributes)
                return Shape::tooComplex;
            // Self-closed elements and a tag cut off by the end of the document add no depth.
            // Exactly maximumDepth open elements still pass.
            if (tag.close < end && tag.close[-1] != '/' && ++depth > maximumDepth)
                return Shape::tooComplex;
            p = tag.close < end ? tag.close + 1 : end;
        }
    }
    return Shape::ordinary;
}

// An absent attribute gives no value, an empty one an empty view. References are still unresolved
// in the result.
std::optional<QByteArrayView> XmlByteReader::rawAttribute(QByteArrayView name) const
{
    for (const Attribute& attribute : m_attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    return std::nullopt;
}

// The raw value must come from this reader's own attributes, since appendResolved expects a
// checked run.
QString XmlByteReader::attributeValue(QByteArrayView raw)
{
    QString value;
    appendResolved(value, raw, Run::attribute);
    return value;
}

// True means the raw bytes already are the value in UTF-8, so a caller can compare them without
// building a string. Tabs and line breaks fail the test because resolving turns them into spaces.
bool XmlByteReader::isPlainAttribute(QByteArrayView raw)
{
    for (const char c : raw) {
        if (c == '&' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

// Adds to what the string already holds, so text split over several tokens can be gathered in one;
// it uses the text of the latest characters token.
void XmlByteReader::appendText(QString& to) const { appendResolved(to, m_text, Run::text); }

} // namespace zavovoz
