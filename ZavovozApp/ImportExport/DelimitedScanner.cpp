#include "ImportExport/DelimitedScanner.h"

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/SpreadsheetFileError.h"

#include <algorithm>

namespace zavovoz {

DelimitedScanner::DelimitedScanner(QChar delimiter, bool limited, RowSink sink, RowReport report)
    : m_delimiter(delimiter.unicode())
    , m_limited(limited)
    , m_sink(std::move(sink))
    , m_report(std::move(report))
{
}

void DelimitedScanner::feed(QStringView piece)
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

void DelimitedScanner::finish(bool endsWithDelimiter)
{
    if (!m_field.isEmpty() || !m_row.isEmpty() || endsWithDelimiter) {
        endField();
        endRow();
    }
}

// Up to the quote that closes the field, or a doubled quote that stands for one.
void DelimitedScanner::readQuoted()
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
    if (m_piece[quote + 1] == u'"') {
        checkLength(m_field.size() + 1);
        m_field.append(u'"');
        m_position = quote + 2;
        return;
    }
    m_inQuotes = false;
    m_position = quote + 1; // the character after the quote is handled as outside quotes
}

// Up to the next quote, delimiter or line feed, which opens a quoted part, ends the field or
// ends the row. Unquoted fields are made in one allocation straight from the text.
void DelimitedScanner::readUnquoted()
{
    const QChar* data = m_piece.data();
    const qsizetype size = m_piece.size();
    qsizetype end = m_position;
    while (end < size) {
        const char16_t c = data[end].unicode();
        if (c == u'"' || c == u'\n' || c == m_delimiter)
            break;
        ++end;
    }
    const qsizetype length = end - m_position;
    checkLength(m_field.size() + length);
    if (end >= size) {
        m_field.append(data + m_position, length);
        m_position = size;
        return;
    }
    const char16_t c = data[end].unicode();
    if (c == u'"') {
        m_field.append(data + m_position, length);
        m_inQuotes = true;
    } else {
        if (m_field.isEmpty()) {
            m_row.emplaceBack(data + m_position, length);
            checkFields();
        } else {
            m_field.append(data + m_position, length);
            endField();
        }
        if (c == u'\n')
            endRow();
    }
    m_position = end + 1;
}

void DelimitedScanner::append(qsizetype length)
{
    checkLength(m_field.size() + length);
    m_field.append(m_piece.data() + m_position, length);
}

void DelimitedScanner::checkLength(qsizetype length) const
{
    if (m_limited)
        ImportSizeLimits::checkCellText(length);
}

void DelimitedScanner::checkFields() const
{
    if (m_limited && m_row.size() > ImportSizeLimits::maximumFields)
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::tableTooLarge);
}

void DelimitedScanner::endField()
{
    m_row.append(std::move(m_field));
    m_field = QString();
    checkFields();
}

void DelimitedScanner::endRow()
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

} // namespace zavovoz
