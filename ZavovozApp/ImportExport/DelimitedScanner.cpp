#include "ImportExport/DelimitedScanner.h"

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/SpreadsheetFileError.h"

#include <algorithm>

namespace zavovoz {

namespace {

char16_t unitOf(QChar character) { return character.unicode(); }
char16_t unitOf(char byte) { return static_cast<unsigned char>(byte); }

} // namespace

qsizetype DelimitedUtf8Fields::codeUnits(View utf8)
{
    // One unit for each byte that starts a character, two for a character past the 16-bit range.
    qsizetype units = 0;
    for (const char byte : utf8) {
        const auto unit = static_cast<unsigned char>(byte);
        units += (unit & 0xC0) != 0x80 ? 1 : 0;
        units += unit >= 0xF0 ? 1 : 0;
    }
    return units;
}

template <typename Fields>
BasicDelimitedScanner<Fields>::BasicDelimitedScanner(QChar delimiter, bool limited, RowSink sink, RowReport report)
    : m_delimiter(delimiter.unicode())
    , m_limited(limited)
    , m_sink(std::move(sink))
    , m_report(std::move(report))
{
}

template <typename Fields> void BasicDelimitedScanner<Fields>::feed(View piece)
{
    m_piece = piece;
    m_position = 0;
    while (m_position < m_piece.size()) {
        if (m_inQuotes)
            readQuoted();
        else
            readUnquoted();
    }
    m_piece = {};
    m_position = 0;
}

template <typename Fields> void BasicDelimitedScanner<Fields>::finish(bool endsWithDelimiter)
{
    if (!m_field.isEmpty() || !m_row.isEmpty() || endsWithDelimiter) {
        endField();
        endRow();
    }
}

// Up to the quote that closes the field, or a doubled quote that stands for one.
template <typename Fields> void BasicDelimitedScanner<Fields>::readQuoted()
{
    const qsizetype size = m_piece.size();
    const qsizetype quote = m_piece.indexOf(u'"', m_position);
    if (quote < 0) {
        append(size - m_position);
        m_position = size;
        return;
    }
    append(quote - m_position);
    // The closing quote is the last character: only the last piece ends without a line feed.
    if (quote + 1 >= size) {
        m_position = size;
        return;
    }
    if (m_piece[quote + 1] == m_piece[quote]) {
        checkLength(m_piece.sliced(quote, 1));
        m_field.append(m_piece.sliced(quote, 1));
        m_position = quote + 2;
        return;
    }
    m_inQuotes = false;
    m_position = quote + 1; // the character after the quote is handled as outside quotes
}

// Up to the next quote, delimiter or line feed, which opens a quoted part, ends the field or
// ends the row. Unquoted fields are made in one allocation straight from the text.
template <typename Fields> void BasicDelimitedScanner<Fields>::readUnquoted()
{
    const auto* data = m_piece.data();
    const qsizetype size = m_piece.size();
    qsizetype end = m_position;
    while (end < size) {
        const char16_t c = unitOf(data[end]);
        if (c == u'"' || c == u'\n' || c == m_delimiter)
            break;
        ++end;
    }
    const View text = m_piece.sliced(m_position, end - m_position);
    checkLength(text);
    if (end >= size) {
        m_field.append(text);
        m_position = size;
        return;
    }
    const char16_t c = unitOf(data[end]);
    if (c == u'"') {
        m_field.append(text);
        m_inQuotes = true;
    } else {
        if (m_field.isEmpty()) {
            Fields::take(m_row, text);
            checkFields();
        } else {
            m_field.append(text);
            endField();
        }
        if (c == u'\n')
            endRow();
    }
    m_position = end + 1;
}

template <typename Fields> void BasicDelimitedScanner<Fields>::append(qsizetype length)
{
    const View text = m_piece.sliced(m_position, length);
    checkLength(text);
    m_field.append(text);
}

template <typename Fields> void BasicDelimitedScanner<Fields>::checkLength(View more) const
{
    if (!m_limited)
        return;
    // Bytes are never fewer than the UTF-16 units they make: only a long field is counted.
    qsizetype length = m_field.size() + more.size();
    if (length > ImportSizeLimits::maximumCellTextLength)
        length = Fields::codeUnits(m_field) + Fields::codeUnits(more);
    ImportSizeLimits::checkCellText(length);
}

template <typename Fields> void BasicDelimitedScanner<Fields>::checkFields() const
{
    if (m_limited && m_row.size() > ImportSizeLimits::maximumFields)
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::tableTooLarge);
}

template <typename Fields> void BasicDelimitedScanner<Fields>::endField()
{
    Fields::take(m_row, std::move(m_field));
    m_field = {};
    checkFields();
}

template <typename Fields> void BasicDelimitedScanner<Fields>::endRow()
{
    // The first row is the header, the others records.
    m_rowWidth = std::max(m_rowWidth, m_row.size());
    if (m_limited && ImportSizeLimits::exceeds(m_rowCount, m_rowWidth))
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::tableTooLarge);
    m_sink(m_row);
    ++m_rowCount;
    m_row.clear();
    m_row.reserve(m_rowWidth);
    if (m_report && m_rowCount % rowsPerReport == 0)
        m_report(m_rowCount);
}

template class BasicDelimitedScanner<DelimitedUtf16Fields>;
template class BasicDelimitedScanner<DelimitedUtf8Fields>;

} // namespace zavovoz
