#include "Model/ViewRowRules.h"

#include "Model/CellValueParser.h"
#include "Model/SheetColumnReader.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewFilterTest.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <QUrl>
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace zavovoz {

namespace {

constexpr qint64 inferenceSampleRows = 50;
// Lists of at least this many rows are filtered on several threads.
constexpr qsizetype parallelFilterRows = 65536;

// Sort key classes: the first byte of a key, never inverted by the direction.
constexpr char readableValueClass = 0x01;
constexpr char textClass = 0x02;
constexpr char emptyClass = char(0xFF);

bool isDateType(SheetColumnType type) { return valueKind(type) == FieldValueKind::date; }

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// UTF-8 bytes compare as their code points do; ASCII costs one byte, so most compares end
// early. The zero byte ends a text's key, so U+0000 (which a pasted, imported or received text
// can hold) and U+0001 key as two bytes above it that keep their order: a text stays after
// every text it begins with, in either direction.
void appendCodePoint(std::string& key, char32_t code)
{
    if (code < 0x02) {
        key.push_back(char(0x01));
        key.push_back(char(0x01 + code));
    } else if (code < 0x80) {
        key.push_back(char(code));
    } else if (code < 0x800) {
        key.push_back(char(0xC0 | (code >> 6)));
        key.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        key.push_back(char(0xE0 | (code >> 12)));
        key.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        key.push_back(char(0x80 | (code & 0x3F)));
    } else {
        key.push_back(char(0xF0 | (code >> 18)));
        key.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        key.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        key.push_back(char(0x80 | (code & 0x3F)));
    }
}

// A digit run by its value: the token of '0', the run's length without leading zeros, then
// its digits, so runs compare by value wherever their first digit stands.
template <typename Text> qsizetype appendDigitRun(std::string& key, const Text& text, qsizetype i)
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
        key.push_back(char((length >> shift) & 0xFF));
    for (qsizetype d = start; d < end; ++d)
        key.push_back(char(text[d].unicode()));
    return end;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The folded text as tokens that compare byte by byte as TextServices::naturalCompare
// compares texts: code points in order, a digit run by its value where its first digit
// would stand; a zero byte ends the text, and no code point keys as one.
void appendTextKey(std::string& key, QStringView text)
{
    if (isAscii(text)) {
        // Folding plain ASCII is lower-casing it; no folded copy is made.
        for (qsizetype i = 0; i < text.size();) {
            if (isAsciiDigit(text[i])) {
                i = appendDigitRun(key, text, i);
                continue;
            }
            const char16_t c = text[i].unicode();
            appendCodePoint(key, c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
            ++i;
        }
        key.push_back('\0');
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
    key.push_back('\0');
}

void appendNumberKey(std::string& key, double value)
{
    if (value == 0)
        value = 0; // -0 and 0 are equal
    const quint64 bits = std::bit_cast<quint64>(value);
    const quint64 ordered = bits >> 63 ? ~bits : bits | (quint64(1) << 63);
    for (int shift = 56; shift >= 0; shift -= 8)
        key.push_back(char((ordered >> shift) & 0xFF));
}

// The text a button column compares on its data rows; none for any other column.
std::optional<QString> columnButtonText(const SpreadsheetSheet& sheet, qint64 column)
{
    const auto stored = sheet.columnTypes().constFind(column);
    if (stored == sheet.columnTypes().cend() || *stored != SheetColumnType::button)
        return std::nullopt;
    return ViewRowRules::buttonComparisonText(sheet.fieldOptions().value(column));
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

namespace {

// What a rule reads of the table, worked out once, not once a row.
struct PreparedFilter {
    qint64 column;
    std::optional<QString> buttonText;
    ViewFilterTest test;
};

std::vector<PreparedFilter> preparedFilters(const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters)
{
    std::vector<PreparedFilter> prepared;
    prepared.reserve(size_t(filters.size()));
    for (const ViewFilterRule& rule : filters) {
        const qint64 column = std::max<qint64>(rule.column, 1);
        const std::optional<QString> buttonText = columnButtonText(sheet, column);
        prepared.push_back(PreparedFilter { column, buttonText,
            ViewFilterTest(rule.operation, ViewRowRules::viewColumnType(rule.column, sheet), rule.value) });
    }
    return prepared;
}

// The rows of rows[from, to) that pass every filter, in their order; each filter's column is
// read on from the last row.
QList<qint64> passingRows(const QList<qint64>& rows, qsizetype from, qsizetype to, const SpreadsheetSheet& sheet,
    const std::vector<PreparedFilter>& prepared)
{
    const qint64 firstRecordRow = sheet.firstRecordRow();
    std::vector<SheetColumnReader> columns;
    columns.reserve(prepared.size());
    for (const PreparedFilter& filter : prepared)
        columns.emplace_back(sheet.cells(), filter.column);
    QList<qint64> passing;
    for (qsizetype i = from; i < to; ++i) {
        const qint64 row = rows[i];
        const qint64 at = std::max<qint64>(row, 1);
        bool passes = true;
        for (size_t f = 0; f < prepared.size() && passes; ++f) {
            const PreparedFilter& filter = prepared[f];
            if (filter.buttonText && at >= firstRecordRow) {
                passes = filter.test.matches(*filter.buttonText);
                continue;
            }
            const Cell* cell = columns[f].cell(at);
            const auto matches = [&](QStringView shown) { return filter.test.matches(shown); };
            passes = cell ? cell->withShownText(matches) : matches(QStringView());
        }
        if (passes)
            passing.append(row);
    }
    return passing;
}

} // namespace

QList<qint64> ViewRowRules::rowsMatchingFilters(
    const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewFilterRule>& filters)
{
    const std::vector<PreparedFilter> prepared = preparedFilters(sheet, filters);
    const auto passingIn = [&](qsizetype from, qsizetype to) { return passingRows(rows, from, to, sheet, prepared); };
    // A million rows take a few hundred milliseconds on one core: large lists are cut into
    // stretches tested side by side (the table is only read), then joined in order.
    const qsizetype stretches = rows.size() < parallelFilterRows
        ? 1
        : std::clamp<qsizetype>(qsizetype(std::thread::hardware_concurrency()) / 2, 1, 4);
    if (stretches == 1)
        return passingIn(0, rows.size());
    std::vector<QList<qint64>> parts(static_cast<size_t>(stretches));
    std::vector<std::thread> threads;
    const qsizetype length = (rows.size() + stretches - 1) / stretches;
    for (qsizetype part = 1; part < stretches; ++part)
        threads.emplace_back(
            [&, part] { parts[size_t(part)] = passingIn(part * length, std::min(rows.size(), (part + 1) * length)); });
    parts[0] = passingIn(0, std::min(rows.size(), length));
    for (std::thread& thread : threads)
        thread.join();
    QList<qint64> passing = std::move(parts[0]);
    for (size_t part = 1; part < parts.size(); ++part)
        passing.append(parts[part]);
    return passing;
}

bool ViewRowRules::filterTextMatches(
    ViewFilterOperation operation, SheetColumnType type, QStringView cellText, QStringView value)
{
    return ViewFilterTest(operation, type, value).matches(cellText);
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

namespace {

bool isTimeColumn(SheetColumnType type) { return isTimestamp(type); }

// The columns whose cells tell whether a row holds data: every record carries its times, so
// they say nothing about what the user entered.
std::vector<qint64> dataColumns(const SpreadsheetSheet& sheet)
{
    std::vector<qint64> columns;
    for (qint64 column = 1; column <= sheet.columnCountHint(); ++column) {
        if (!isTimeColumn(sheet.columnType(column)))
            columns.push_back(column);
    }
    return columns;
}

bool holdsData(qint64 row, const SpreadsheetSheet& sheet, const std::vector<qint64>& columns)
{
    return std::any_of(columns.cbegin(), columns.cend(), [&](qint64 column) {
        const Cell* cell = sheet.cells().cell(CellAddress::unclamped(row, column));
        return cell && !cell->isBlank();
    });
}

} // namespace

bool ViewRowRules::rowHasData(qint64 row, const SpreadsheetSheet& sheet)
{
    return holdsData(row, sheet, dataColumns(sheet));
}

QList<bool> ViewRowRules::rowsHoldData(const QList<qint64>& rows, const SpreadsheetSheet& sheet)
{
    const std::vector<qint64> columns = dataColumns(sheet);
    QList<bool> holding;
    holding.reserve(rows.size());
    for (const qint64 row : rows)
        holding.append(holdsData(row, sheet, columns));
    return holding;
}

QSet<qint64> ViewRowRules::rowsWithData(const SpreadsheetSheet& sheet)
{
    const qint64 first = sheet.firstRecordRow();
    const qint64 lastColumn = sheet.columnCountHint();
    // Per cell a bit of the table's counted rows and a flag of its column are read, where a
    // set lookup and a type lookup cost more than the rest of the pass; rows past the count
    // (rare) go to the set at once.
    std::vector<bool> found(size_t(std::max<qint64>(sheet.rowCountHint() - first + 1, 0)), false);
    qsizetype foundCount = 0;
    std::vector<char> timeColumn(size_t(std::max<qint64>(lastColumn, 0)), 0);
    for (qint64 column = 1; column <= lastColumn; ++column) {
        timeColumn[size_t(column - 1)] = isTimeColumn(sheet.columnType(column));
    }
    QSet<qint64> rows;
    for (auto cell = sheet.cells().cbegin(); cell != sheet.cells().cend(); ++cell) {
        const CellAddress address = cell.key();
        if (address.row < first || address.column > lastColumn)
            continue;
        const size_t index = size_t(address.row - first);
        const bool counted = index < found.size();
        if (counted ? bool(found[index]) : rows.contains(address.row))
            continue;
        const bool times = address.column >= 1 ? timeColumn[size_t(address.column - 1)] != 0
                                               : isTimeColumn(sheet.columnType(address.column));
        if (times || cell->isBlank())
            continue;
        if (counted) {
            found[index] = true;
            ++foundCount;
        } else {
            rows.insert(address.row);
        }
    }
    rows.reserve(rows.size() + foundCount);
    for (size_t index = 0; index < found.size(); ++index) {
        if (found[index])
            rows.insert(first + qint64(index));
    }
    return rows;
}

bool ViewRowRules::keysAsText(SheetColumnType type)
{
    return type != SheetColumnType::number && type != SheetColumnType::boolean && !isDateType(type);
}

QByteArray ViewRowRules::sortKey(SheetColumnType type, ViewSortDirection direction, QStringView text)
{
    QByteArray key;
    appendSortKey(key, type, direction, text);
    return key;
}

void ViewRowRules::appendSortKey(QByteArray& keys, SheetColumnType type, ViewSortDirection direction, QStringView text)
{
    const QStringView trimmed = TextServices::trimmedView(text);
    if (trimmed.isEmpty()) {
        keys.append(emptyClass);
        return;
    }
    // Built where appending a byte costs no check of a shared buffer, then copied at once.
    thread_local std::string key;
    key.clear();
    if (const auto value = readableValue(trimmed, type)) {
        key.push_back(readableValueClass);
        appendNumberKey(key, *value);
    } else {
        key.push_back(textClass);
        appendTextKey(key, trimmed);
    }
    if (direction == ViewSortDirection::descending)
        for (size_t i = 1; i < key.size(); ++i)
            key[i] = char(~quint8(key[i]));
    keys.append(key.data(), qsizetype(key.size()));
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

// What one sort rule reads of every row, worked out once.
struct SortColumn {
    qint64 column;
    SheetColumnType type;
    ViewSortDirection direction;
    std::optional<QString> buttonText;
};

std::vector<SortColumn> sortColumns(const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts)
{
    std::vector<SortColumn> columns;
    columns.reserve(size_t(sorts.size()));
    for (const ViewSortRule& rule : sorts) {
        const qint64 column = std::max<qint64>(rule.column, 1);
        std::optional<QString> buttonText = columnButtonText(sheet, column);
        columns.push_back(SortColumn {
            column, ViewRowRules::viewColumnType(rule.column, sheet), rule.direction, std::move(buttonText) });
    }
    return columns;
}

// viewComparisonText handed to the function without a copy of the text.
template <typename F>
void withComparisonText(const SpreadsheetSheet& sheet, qint64 row, const SortColumn& column, F&& function)
{
    row = std::max<qint64>(row, 1);
    if (column.buttonText && row >= sheet.firstRecordRow())
        return function(QStringView(*column.buttonText));
    const Cell* cell = sheet.cells().cell(CellAddress::unclamped(row, column.column));
    if (!cell)
        return function(QStringView());
    cell->withShownText(function);
}

// Every row's key lives in one buffer; an entry holds its place there.
struct SortEntry {
    quint64 head; // the key's eight bytes after what every key shares: most compares end here
    qint64 row;
    qsizetype offset;
    qsizetype length;
    bool hasData;
};

struct SortEntries {
    std::vector<SortEntry> entries;
    QByteArray keys;

    bool before(const SortEntry& a, const SortEntry& b) const
    {
        if (a.hasData != b.hasData)
            return a.hasData;
        if (a.hasData) {
            if (a.head != b.head)
                return a.head < b.head;
            const int bytes = std::memcmp(
                keys.constData() + a.offset, keys.constData() + b.offset, size_t(std::min(a.length, b.length)));
            if (bytes != 0)
                return bytes < 0;
            if (a.length != b.length)
                return a.length < b.length;
        }
        return a.row < b.row;
    }
};

// Thrown out of a sort that is given up.
struct SortStopped { };

// One key per row: whether it holds data, then each rule's key in turn.
template <typename HoldsData>
SortEntries sortEntries(const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts,
    HoldsData holdsData, const std::atomic<bool>* stop = nullptr)
{
    const std::vector<SortColumn> columns = sortColumns(sheet, sorts);
    SortEntries sorted;
    sorted.entries.reserve(size_t(rows.size()));
    sorted.keys.reserve(rows.size() * 24 * qsizetype(std::max<size_t>(columns.size(), 1)));
    for (const qint64 row : std::as_const(rows)) {
        if (stop && (sorted.entries.size() & 4095) == 0 && stop->load(std::memory_order_relaxed))
            throw SortStopped();
        SortEntry entry { 0, row, sorted.keys.size(), 0, holdsData(row) };
        // No key is a prefix of another, so the joined keys order rule by rule.
        if (entry.hasData)
            for (const SortColumn& column : columns)
                withComparisonText(sheet, row, column, [&](QStringView text) {
                    ViewRowRules::appendSortKey(sorted.keys, column.type, column.direction, text);
                });
        entry.length = sorted.keys.size() - entry.offset;
        sorted.entries.push_back(entry);
    }
    // Keys of one column often share a long start ("Item 1…", "Item 2…"); the head is taken
    // after it.
    const char* keys = sorted.keys.constData();
    const SortEntry* first = nullptr;
    qsizetype shared = 0;
    for (const SortEntry& entry : sorted.entries) {
        if (!entry.hasData)
            continue;
        if (!first) {
            first = &entry;
            shared = entry.length;
            continue;
        }
        const qsizetype limit = std::min(shared, entry.length);
        qsizetype i = 0;
        while (i < limit && keys[entry.offset + i] == keys[first->offset + i])
            ++i;
        shared = i;
    }
    for (SortEntry& entry : sorted.entries)
        for (qsizetype i = shared; i < shared + 8; ++i)
            entry.head = (entry.head << 8) | (i < entry.length ? quint8(keys[entry.offset + i]) : 0);
    return sorted;
}

QList<qint64> sortedByKeys(SortEntries sorted, const std::atomic<bool>* stop = nullptr)
{
    std::vector<SortEntry>& entries = sorted.entries;
    if (stop) {
        // A sort of a million keys takes a second or more: it is looked in on now and then.
        quint32 compares = 0;
        std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
            if ((++compares & 0xFFFF) == 0 && stop->load(std::memory_order_relaxed))
                throw SortStopped();
            return sorted.before(a, b);
        });
    } else {
        std::sort(entries.begin(), entries.end(),
            [&sorted](const SortEntry& a, const SortEntry& b) { return sorted.before(a, b); });
    }
    QList<qint64> rows;
    rows.reserve(qsizetype(entries.size()));
    for (const SortEntry& entry : entries)
        rows.append(entry.row);
    return rows;
}

} // namespace

QList<qint64> ViewRowRules::sortedRows(QList<qint64> rows, const SpreadsheetSheet& sheet,
    const QList<ViewSortRule>& sorts, const QSet<qint64>& rowsWithData)
{
    if (rowsWithData.isEmpty()) {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    return sortedByKeys(sortEntries(rows, sheet, sorts, [&](qint64 row) { return rowsWithData.contains(row); }));
}

QList<qint64> ViewRowRules::sortedRowsHoldingData(
    const QList<qint64>& rows, const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts)
{
    return sortedByKeys(sortEntries(rows, sheet, sorts, [](qint64) { return true; }));
}

QList<qint64> ViewRowRules::sortedRowsHoldingData(const QList<qint64>& rows, const SpreadsheetSheet& sheet,
    const QList<ViewSortRule>& sorts, const std::atomic<bool>& stop)
{
    try {
        return sortedByKeys(sortEntries(
                                rows, sheet, sorts, [](qint64) { return true; }, &stop),
            &stop);
    } catch (const SortStopped&) {
        return {};
    }
}

} // namespace zavovoz
