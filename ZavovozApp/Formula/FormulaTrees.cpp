#include "Formula/FormulaTrees.h"

#include "Formula/FormulaParser.h"

#include <algorithm>
#include <cstring>

namespace zavovoz {

namespace {

// Row numbers of at most this many digits are far from overflowing when moved.
constexpr qsizetype maxRowDigits = 15;

// The tokenizer's classes (Unicode letter, numeric, whitespace) restricted to ASCII, where
// they are exactly these.
constexpr bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool isSpace(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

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

bool sameUnits(const char16_t* a, const char16_t* b, qsizetype count)
{
    return std::memcmp(a, b, size_t(count) * sizeof(char16_t)) == 0;
}

} // namespace

// Walks the text as the tokenizer would: strings and field references are skipped whole, an
// identifier before "(" names a function, and any other identifier with digits is (in a
// formula that parses) a reference, whose digits are its row.
std::optional<FormulaTrees::RowNumbers> FormulaTrees::rowNumbersOf(QStringView text)
{
    const char16_t* t = text.utf16();
    const qsizetype n = text.size();
    RowNumbers rows;
    for (qsizetype i = 0; i < n;) {
        const char16_t c = t[i];
        if (c >= 0x80 || (c == u'\r' && i + 1 < n && t[i + 1] == u'\n'))
            return std::nullopt;
        if (c == u'"') {
            // To the closing quote; a backslash takes the next character as it is.
            for (++i; i < n && t[i] != u'"'; ++i) {
                if (t[i] >= 0x80 || (t[i] == u'\\' && ++i < n && t[i] >= 0x80))
                    return std::nullopt;
            }
            if (i >= n)
                return std::nullopt;
            ++i;
        } else if (c == u'{') {
            for (++i; i < n && t[i] != u'}'; ++i) {
                if (t[i] >= 0x80)
                    return std::nullopt;
            }
            if (i >= n)
                return std::nullopt;
            ++i;
        } else if (isLetter(c)) {
            qsizetype digits = i;
            while (digits < n && isLetter(t[digits]))
                ++digits;
            qsizetype end = digits;
            while (end < n && (isLetter(t[end]) || isDigit(t[end])))
                ++end;
            qsizetype next = end;
            while (next < n && isSpace(t[next]))
                ++next;
            if (digits < end && (next >= n || t[next] != u'(')) {
                const std::optional<qint64> row = rowNumber(t + digits, end - digits);
                if (!row)
                    return std::nullopt;
                rows.push_back({ digits, end - digits, *row });
            }
            i = end;
        } else {
            ++i;
        }
    }
    return rows;
}

// Between the row numbers the texts must be the same unit for unit; each row number of the
// later text is the run of digits where the earlier one's stands, moved by the rows. What
// follows a row number is the same in both and ends the identifier, so the later text
// tokenizes as the earlier one does.
bool FormulaTrees::sameShape(
    QStringView earlierText, const RowNumbers& earlierRows, QStringView laterText, qint64 rows, RowNumbers& laterRows)
{
    const char16_t* a = earlierText.utf16();
    const char16_t* b = laterText.utf16();
    const qsizetype aSize = earlierText.size();
    const qsizetype bSize = laterText.size();
    laterRows.clear();
    qsizetype i = 0;
    qsizetype j = 0;
    for (const RowNumber& number : earlierRows) {
        const qsizetype same = number.from - i;
        if (j + same > bSize || !sameUnits(a + i, b + j, same))
            return false;
        i = number.from + number.length;
        j += same;
        const qsizetype from = j;
        while (j < bSize && isDigit(b[j]))
            ++j;
        const std::optional<qint64> row = rowNumber(b + from, j - from);
        qint64 moved = 0;
        if (!row || __builtin_add_overflow(number.row, rows, &moved) || *row != moved)
            return false;
        laterRows.push_back({ from, j - from, *row });
    }
    return aSize - i == bSize - j && sameUnits(a + i, b + j, aSize - i);
}

bool FormulaTrees::sameShape(QStringView earlier, QStringView later, qint64 rows)
{
    const std::optional<RowNumbers> earlierRows = rowNumbersOf(earlier);
    RowNumbers laterRows;
    return earlierRows && sameShape(earlier, *earlierRows, later, rows, laterRows);
}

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

FormulaTrees::Entry FormulaTrees::parseAt(const CellAddress& address, const QString& source)
{
    const auto shape = std::find_if(
        m_shapes.begin(), m_shapes.end(), [&](const ColumnShape& kept) { return kept.column == address.column; });
    if (shape != m_shapes.end() && shape->entry.tree) {
        const qint64 rows = address.row - shape->row;
        // A text equal to the last one reads the same cells, wherever it stands.
        if (source == shape->source) {
            shape->row = address.row;
            return shape->entry;
        }
        if (shape->rows && sameShape(shape->source, *shape->rows, source, rows, m_laterRows)) {
            shape->entry.rowShift += rows;
            shape->row = address.row;
            shape->source = source;
            std::swap(*shape->rows, m_laterRows);
            return shape->entry;
        }
    }
    ColumnShape parsed { address.column, address.row, source, rowNumbersOf(source), parse(source) };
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
