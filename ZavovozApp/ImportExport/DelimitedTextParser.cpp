#include "ImportExport/DelimitedTextParser.h"

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/SpreadsheetFileError.h"

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace zavovoz {

namespace {

QString normalizedLineEndings(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    return normalized;
}

// One pass over the characters. Unquoted fields are made in one allocation straight from
// the text, and rows are moved rather than copied; that is where a large import's time goes.
// The import stops as soon as the rows read so far make a table past a limit, before the rest
// of the text is split: the first row is the header, the others records. A field is measured
// before it is copied, so a text of one enormous field stops at once.
class DelimitedScanner {
public:
    DelimitedScanner(const QString& text, QChar delimiter, DelimitedTextParser::Limits limits,
        const DelimitedTextParser::RowListener& onRows)
        : m_text(text)
        , m_data(text.constData())
        , m_size(text.size())
        , m_delimiter(delimiter.unicode())
        , m_limited(limits == DelimitedTextParser::Limits::import)
        , m_onRows(onRows)
    {
    }

    DelimitedRows scan(bool endsWithDelimiter)
    {
        const qsizetype lines = QStringView(m_text).count(u'\n') + 1;
        // Line feeds inside quotes make fewer rows; past the limit the scan stops anyway.
        m_rows.reserve(m_limited ? std::min<qsizetype>(lines, ImportSizeLimits::maximumRecords + 2) : lines);
        while (m_position < m_size) {
            if (m_inQuotes)
                readQuoted();
            else
                readUnquoted();
        }
        if (!m_field.isEmpty() || !m_row.isEmpty() || endsWithDelimiter) {
            endField();
            endRow();
        }
        return std::move(m_rows);
    }

private:
    // Up to the quote that closes the field, or a doubled quote that stands for one.
    void readQuoted()
    {
        const qsizetype quote = m_text.indexOf(u'"', m_position);
        if (quote < 0) {
            append(m_size - m_position);
            m_position = m_size;
            return;
        }
        append(quote - m_position);
        if (quote + 1 >= m_size) { // the closing quote is the last character
            m_position = m_size;
            return;
        }
        if (m_data[quote + 1] == u'"') {
            checkLength(m_field.size() + 1);
            m_field.append(u'"');
            m_position = quote + 2;
            return;
        }
        m_inQuotes = false;
        m_position = quote + 1; // the character after the quote is handled as outside quotes
    }

    // Up to the next quote, delimiter or line feed, which opens a quoted part, ends the field
    // or ends the row.
    void readUnquoted()
    {
        qsizetype end = m_position;
        while (end < m_size) {
            const char16_t c = m_data[end].unicode();
            if (c == u'"' || c == u'\n' || c == m_delimiter)
                break;
            ++end;
        }
        const qsizetype length = end - m_position;
        checkLength(m_field.size() + length);
        if (end >= m_size) {
            m_field.append(m_data + m_position, length);
            m_position = m_size;
            return;
        }
        const char16_t c = m_data[end].unicode();
        if (c == u'"') {
            m_field.append(m_data + m_position, length);
            m_inQuotes = true;
        } else {
            if (m_field.isEmpty()) {
                m_row.emplaceBack(m_data + m_position, length);
                checkFields();
            } else {
                m_field.append(m_data + m_position, length);
                endField();
            }
            if (c == u'\n')
                endRow();
        }
        m_position = end + 1;
    }

    void append(qsizetype length)
    {
        checkLength(m_field.size() + length);
        m_field.append(m_data + m_position, length);
    }
    void checkLength(qsizetype length) const
    {
        if (m_limited)
            ImportSizeLimits::checkCellText(length);
    }
    void checkFields() const
    {
        if (m_limited && m_row.size() > ImportSizeLimits::maximumFields)
            throw SpreadsheetFileError(SpreadsheetFileError::Kind::tableTooLarge);
    }
    void endField()
    {
        m_row.append(std::move(m_field));
        m_field = QString();
        checkFields();
    }
    void endRow()
    {
        m_rowWidth = std::max(m_rowWidth, m_row.size());
        if (m_limited && ImportSizeLimits::exceeds(m_rows.size(), m_rowWidth))
            throw SpreadsheetFileError(SpreadsheetFileError::Kind::tableTooLarge);
        m_rows.append(std::move(m_row));
        m_row = QStringList();
        m_row.reserve(m_rowWidth);
        if (m_onRows && m_rows.size() % DelimitedTextParser::rowsPerReport == 0)
            m_onRows(m_rows.size(), m_position, m_size);
    }

    const QString& m_text;
    const QChar* m_data;
    const qsizetype m_size;
    const char16_t m_delimiter;
    const bool m_limited;
    const DelimitedTextParser::RowListener& m_onRows;
    DelimitedRows m_rows;
    QStringList m_row;
    QString m_field;
    bool m_inQuotes = false;
    qsizetype m_rowWidth = 0;
    qsizetype m_position = 0;
};

bool isBooleanWord(const QString& value)
{
    static const QStringList words = { QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("y"),
        QStringLiteral("1"), QStringLiteral("checked"), QStringLiteral("false"), QStringLiteral("no"),
        QStringLiteral("n"), QStringLiteral("0"), QStringLiteral("unchecked") };
    return words.contains(value.toLower());
}

bool isEmailLike(const QString& value) { return value.contains(u'@') && !value.contains(u' '); }

bool isURLWithScheme(const QString& value)
{
    const QUrl url(value, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// Numbers of 1 to maxDigits ASCII digits separated by one separator character.
std::optional<QList<int>> dateParts(
    const QString& text, QChar separator, const int (&maxDigits)[3], const int (&minDigits)[3])
{
    const QStringList parts = text.split(separator);
    if (parts.size() != 3)
        return std::nullopt;
    QList<int> numbers;
    for (int index = 0; index < 3; ++index) {
        const QString& part = parts[index];
        if (part.size() < minDigits[index] || part.size() > maxDigits[index])
            return std::nullopt;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        numbers.append(part.toInt());
    }
    return numbers;
}

std::optional<QDate> validDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

bool DelimitedTextParser::readsAsNumber(QStringView text)
{
    // A finite C literal starts with a sign, a digit or a point; most texts of a large
    // file fail here without the full parse.
    if (text.isEmpty())
        return false;
    const char16_t first = text[0].unicode();
    if (!(first == u'+' || first == u'-' || first == u'.' || (first >= u'0' && first <= u'9')))
        return false;
    return NumberText::parseFinite(text).has_value();
}

QStringView DelimitedTextParser::trimmedView(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && TextServices::isTrimmable(text[start].unicode()))
        ++start;
    while (end > start && TextServices::isTrimmable(text[end - 1].unicode()))
        --end;
    return text.mid(start, end - start);
}

Cell DelimitedTextParser::importedCell(const QString& text)
{
    // The cell rule of the model, except that "NaN", "inf" and "infinity" stay text: they
    // are names and codes far more often than numbers, and no file format we export can
    // hold a non-finite value.
    CellType type = CellType::text;
    if (text.isEmpty())
        type = CellType::empty;
    else if (text.startsWith(u'='))
        type = CellType::formula;
    else if (readsAsNumber(trimmedView(text)))
        type = CellType::number;
    return Cell(text, std::nullopt, type);
}

QChar DelimitedTextParser::sniffDelimiter(QStringView text)
{
    const QStringView window = text.left(sniffWindow);
    QChar best = u',';
    qsizetype bestCount = window.count(u',');
    for (QChar candidate : { QChar(u';'), QChar(u'\t') }) {
        const qsizetype count = window.count(candidate);
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

DelimitedRows DelimitedTextParser::parse(
    const QString& text, std::optional<QChar> delimiter, Limits limits, const RowListener& onRows)
{
    const QChar used = delimiter ? *delimiter : sniffDelimiter(text);
    const QString normalized = normalizedLineEndings(text);
    return DelimitedScanner(normalized, used, limits, onRows).scan(text.endsWith(used));
}

std::optional<QDate> DelimitedTextParser::parseDate(const QString& text)
{
    // yyyy-MM-dd
    if (const auto parts = dateParts(text, u'-', { 4, 2, 2 }, { 4, 1, 1 }))
        if (const auto date = validDate((*parts)[0], (*parts)[1], (*parts)[2]))
            return date;
    // M/d/yyyy
    if (const auto parts = dateParts(text, u'/', { 2, 2, 4 }, { 1, 1, 4 }))
        if (const auto date = validDate((*parts)[2], (*parts)[0], (*parts)[1]))
            return date;
    // M/d/yy, two-digit years in the sliding window
    if (const auto parts = dateParts(text, u'/', { 2, 2, 2 }, { 1, 1, 2 })) {
        const int year = TimeStamps::expandTwoDigitYear((*parts)[2], QDate::currentDate().year());
        if (const auto date = validDate(year, (*parts)[0], (*parts)[1]))
            return date;
    }
    // d.M.yyyy
    if (const auto parts = dateParts(text, u'.', { 2, 2, 4 }, { 1, 1, 4 }))
        if (const auto date = validDate((*parts)[2], (*parts)[1], (*parts)[0]))
            return date;
    // d/M/yyyy
    if (const auto parts = dateParts(text, u'/', { 2, 2, 4 }, { 1, 1, 4 }))
        if (const auto date = validDate((*parts)[2], (*parts)[1], (*parts)[0]))
            return date;
    // The internet date-time form: full date, "T", full time and a zone designator.
    static const QRegularExpression internet(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"),
        QRegularExpression::CaseInsensitiveOption);
    if (internet.match(text).hasMatch()) {
        const QDateTime moment = QDateTime::fromString(text.toUpper(), Qt::ISODateWithMs);
        if (moment.isValid())
            return moment.toUTC().date();
    }
    return std::nullopt;
}

QMap<qint64, SheetColumnType> DelimitedTextParser::inferColumnTypes(const DelimitedRows& rows)
{
    QMap<qint64, SheetColumnType> types;
    if (rows.size() < 2)
        return types;
    qsizetype columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, row.size());

    using Test = bool (*)(const QString&);
    static const QList<QPair<SheetColumnType, Test>> tests = {
        { SheetColumnType::number, [](const QString& v) { return readsAsNumber(v); } },
        { SheetColumnType::boolean, [](const QString& v) { return isBooleanWord(v); } },
        { SheetColumnType::date, [](const QString& v) { return parseDate(v).has_value(); } },
        { SheetColumnType::email, [](const QString& v) { return isEmailLike(v); } },
        { SheetColumnType::url, [](const QString& v) { return isURLWithScheme(v); } },
    };

    for (qsizetype column = 0; column < columns; ++column) {
        QStringList sample;
        for (qsizetype r = 1; r < rows.size() && sample.size() < inferenceSampleSize; ++r) {
            if (column >= rows[r].size())
                continue;
            QString value = TextServices::trimmed(rows[r][column]);
            if (!value.isEmpty())
                sample.append(std::move(value));
        }
        if (sample.isEmpty())
            continue;
        for (const auto& [type, test] : tests) {
            if (std::all_of(sample.cbegin(), sample.cend(), test)) {
                types.insert(qint64(column) + 1, type);
                break;
            }
        }
    }
    return types;
}

Workbook DelimitedTextParser::makeTable(
    const DelimitedRows& rows, const QString& workbookName, const RowListener& onRows)
{
    qsizetype longestRow = 0;
    for (const QStringList& row : rows)
        longestRow = std::max(longestRow, row.size());
    ImportSizeLimits::checkTable(rows.size() >= 2 ? rows.size() - 1 : rows.size(), longestRow);
    SpreadsheetSheet::CellMap cells;
    qsizetype fieldCount = 0;
    for (const QStringList& row : rows)
        fieldCount += row.size();
    cells.reserve(fieldCount);
    qsizetype longest = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        longest = std::max(longest, row.size());
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (row[c].isEmpty())
                continue;
            ImportSizeLimits::checkCellText(row[c].size());
            cells.insert(CellAddress(qint64(r) + 1, qint64(c) + 1), importedCell(row[c]));
        }
        if (onRows && (r + 1) % rowsPerReport == 0)
            onRows(r + 1, r + 1, rows.size());
    }
    const SheetView view = SheetView::makeDefault();
    SpreadsheetSheet sheet(QUuid::createUuid(), QStringLiteral("Table"), cells,
        std::max<qint64>(rowCountFloor, qint64(rows.size()) + rowSlack), std::max<qint64>(1, qint64(longest)), {},
        inferColumnTypes(rows), {}, {}, {}, rows.size() >= 2, { view }, view.id);
    sheet.ensureStableIdentifiers();
    return Workbook(1, workbookName, { sheet }, 0, {}, {});
}

} // namespace zavovoz
