#include "Formula/FormulaTokenizer.h"

#include "Formula/GraphemeBoundaries.h"
#include "Model/FormulaError.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

using Kind = FormulaToken::Kind;

constexpr char32_t straightQuote = 0x22;
constexpr char32_t leftCurlyQuote = 0x201C;
constexpr char32_t rightCurlyQuote = 0x201D;

// Walks the characters of the text; every position is a character index.
class Scanner {
public:
    // A text of one unit a character needs no offsets: character i starts at offset i.
    explicit Scanner(QStringView text)
        : m_text(text)
        , m_simple(GraphemeBoundaries::isOneUnitEach(text))
        , m_offsets(m_simple ? QList<qsizetype>() : GraphemeBoundaries::of(text))
    {
    }

    qsizetype count() const { return m_simple ? m_text.size() : m_offsets.size() - 1; }
    bool atEnd(qsizetype i) const { return i >= count(); }
    char32_t first(qsizetype i) const
    {
        if (atEnd(i))
            return 0;
        return m_simple ? char32_t(m_text[i].unicode()) : GraphemeBoundaries::codePointAt(m_text, m_offsets[i]);
    }
    // A character that is exactly the one code point given (no combining marks after it).
    bool isExactly(qsizetype i, char32_t c) const
    {
        if (atEnd(i) || first(i) != c)
            return false;
        return m_simple || offset(i + 1) - offset(i) == (c > 0xFFFF ? 2 : 1);
    }
    QStringView slice(qsizetype from, qsizetype to) const
    {
        return m_text.mid(offset(from), offset(to) - offset(from));
    }
    bool isDigit(qsizetype i) const { return !atEnd(i) && GraphemeBoundaries::isNumeric(first(i)); }
    // Room for the tokens of a usual formula: there are never more tokens than characters.
    qsizetype tokenCapacity() const { return std::min<qsizetype>(count(), 64); }

private:
    qsizetype offset(qsizetype i) const { return m_simple ? i : m_offsets[i]; }

    QStringView m_text;
    bool m_simple;
    QList<qsizetype> m_offsets;
};

[[noreturn]] void fail(FormulaError::Kind kind) { throw FormulaError(kind); }

// Identifiers are nearly always ASCII (references, function names): those are upper-cased
// into one new string; any other text takes the full upper-casing.
QString upperCased(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toString().toUpper();
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        out[i] = QChar(c);
    }
    return result;
}

qsizetype scanNumber(const Scanner& s, qsizetype i, QList<FormulaToken>& tokens)
{
    const qsizetype start = i;
    while (s.isDigit(i) || s.isExactly(i, u'.'))
        ++i;
    // The run holds only digits and points, so the C reader cannot see signs, exponents,
    // hex or words in it.
    const std::optional<double> value = NumberText::parseCLocale(s.slice(start, i));
    if (!value)
        fail(FormulaError::Kind::parse);
    tokens.append(FormulaToken::number(*value));
    return i;
}

qsizetype scanIdentifier(const Scanner& s, qsizetype i, QList<FormulaToken>& tokens)
{
    const qsizetype start = i;
    while (!s.atEnd(i) && (GraphemeBoundaries::isLetter(s.first(i)) || s.isDigit(i)))
        ++i;
    tokens.append(FormulaToken::identifier(upperCased(s.slice(start, i))));
    return i;
}

qsizetype scanFieldReference(const Scanner& s, qsizetype i, QList<FormulaToken>& tokens)
{
    const qsizetype start = i + 1;
    qsizetype end = start;
    while (!s.atEnd(end) && !s.isExactly(end, u'}'))
        ++end;
    if (s.atEnd(end))
        fail(FormulaError::Kind::parse);
    const QString name = TextServices::trimmed(s.slice(start, end));
    if (name.isEmpty())
        fail(FormulaError::Kind::parse);
    tokens.append(FormulaToken::fieldReference(name));
    return end + 1;
}

qsizetype scanString(const Scanner& s, qsizetype i, QList<FormulaToken>& tokens)
{
    QString content;
    ++i;
    while (!s.atEnd(i)) {
        if (s.isExactly(i, u'\\')) {
            if (s.atEnd(i + 1)) {
                // A trailing backslash stays; the string is still unterminated.
                content += s.slice(i, i + 1);
                ++i;
                continue;
            }
            content += s.slice(i + 1, i + 2);
            i += 2;
            continue;
        }
        if (s.isExactly(i, straightQuote) || s.isExactly(i, rightCurlyQuote)) {
            tokens.append(FormulaToken::string(content));
            return i + 1;
        }
        content += s.slice(i, i + 1);
        ++i;
    }
    fail(FormulaError::Kind::parse);
}

// Operators; returns the position after the token, or -1 when the character starts none.
qsizetype scanOperator(const Scanner& s, qsizetype i, QList<FormulaToken>& tokens)
{
    static constexpr struct {
        char16_t character;
        Kind kind;
    } singles[] = {
        { u'+', Kind::plus },
        { u'-', Kind::minus },
        { u'*', Kind::multiply },
        { u'/', Kind::divide },
        { u'(', Kind::leftParen },
        { u')', Kind::rightParen },
        { u':', Kind::colon },
        { u',', Kind::comma },
        { u'.', Kind::dot },
        { u'&', Kind::ampersand },
    };
    for (const auto& single : singles) {
        if (s.isExactly(i, single.character)) {
            tokens.append(FormulaToken(single.kind));
            return i + 1;
        }
    }
    if (s.isExactly(i, u'=')) {
        tokens.append(FormulaToken(Kind::equal));
        return s.isExactly(i + 1, u'=') ? i + 2 : i + 1;
    }
    if (s.isExactly(i, u'<')) {
        if (s.isExactly(i + 1, u'>')) {
            tokens.append(FormulaToken(Kind::notEqual));
            return i + 2;
        }
        if (s.isExactly(i + 1, u'=')) {
            tokens.append(FormulaToken(Kind::lessThanOrEqual));
            return i + 2;
        }
        tokens.append(FormulaToken(Kind::lessThan));
        return i + 1;
    }
    if (s.isExactly(i, u'>')) {
        if (s.isExactly(i + 1, u'=')) {
            tokens.append(FormulaToken(Kind::greaterThanOrEqual));
            return i + 2;
        }
        tokens.append(FormulaToken(Kind::greaterThan));
        return i + 1;
    }
    if (s.isExactly(i, u'!') && s.isExactly(i + 1, u'=')) {
        tokens.append(FormulaToken(Kind::notEqual));
        return i + 2;
    }
    return -1;
}

} // namespace

QList<FormulaToken> FormulaTokenizer::tokenize(QStringView formula)
{
    if (formula.startsWith(u'='))
        formula = formula.mid(1);
    QList<FormulaToken> tokens;
    const Scanner s(formula);
    tokens.reserve(s.tokenCapacity());
    qsizetype i = 0;
    while (!s.atEnd(i)) {
        const char32_t c = s.first(i);
        if (GraphemeBoundaries::isWhitespace(c)) {
            ++i;
        } else if (s.isDigit(i) || (s.isExactly(i, u'.') && s.isDigit(i + 1))) {
            i = scanNumber(s, i, tokens);
        } else if (GraphemeBoundaries::isLetter(c)) {
            i = scanIdentifier(s, i, tokens);
        } else if (s.isExactly(i, u'{')) {
            i = scanFieldReference(s, i, tokens);
        } else if (s.isExactly(i, straightQuote) || s.isExactly(i, leftCurlyQuote)) {
            i = scanString(s, i, tokens);
        } else {
            const qsizetype next = scanOperator(s, i, tokens);
            if (next < 0)
                fail(FormulaError::Kind::unsupported);
            i = next;
        }
    }
    return tokens;
}

} // namespace zavovoz
