#include "Model/ViewRowRules.h"

#include "Model/CellValueParser.h"
#include "Model/ViewFilterTest.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <QUrl>
#include <algorithm>
#include <bit>
#include <numeric>
#include <vector>

namespace zavovoz {

namespace {

constexpr qint64 inferenceSampleRows = 50;

// Sort key classes: the first byte of a key, never inverted by the direction.
constexpr char readableValueClass = 0x01;
constexpr char textClass = 0x02;
constexpr char emptyClass = char(0xFF);

bool isDateType(SheetColumnType type)
{
    return type == SheetColumnType::date || type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// UTF-8 bytes compare as their code points do, and only U+0000 gives a zero byte, which
// cannot stand in a folded cell text; ASCII costs one byte, so most compares end early.
void appendCodePoint(QByteArray& key, char32_t code)
{
    if (code < 0x80) {
        key.append(char(code));
    } else if (code < 0x800) {
        key.append(char(0xC0 | (code >> 6)));
        key.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        key.append(char(0xE0 | (code >> 12)));
        key.append(char(0x80 | ((code >> 6) & 0x3F)));
        key.append(char(0x80 | (code & 0x3F)));
    } else {
        key.append(char(0xF0 | (code >> 18)));
        key.append(char(0x80 | ((code >> 12) & 0x3F)));
        key.append(char(0x80 | ((code >> 6) & 0x3F)));
        key.append(char(0x80 | (code & 0x3F)));
    }
}

// A digit run by its value: the token of '0', the run's length without leading zeros, then
// its digits, so runs compare by value wherever their first digit stands.
template <typename Text> qsizetype appendDigitRun(QByteArray& key, const Text& text, qsizetype i)
{
    qsizetype end = i;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    qsizetype start = i;
    while (start < end - 1 && text[start] == u'0')
        ++start;
    const quint32 length = quint32(end - start);
    appendCodePoint(key, U'0');
    for (int shift = 24; shift >= 0; shift -= 8)
        key.append(char((length >> shift) & 0xFF));
    for (qsizetype d = start; d < end; ++d)
        key.append(char(text[d].unicode()));
    return end;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The folded text as tokens that compare byte by byte as TextServices::naturalCompare
// compares texts: code points in order, a digit run by its value where its first digit
// would stand; a zero byte ends the text.
void appendTextKey(QByteArray& key, QStringView text)
{
    if (isAscii(text)) {
        // Folding plain ASCII is lower-casing it; no folded copy is made.
        for (qsizetype i = 0; i < text.size();) {
            if (isAsciiDigit(text[i])) {
                i = appendDigitRun(key, text, i);
                continue;
            }
            const char16_t c = text[i].unicode();
            key.append(char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c));
            ++i;
        }
        key.append('\0');
        return;
    }
    const QString folded = TextServices::folded(text);
    for (qsizetype i = 0; i < folded.size();) {
        if (isAsciiDigit(folded[i])) {
            i = appendDigitRun(key, folded, i);
            continue;
        }
        if (folded[i].isHighSurrogate() && i + 1 < folded.size() && folded[i + 1].isLowSurrogate()) {
            appendCodePoint(key, QChar::surrogateToUcs4(folded[i], folded[i + 1]));
            i += 2;
            continue;
        }
        appendCodePoint(key, folded[i].unicode());
        ++i;
    }
    key.append('\0');
}

void appendNumberKey(QByteArray& key, double value)
{
    if (value == 0)
        value = 0; // -0 and 0 are equal
    const quint64 bits = std::bit_cast<quint64>(value);
    const quint64 ordered = bits >> 63 ? ~bits : bits | (quint64(1) << 63);
    for (int shift = 56; shift >= 0; shift -= 8)
        key.append(char((ordered >> shift) & 0xFF));
}

bool isUrlWithScheme(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

} // namespace

bool ViewRowRules::rowMatchesFilters(qint64 row, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters)
{
    return rowsMatchingFilters({ row }, sheet, filters).size() == 1;
}

bool ViewRowRules::filterMatches(const ViewFilterRule& rule, qint64 row, const SpreadsheetSheet& sheet)
{
    return rowMatchesFilters(row, sheet, { rule });
}

QList<qint64> ViewRowRules::rowsMatchingFilters(
    const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters)
{
    // What each rule reads of the table is worked out once, not once a row.
    struct Prepared {
        qint64 column;
        std::optional<QString> buttonText;
        ViewFilterTest test;
    };
    std::vector<Prepared> prepared;
    prepared.reserve(size_t(filters.size()));
    for (const ViewFilterRule& rule : filters) {
        const qint64 column = std::max<qint64>(rule.column, 1);
        const auto stored = sheet.columnTypes().constFind(column);
        std::optional<QString> buttonText;
        if (stored != sheet.columnTypes().cend() && *stored == SheetColumnType::button)
            buttonText = buttonComparisonText(sheet.fieldOptions().value(column));
        prepared.push_back(Prepared {
            column, buttonText, ViewFilterTest(rule.operation, viewColumnType(rule.column, sheet), rule.value) });
    }
    const qint64 firstRecordRow = sheet.firstRecordRow();
    QList<qint64> passing;
    for (const qint64 row : rows) {
        const qint64 at = std::max<qint64>(row, 1);
        const bool passes = std::all_of(prepared.cbegin(), prepared.cend(), [&](const Prepared& filter) {
            if (filter.buttonText && at >= firstRecordRow)
                return filter.test.matches(*filter.buttonText);
            return filter.test.matches(sheet.displayValue(at, filter.column));
        });
        if (passes)
            passing.append(row);
    }
    return passing;
}

bool ViewRowRules::filterTextMatches(
    ViewFilterOperation operation, SheetColumnType type, QStringView cellText, QStringView value)
{
    return ViewFilterTest(operation, type, value).matches(cellText);
}

bool ViewRowRules::filterValueEquals(QStringView cellText, QStringView value, SheetColumnType type)
{
    return ViewFilterTest(ViewFilterOperation::equals, type, value).matches(cellText);
}

bool ViewRowRules::filterValueOrdered(
    QStringView cellText, QStringView value, SheetColumnType type, ViewFilterOperation operation)
{
    switch (operation) {
    case ViewFilterOperation::greaterThan:
    case ViewFilterOperation::lessThan:
    case ViewFilterOperation::greaterThanOrEqual:
    case ViewFilterOperation::lessThanOrEqual:
        return ViewFilterTest(operation, type, value).matches(cellText);
    default:
        return false;
    }
}

int ViewRowRules::compareViewValues(QStringView a, QStringView b, SheetColumnType type)
{
    a = TextServices::trimmedView(a);
    b = TextServices::trimmedView(b);
    if (a.isEmpty())
        return b.isEmpty() ? 0 : 1;
    if (b.isEmpty())
        return -1;
    if (type == SheetColumnType::number || type == SheetColumnType::boolean || isDateType(type)) {
        const auto x = readableValue(a, type);
        const auto y = readableValue(b, type);
        if (x && y)
            return compareReadable(*x, *y);
    }
    const int text = TextServices::naturalCompare(a, b);
    return text < 0 ? -1 : (text > 0 ? 1 : 0);
}

std::optional<double> ViewRowRules::readableValue(QStringView trimmed, SheetColumnType type)
{
    if (type == SheetColumnType::number)
        return NumberText::parseCLocale(trimmed);
    if (isDateType(type)) {
        if (const auto date = parseViewDate(trimmed))
            return double(date->toMSecsSinceEpoch());
        return std::nullopt;
    }
    if (type == SheetColumnType::boolean) {
        if (const auto flag = CellValueParser::parseBool(trimmed))
            return *flag ? 1.0 : 0.0;
    }
    return std::nullopt;
}

int ViewRowRules::compareReadable(double a, double b) { return a < b ? -1 : (a == b ? 0 : 1); }

std::optional<ViewDayRange> ViewRowRules::filterDayRange(QStringView text)
{
    const QStringView trimmed = TextServices::trimmedView(text);
    const std::optional<QDateTime> parsed = parseViewDate(trimmed);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    const qint64 start = parsed->toMSecsSinceEpoch();
    // The day patterns hold no "T"; the ISO 8601 form always does, and names one instant.
    if (trimmed.contains(u'T'))
        return ViewDayRange { start, start + 1000 };
    // A local day is 23 or 25 hours long across a daylight-saving change.
    const QDateTime next = parsed->toLocalTime().date().addDays(1).startOfDay(Qt::LocalTime);
    const qint64 end = next.isValid() ? next.toMSecsSinceEpoch() : start + 86400000;
    return ViewDayRange { start, std::max(start, end) };
}

std::optional<QDateTime> ViewRowRules::parseViewDate(QStringView text) { return CellValueParser::parseDate(text); }

SheetColumnType ViewRowRules::inferredColumnType(qint64 column, const SpreadsheetSheet& sheet)
{
    const qint64 first = sheet.firstRecordRow();
    const qint64 last = std::min(std::max(sheet.rowCountHint(), first), first + inferenceSampleRows - 1);
    QStringList samples;
    for (qint64 row = first; row <= last; ++row) {
        QString sample = TextServices::trimmed(sheet.rawValue(row, column));
        if (!sample.isEmpty())
            samples.append(std::move(sample));
    }
    if (samples.isEmpty())
        return SheetColumnType::text;
    const auto every = [&samples](auto test) { return std::all_of(samples.cbegin(), samples.cend(), test); };
    if (every([](const QString& s) { return NumberText::parseCLocale(s).has_value(); }))
        return SheetColumnType::number;
    if (every([](const QString& s) { return CellValueParser::parseBool(s).has_value(); }))
        return SheetColumnType::boolean;
    if (every([](const QString& s) { return parseViewDate(s).has_value(); }))
        return SheetColumnType::date;
    if (every([](const QString& s) { return s.contains(u'@') && !s.contains(u' '); }))
        return SheetColumnType::email;
    if (every(isUrlWithScheme))
        return SheetColumnType::url;
    return SheetColumnType::text;
}

SheetColumnType ViewRowRules::viewColumnType(qint64 column, const SpreadsheetSheet& sheet)
{
    const auto stored = sheet.columnTypes().constFind(column);
    return stored != sheet.columnTypes().cend() ? *stored : inferredColumnType(column, sheet);
}

QString ViewRowRules::viewComparisonText(const SpreadsheetSheet& sheet, qint64 row, qint64 column)
{
    row = std::max<qint64>(row, 1);
    column = std::max<qint64>(column, 1);
    const auto type = sheet.columnTypes().constFind(column);
    if (row >= sheet.firstRecordRow() && type != sheet.columnTypes().cend() && *type == SheetColumnType::button) {
        const auto options = sheet.fieldOptions().constFind(column);
        return buttonComparisonText(
            options == sheet.fieldOptions().cend() ? std::nullopt : std::optional<FieldOptions>(*options));
    }
    return sheet.displayValue(row, column);
}

QString ViewRowRules::buttonComparisonText(const std::optional<FieldOptions>& options)
{
    const QString label = options && options->button ? TextServices::trimmed(options->button->label) : QString();
    return label.isEmpty() ? QStringLiteral("Run") : label;
}

bool ViewRowRules::rowHasData(qint64 row, const SpreadsheetSheet& sheet)
{
    for (qint64 column = 1; column <= sheet.columnCountHint(); ++column) {
        // Every record carries its times, so they say nothing about what the user entered.
        const SheetColumnType type = sheet.columnType(column);
        if (type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt)
            continue;
        const auto cell = sheet.cells().constFind(CellAddress::unclamped(row, column));
        if (cell != sheet.cells().cend() && !cell->isBlank())
            return true;
    }
    return false;
}

QSet<qint64> ViewRowRules::rowsWithData(const SpreadsheetSheet& sheet)
{
    QSet<qint64> rows;
    const qint64 first = sheet.firstRecordRow();
    for (auto cell = sheet.cells().cbegin(); cell != sheet.cells().cend(); ++cell) {
        const CellAddress address = cell.key();
        if (address.row < first || address.column > sheet.columnCountHint() || rows.contains(address.row))
            continue;
        const SheetColumnType type = sheet.columnType(address.column);
        if (type != SheetColumnType::createdAt && type != SheetColumnType::updatedAt && !cell->isBlank())
            rows.insert(address.row);
    }
    return rows;
}

QByteArray ViewRowRules::sortKey(SheetColumnType type, ViewSortDirection direction, QStringView text)
{
    const QStringView trimmed = TextServices::trimmedView(text);
    QByteArray key;
    if (trimmed.isEmpty()) {
        key.append(emptyClass);
        return key;
    }
    key.reserve(16 + trimmed.size() * 3);
    if (const auto value = readableValue(trimmed, type)) {
        key.append(readableValueClass);
        appendNumberKey(key, *value);
    } else {
        key.append(textClass);
        appendTextKey(key, trimmed);
    }
    if (direction == ViewSortDirection::descending)
        for (qsizetype i = 1; i < key.size(); ++i)
            key[i] = char(~quint8(key[i]));
    return key;
}

bool ViewRowRules::rowSortsBefore(qint64 a, qint64 b, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts,
    const QSet<qint64>& rowsWithData)
{
    if (rowsWithData.isEmpty())
        return a < b;
    const bool aHasData = rowsWithData.contains(a);
    const bool bHasData = rowsWithData.contains(b);
    if (aHasData != bHasData)
        return aHasData;
    if (!aHasData)
        return a < b;
    for (const ViewSortRule& rule : sorts) {
        const SheetColumnType type = viewColumnType(rule.column, sheet);
        const QByteArray x = sortKey(type, rule.direction, viewComparisonText(sheet, a, rule.column));
        const QByteArray y = sortKey(type, rule.direction, viewComparisonText(sheet, b, rule.column));
        if (x != y)
            return x < y;
    }
    return a < b;
}

namespace {

// One key per row: whether it holds data, then each rule's key in turn.
template <typename HoldsData>
QList<qint64> sortedByKeys(
    const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts, HoldsData holdsData)
{
    struct Entry {
        qint64 row;
        bool hasData;
        quint64 head; // the key's first eight bytes, most compares end here
        QByteArray key;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(rows.size()));
    QList<SheetColumnType> types;
    for (const ViewSortRule& rule : sorts)
        types.append(ViewRowRules::viewColumnType(rule.column, sheet));
    for (const qint64 row : std::as_const(rows)) {
        Entry entry { row, holdsData(row), 0, {} };
        if (entry.hasData)
            for (qsizetype i = 0; i < sorts.size(); ++i) {
                // No key is a prefix of another, so the joined keys order rule by rule.
                QByteArray key = ViewRowRules::sortKey(
                    types[i], sorts[i].direction, ViewRowRules::viewComparisonText(sheet, row, sorts[i].column));
                if (entry.key.isEmpty())
                    entry.key = std::move(key);
                else
                    entry.key.append(key);
            }
        entries.push_back(std::move(entry));
    }
    // Keys of one column often share a long start ("Item 1…", "Item 2…"); the eight bytes
    // after what every key shares decide most compares without touching the keys.
    const QByteArray* first = nullptr;
    qsizetype shared = 0;
    for (const Entry& entry : entries) {
        if (!entry.hasData)
            continue;
        if (!first) {
            first = &entry.key;
            shared = first->size();
            continue;
        }
        const qsizetype limit = std::min(shared, entry.key.size());
        qsizetype i = 0;
        while (i < limit && entry.key[i] == (*first)[i])
            ++i;
        shared = i;
    }
    for (Entry& entry : entries)
        for (qsizetype i = shared; i < shared + 8; ++i)
            entry.head = (entry.head << 8) | (i < entry.key.size() ? quint8(entry.key[i]) : 0);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.hasData != b.hasData)
            return a.hasData;
        if (a.hasData && a.head != b.head)
            return a.head < b.head;
        if (a.hasData && a.key != b.key)
            return a.key < b.key;
        return a.row < b.row;
    });
    QList<qint64> sorted;
    sorted.reserve(rows.size());
    for (const Entry& entry : entries)
        sorted.append(entry.row);
    return sorted;
}

} // namespace

QList<qint64> ViewRowRules::sortedRows(QList<qint64> rows, const SpreadsheetSheet& sheet,
    const QList<ViewSortRule>& sorts, const QSet<qint64>& rowsWithData)
{
    if (rowsWithData.isEmpty()) {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    return sortedByKeys(rows, sheet, sorts, [&](qint64 row) { return rowsWithData.contains(row); });
}

QList<qint64> ViewRowRules::sortedRowsHoldingData(
    const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts)
{
    return sortedByKeys(rows, sheet, sorts, [](qint64) { return true; });
}

} // namespace zavovoz
