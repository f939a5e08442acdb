#include "Formula/FormulaTrees.h"

#include "Formula/FormulaParser.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Row numbers of at most this many digits are far from overflowing when moved.
constexpr qsizetype maxRowDigits = 15;

// The tokenizer's classes (Unicode letter, numeric, whitespace) restricted to ASCII, where
// they are exactly these.
constexpr bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool isSpace(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

// Plain ASCII without CR LF pairs: every character one code unit, as the tokenizer's simple
// scan reads it.
bool plainAscii(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            return false;
    }
    return true;
}

// The row number of a reference: digits without a leading zero, at most maxRowDigits of
// them; none for anything else.
std::optional<qint64> rowNumber(const char16_t* digits, qsizetype count)
{
    if (count == 0 || count > maxRowDigits || digits[0] == u'0')
        return std::nullopt;
    qint64 row = 0;
    for (qsizetype k = 0; k < count; ++k) {
        if (!isDigit(digits[k]))
            return std::nullopt;
        row = row * 10 + (digits[k] - u'0');
    }
    return row;
}

// sameShape for an earlier text already known to be plain ASCII. The later one needs no such
// test: each of its characters is matched to an ASCII one or read into an identifier.
bool sameShapeOfPlain(QStringView earlierText, QStringView laterText, qint64 rows)
{
    const char16_t* a = earlierText.utf16();
    const char16_t* const aEnd = a + earlierText.size();
    const char16_t* b = laterText.utf16();
    const char16_t* const bEnd = b + laterText.size();
    while (a < aEnd) {
        const char16_t c = *a;
        if (b == bEnd || (c != *b && !isLetter(c)))
            return false;
        if (c == u'"') {
            // To the closing quote; a backslash takes the next character as it is.
            for (++a, ++b;; ++a, ++b) {
                if (a == aEnd || b == bEnd || *a != *b)
                    return false;
                if (*a == u'\\') {
                    ++a;
                    ++b;
                    if (a == aEnd || b == bEnd || *a != *b)
                        return false;
                } else if (*a == u'"') {
                    break;
                }
            }
            ++a;
            ++b;
        } else if (c == u'{') {
            for (;; ++a, ++b) {
                if (a == aEnd || b == bEnd || *a != *b)
                    return false;
                if (*a == u'}')
                    break;
            }
            ++a;
            ++b;
        } else if (isLetter(c)) {
            // Letters, then letters and digits, in both.
            const char16_t* aLetters = a;
            while (a < aEnd && isLetter(*a))
                ++a;
            const char16_t* aDigits = a;
            while (a < aEnd && (isLetter(*a) || isDigit(*a)))
                ++a;
            const char16_t* bLetters = b;
            while (b < bEnd && isLetter(*b))
                ++b;
            const char16_t* bDigits = b;
            while (b < bEnd && (isLetter(*b) || isDigit(*b)))
                ++b;
            if (aDigits - aLetters != bDigits - bLetters || !std::equal(aLetters, aDigits, bLetters))
                return false;
            const char16_t* next = a;
            while (next < aEnd && isSpace(*next))
                ++next;
            // An identifier before "(" names a function. Any other one of a formula that
            // parses is TRUE, FALSE or a reference, and every reference moves with the tree.
            if ((next < aEnd && *next == u'(') || aDigits == a) {
                if (a - aDigits != b - bDigits || !std::equal(aDigits, a, bDigits))
                    return false;
                continue;
            }
            const std::optional<qint64> from = rowNumber(aDigits, a - aDigits);
            const std::optional<qint64> to = rowNumber(bDigits, b - bDigits);
            qint64 moved = 0;
            if (!from || !to || __builtin_add_overflow(*from, rows, &moved) || *to != moved)
                return false;
        } else {
            ++a;
            ++b;
        }
    }
    return b == bEnd;
}

} // namespace

FormulaTrees::Entry FormulaTrees::parse(QStringView source)
{
    Entry entry;
    try {
        entry.tree = std::make_shared<const FormulaAST>(FormulaParser::parseFormula(source));
    } catch (const FormulaError& error) {
        entry.error = error.kind();
    } catch (...) {
        entry.error = FormulaError::Kind::parse;
    }
    return entry;
}

CellRange FormulaTrees::shifted(const CellRange& range, qint64 rowShift)
{
    if (rowShift == 0)
        return range;
    return CellRange::asWritten(shifted(range.start, rowShift), shifted(range.end, rowShift));
}

// Both texts are walked as the tokenizer would walk them; everything but the row numbers of
// identifiers that are cell references must be the same character for character. An
// identifier followed by "(" names a function and must be the same too.
bool FormulaTrees::sameShape(QStringView earlier, QStringView later, qint64 rows)
{
    return plainAscii(earlier) && sameShapeOfPlain(earlier, later, rows);
}

FormulaTrees::Entry FormulaTrees::parseAt(const CellAddress& address, const QString& source)
{
    const auto shape = std::find_if(
        m_shapes.begin(), m_shapes.end(), [&](const ColumnShape& kept) { return kept.column == address.column; });
    if (shape != m_shapes.end() && shape->entry.tree) {
        const qint64 rows = address.row - shape->row;
        // A text equal to the last one reads the same cells, wherever it stands.
        const bool equal = source == shape->source;
        if (equal || (shape->plain && sameShapeOfPlain(shape->source, source, rows))) {
            if (!equal)
                shape->entry.rowShift += rows;
            shape->row = address.row;
            shape->source = source;
            return shape->entry;
        }
    }
    ColumnShape parsed { address.column, address.row, source, plainAscii(source), parse(source) };
    if (shape != m_shapes.end()) {
        *shape = std::move(parsed);
        return shape->entry;
    }
    // Past the handful of columns kept, the one parsed longest ago gives way.
    if (m_shapes.size() < maxColumnShapes) {
        m_shapes.push_back(std::move(parsed));
        return m_shapes.back().entry;
    }
    ColumnShape& replaced = m_shapes[m_nextReplaced];
    m_nextReplaced = (m_nextReplaced + 1) % maxColumnShapes;
    replaced = std::move(parsed);
    return replaced.entry;
}

const FormulaTrees::Entry& FormulaTrees::add(const CellAddress& address, Entry entry)
{
    return m_entries.try_emplace(address, std::move(entry)).first->second;
}

const FormulaTrees::Entry* FormulaTrees::find(const CellAddress& address) const
{
    if (m_entries.empty())
        return nullptr;
    const auto found = m_entries.find(address);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::optional<FormulaTrees::Entry> FormulaTrees::take(const CellAddress& address)
{
    if (m_entries.empty())
        return std::nullopt;
    const auto found = m_entries.find(address);
    if (found == m_entries.end())
        return std::nullopt;
    std::optional<Entry> entry(std::move(found->second));
    m_entries.erase(found);
    return entry;
}

} // namespace zavovoz
