/*
 * Turns delimited text into rows, rows into a one-table workbook, and single texts into dates,
 * numbers and typed cells. parse settles the separator, makes all line breaks line feeds and lets
 * a DelimitedScanner hand over finished rows. makeTable checks the size of such rows and passes
 * them one by one to a DelimitedTableBuilder, while inferColumnTypes uses only that builder's
 * sampling and makes no cells. No results are kept between calls, so the rows are the only link
 * between parsing and building.
 */
#include "ImportExport/DelimitedTextParser.h"

#include "ImportExport/DelimitedScanner.h"
#include "ImportExport/DelimitedTableBuilder.h"
#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/SpreadsheetFileError.h"

#include "Model/Cell.h"
#include "Model/SpreadsheetSheet.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zavovoz {

namespace {

// Numbers of 1 to maxDigits ASCII digits separated by one separator character.
std::optional<QList<int>> dateParts(
    const QString& text, QChar separator, const int (&maxDigits)[3], const int (&minDigits)[3])
{
    // Nothing is trimmed and split keeps empty parts, so " 1/2/2024" fails on its space and
    // "1//2024" on its empty middle part, the callers' minimum being at least 1.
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
        // The callers allow at most four digits, so toInt cannot overflow.
        numbers.append(part.toInt());
    }
    return numbers;
}

std::optional<QDate> validDate(int year, int month, int day)
{
    // QDate refuses days the calendar lacks, such as 29 February 2023, which lets parseDate go on
    // to its next pattern.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

QString DelimitedTextParser::withLineFeeds(QString text)
{
    if (!text.contains(u'\r'))
        return text;
    // The pair has to go first: replacing a lone "\r" before it would turn "a\r\nb" into "a\n\nb",
    // with an extra empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray DelimitedTextParser::withLineFeeds(QByteArray utf8)
{
    if (!utf8.contains('\r'))
        return utf8;
    utf8.replace("\r\n", "\n");
    utf8.replace('\r', '\n');
    return utf8;
}

bool DelimitedTextParser::readsAsNumber(QStringView text)
{
    // A finite C literal starts with a sign, a digit or a point; most texts of a large
    // file fail here without the full parse.
    if (text.isEmpty())
        return false;
    const char16_t first = text[0].unicode();
    // A sign lets a word such as "-inf" through, so the finite check below is still needed. A
    // leading space fails here, which is why importedCell passes a trimmed view.
    if (!(first == u'+' || first == u'-' || first == u'.' || (first >= u'0' && first <= u'9')))
        return false;
    return NumberText::parseFinite(text).has_value();
}

QStringView DelimitedTextParser::trimmedView(QStringView text)
{
    // The result points into the caller's characters and must not outlive them. "  12 " gives
    // start 2 and end 4, hence "12"; white space alone ends with start equal to end, an empty
    // view.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && TextServices::isTrimmable(text[start].unicode()))
        ++start;
    while (end > start && TextServices::isTrimmable(text[end - 1].unicode()))
        --end;
    return text.mid(start, end - start);
}

Cell DelimitedTextParser::importedCell(const QString& text) { return importedCell(CellText(text)); }

Cell DelimitedTextParser::importedCell(const CellText& text)
{
    // The cell rule of the model, except that "NaN", "inf" and "infinity" stay text: they
    // are names and codes far more often than numbers, and no file format we export can
    // hold a non-finite value.
    Cell cell;
    // The text is stored untrimmed and only the number test trims: " 12 " is a number cell that
    // keeps its spaces, while " =A1" starts with a space and so becomes text, not a formula.
    cell.rawValue = text;
    if (text.isEmpty())
        cell.type = CellType::empty;
    else if (text.startsWith(u'='))
        cell.type = CellType::formula;
    else if (text.withUtf16([](QStringView view) { return readsAsNumber(trimmedView(view)); }))
        cell.type = CellType::number;
    else
        cell.type = CellType::text;
    return cell;
}

QChar DelimitedTextParser::sniffDelimiter(QStringView text)
{
    const QStringView window = text.left(sniffWindow);
    QChar best = u',';
    qsizetype bestCount = window.count(u',');
    for (QChar candidate : { QChar(u';'), QChar(u'\t') }) {
        const qsizetype count = window.count(candidate);
        // Strictly more is needed to replace the best so far, so "a,b;c" with one of each stays
        // with the comma, as does text without any candidate. Separators inside quotes count like
        // the others.
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

QChar DelimitedTextParser::sniffDelimiter(QByteArrayView utf8)
{
    // Four bytes a character at most: the window's characters are all in, and a character cut
    // at the end lies past them.
    return sniffDelimiter(QString::fromUtf8(utf8.first(std::min(utf8.size(), 4 * sniffWindow))));
}

DelimitedRows DelimitedTextParser::parse(
    const QString& text, std::optional<QChar> delimiter, Limits limits, const RowListener& onRows)
{
    const QChar used = delimiter ? *delimiter : sniffDelimiter(text);
    const QString normalized = withLineFeeds(text);
    DelimitedRows rows;
    // Line feeds inside quotes make fewer rows; past the limit the scan stops anyway.
    const qsizetype lines = QStringView(normalized).count(u'\n') + 1;
    // Under the import limits the reservation is capped, so a text with a huge number of line
    // feeds does not claim memory for rows that would be refused.
    rows.reserve(limits == Limits::import ? std::min<qsizetype>(lines, ImportSizeLimits::maximumRecords + 2) : lines);
    DelimitedScanner* running = nullptr;
    DelimitedScanner scanner(
        used, limits == Limits::import, [&](QStringList& row) { rows.append(std::move(row)); },
        [&](qint64 rowsDone) {
            if (onRows)
                onRows(rowsDone, running->position(), normalized.size());
        });
    // The progress callback asks the scanner for its position, but the scanner does not exist yet
    // when that lambda is written. The pointer closes the gap and has to be set before the scanner
    // is fed.
    running = &scanner;
    scanner.feed(normalized);
    scanner.finish(text.endsWith(used));
    return rows;
}

// Patterns are tried in order and the first that gives a real date wins. "3/4/2024" is therefore 4
// March, while "25/12/2024" fails as month 25 and is caught by the later day-first try. Reordering
// the blocks would change how ambiguous dates read.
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
        // The current year is passed in, so the century chosen for a two-digit year can change as
        // time goes by.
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
        // The pattern ignores case, so a small "t" or "z" is raised before Qt reads it.
        const QDateTime moment = QDateTime::fromString(text.toUpper(), Qt::ISODateWithMs);
        // The date is the UTC one, not the written one: "2024-03-01T01:30:00+02:00" is 23:30 UTC
        // on the day before and gives 29 February 2024.
        if (moment.isValid())
            return moment.toUTC().date();
    }
    return std::nullopt;
}

QMap<qint64, SheetColumnType> DelimitedTextParser::inferColumnTypes(const DelimitedRows& rows)
{
    DelimitedTableBuilder::ColumnSamples samples;
    // Row 0 is the header and gives no sample, so a header alone leaves the samples empty.
    for (qsizetype r = 1; r < rows.size(); ++r)
        samples.add(rows.at(r));
    return samples.types();
}

Workbook DelimitedTextParser::makeTable(
    const DelimitedRows& rows, const QString& workbookName, const RowListener& onRows)
{
    qsizetype longestRow = 0;
    for (const QStringList& row : rows)
        longestRow = std::max(longestRow, row.size());
    // Checked before the builder makes any cell. The header is not counted once data rows follow:
    // 101 rows count as 100, but a single row counts as 1.
    ImportSizeLimits::checkTable(rows.size() >= 2 ? rows.size() - 1 : rows.size(), longestRow);
    DelimitedTableBuilder builder;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        builder.addRow(rows.at(r));
        // Rows are the unit here, so both progress numbers are equal; a last batch shorter than
        // rowsPerReport is not reported. An exception from the listener leaves at once and drops
        // the builder.
        if (onRows && (r + 1) % rowsPerReport == 0)
            onRows(r + 1, r + 1, rows.size());
    }
    return builder.finish(workbookName);
}

} // namespace zavovoz
