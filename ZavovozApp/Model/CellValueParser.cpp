/*
 * Turns cell text into a typed value chosen by the column type, and keeps the text itself when no
 * reading fits. Both parse() overloads go through typedValue(), which trims, settles blanks and
 * hands over to the number, date or boolean reader. Dates are tried against the fixed patterns in
 * order, each with a new PatternReader, and then as an internet date-time. No reader throws on
 * text it can't read; it gives none, and the next reading or the plain text takes over.
 */
#include "Model/CellValueParser.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"
#include "Support/TimeStamps.h"

#include <QDate>
#include <QTime>

namespace zavovoz {

namespace {

// Reads the date patterns by hand: stateless, so it is safe on every thread at once and
// independent of the process locale. Field widths: "yyyy" exactly four digits (so that a
// two-digit year reaches "M/d/yy"), "yy" exactly two, "M"/"MM"/"d"/"dd" one or two.
class PatternReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit PatternReader(QStringView text)
        : m_text(text)
    {
    }

    // Walks the pattern in runs of one repeated symbol, consuming text for each run. Good for one
    // call per reader: the position is not reset, and a failed read leaves it part way through the
    // text.
    std::optional<QDateTime> read(QStringView pattern)
    {
        // -1 marks a field the pattern has not supplied; a month or day left at -1 makes the date
        // invalid below.
        int year = -1;
        int month = -1;
        int day = -1;
        qsizetype p = 0;
        while (p < pattern.size()) {
            const QChar symbol = pattern[p];
            qsizetype run = 1;
            while (p + run < pattern.size() && pattern[p + run] == symbol)
                ++run;
            p += run;
            if (symbol == u'y') {
                // The width has to be exact so that the patterns stay apart: for "3/7/24",
                // "M/d/yyyy" finds two digits where it needs four and fails, and "M/d/yy" then
                // reads it.
                const auto value = digits(run == 2 ? 2 : 4, run == 2 ? 2 : 4);
                if (!value)
                    return std::nullopt;
                year = run == 2 ? TimeStamps::expandTwoDigitYear(*value, QDate::currentDate().year()) : *value;
            } else if (symbol == u'M' || symbol == u'd') {
                const auto value = digits(1, 2);
                if (!value)
                    return std::nullopt;
                (symbol == u'M' ? month : day) = *value;
            } else {
                for (qsizetype i = 0; i < run; ++i) {
                    // Separators must match exactly, one text character for each pattern
                    // character.
                    if (m_position >= m_text.size() || m_text[m_position] != symbol)
                        return std::nullopt;
                    ++m_position;
                }
            }
        }
        // Text left over fails the pattern. "2024-03-07T10:00:00Z" matches "yyyy-MM-dd" up to the
        // "T" and is refused here, which lets parseDate() go on to the internet form.
        if (m_position != m_text.size())
            return std::nullopt;
        // QDate refuses impossible days (31 April, 29 February of common years) and year 0.
        const QDate date(year, month, day);
        if (!date.isValid())
            return std::nullopt;
        // startOfDay gives the first moment that exists on that day, which is later than 00:00
        // where a clock change skips midnight.
        return date.startOfDay(Qt::LocalTime);
    }

private:
    // Reads between fewest and most ASCII digits at the current position, or gives none. With
    // digits(1, 2), "7/" gives 7, while "123" stops after 12, sees another digit and fails.
    std::optional<int> digits(int fewest, int most)
    {
        int value = 0;
        int count = 0;
        while (count < most && m_position < m_text.size()) {
            const char16_t c = m_text[m_position].unicode();
            if (c < u'0' || c > u'9')
                break;
            value = value * 10 + (c - u'0');
            ++count;
            ++m_position;
        }
        // A longer digit run than the field takes is not this pattern.
        if (count < fewest
            || (m_position < m_text.size() && m_text[m_position].unicode() >= u'0'
                && m_text[m_position].unicode() <= u'9'))
            return std::nullopt;
        return value;
    }

    QStringView m_text;
    qsizetype m_position = 0;
};

// Reads exactly count ASCII digits; a sign or space gives none. There is no bounds check, so the
// caller must know that from + count lies within the text.
std::optional<int> fixedDigits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-ddTHH:mm:ss" then "Z" or "+hh:mm"/"-hh:mm"; no fractional seconds.
std::optional<QDateTime> readInternetDateTime(QStringView text)
{
    // Must come first: it keeps every fixed index below in range. 19 characters of date and time
    // plus "Z" make 20; plus an offset such as "+05:30" they make 25.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const auto year = fixedDigits(text, 0, 4);
    const auto month = fixedDigits(text, 5, 2);
    const auto day = fixedDigits(text, 8, 2);
    const auto hour = fixedDigits(text, 11, 2);
    const auto minute = fixedDigits(text, 14, 2);
    const auto second = fixedDigits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        if ((text[19] != u'+' && text[19] != u'-') || text[22] != u':')
            return std::nullopt;
        const auto offsetHours = fixedDigits(text, 20, 2);
        const auto offsetMinutes = fixedDigits(text, 23, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // "+05:30" gives 5 * 3600 + 30 * 60 = 19800 seconds, "-05:30" gives -19800.
        offsetSeconds = (*offsetHours * 3600 + *offsetMinutes * 60) * (text[19] == u'-' ? -1 : 1);
    }
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    // QTime takes seconds only up to 59, so "23:59:60" is refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The written time is ahead of UTC by the offset, hence the minus: "10:00:00+05:30" becomes
    // 04:30:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace

CellValue CellValueParser::parse(const QString& text, SheetColumnType columnType)
{
    if (auto value = typedValue(text, columnType))
        return std::move(*value);
    return CellValue::text(text);
}

CellValue CellValueParser::parse(const CellText& text, SheetColumnType columnType)
{
    // Text not held in place goes to the QString overload, which can pass that same string on if
    // it stays text.
    if (!text.isInPlace())
        return parse(text.sharedText(), columnType);
    if (auto value = text.withUtf16([&](QStringView view) { return typedValue(view, columnType); }))
        return std::move(*value);
    // A QString is built only here, once the typed readings have failed; it takes the untrimmed
    // text.
    return CellValue::text(text.toString());
}

std::optional<CellValue> CellValueParser::typedValue(QStringView text, SheetColumnType columnType)
{
    // A view: formulas read plain cells by the hundred thousand, and no reading keeps it.
    const QStringView trimmed = TextServices::trimmedView(text);
    // Tested before the column type, so spaces alone give empty in text columns too.
    if (trimmed.isEmpty())
        return CellValue::empty();
    switch (valueKind(columnType)) {
    case FieldValueKind::number:
        if (const auto number = NumberText::parseFinite(trimmed))
            return CellValue::number(*number);
        break;
    case FieldValueKind::date:
        if (const auto date = parseDate(trimmed))
            return CellValue::date(*date);
        break;
    case FieldValueKind::boolean:
        if (const auto flag = parseBool(trimmed))
            return CellValue::boolean(*flag);
        break;
    case FieldValueKind::text:
        break;
    }
    return std::nullopt;
}

std::optional<QDateTime> CellValueParser::parseDate(QStringView text)
{
    const QString trimmed = TextServices::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The first match wins. "3/4/2024" is 4 March by "M/d/yyyy"; "25/12/2024" has no month 25,
    // fails there and is read by "d/M/yyyy" as 25 December.
    for (const QString& pattern : datePatterns()) {
        if (const auto date = PatternReader(trimmed).read(pattern))
            return date;
    }
    return readInternetDateTime(trimmed);
}

std::optional<bool> CellValueParser::parseBool(QStringView text)
{
    const QString word = TextServices::trimmed(text).toLower();
    if (word == u"true" || word == u"yes" || word == u"y" || word == u"1" || word == u"checked")
        return true;
    if (word == u"false" || word == u"no" || word == u"n" || word == u"0" || word == u"unchecked")
        return false;
    return std::nullopt;
}

const QStringList& CellValueParser::datePatterns()
{
    // The order is part of the result: with "d/M/yyyy" ahead of "M/d/yyyy", dates whose day and
    // month are both at most 12 would swap the two.
    static const QStringList patterns = {
        QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("M/d/yyyy"),
        QStringLiteral("M/d/yy"),
        QStringLiteral("d.M.yyyy"),
        QStringLiteral("d/M/yyyy"),
    };
    return patterns;
}

} // namespace zavovoz
