#include "Persistence/Window/IndexedRecordFilter.h"

#include "Model/ViewFilterTest.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Support/TextServices.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string.h>

namespace zavovoz {

namespace {

using ColumnOrder = SheetSortIndexes::ColumnOrder;
using ColumnTexts = SheetSortIndexes::ColumnTexts;

bool isButtonColumn(const SpreadsheetSheet& table, qint64 column)
{
    const auto type = table.columnTypes().constFind(column);
    return type != table.columnTypes().cend() && *type == SheetColumnType::button;
}

// Keeps the records whose mark is set.
void keepMarked(std::vector<char>& passing, const std::vector<char>& marked)
{
    for (size_t place = 0; place < passing.size(); ++place)
        passing[place] = char(passing[place] & marked[place]);
}

// Where the filter's value falls among the column's values read from the cells: the first
// position of the ascending order whose value is at least `bound` (or more than it, `after`).
qsizetype firstPosition(const SpreadsheetSheet& table, const ColumnOrder& order, qint64 column, SheetColumnType type,
    double bound, bool after)
{
    const qint64 first = table.firstRecordRow();
    const auto begin = order.ascending.cbegin();
    const auto end = begin + order.textStart;
    const auto at = std::partition_point(begin, end, [&](qint32 record) {
        const QString text = ViewRowRules::viewComparisonText(table, first + record, column);
        const double value = ViewRowRules::readableValue(TextServices::trimmedView(text), type).value_or(0);
        return after ? value <= bound : value < bound;
    });
    return at - begin;
}

std::optional<double> readValueAt(
    const SpreadsheetSheet& table, const ColumnOrder& order, qint64 column, SheetColumnType type, qsizetype position)
{
    const QString text
        = ViewRowRules::viewComparisonText(table, table.firstRecordRow() + order.ascending[size_t(position)], column);
    return ViewRowRules::readableValue(TextServices::trimmedView(text), type);
}

// The positions [from, to) of the readable keys that pass, as one or two stretches: for a
// comparison with a number, or with a day's range in a date column.
struct Stretches {
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype secondFrom = 0;
    qsizetype secondTo = 0;
};

std::optional<Stretches> readableStretches(const SpreadsheetSheet& table, const ColumnOrder& order, qint64 column,
    SheetColumnType type, const ViewFilterRule& rule)
{
    const QString value = TextServices::trimmed(rule.value);
    if (value.isEmpty())
        return std::nullopt;
    const qsizetype readable = order.textStart;
    // A value that reads as no number orders against the texts; NaN orders after every number
    // but keys before or after them by its sign.
    if (readable > 0) {
        const std::optional<double> lowest = readValueAt(table, order, column, type, 0);
        const std::optional<double> highest = readValueAt(table, order, column, type, readable - 1);
        if (!lowest || !highest || std::isnan(*lowest) || std::isnan(*highest))
            return std::nullopt;
    }
    double low = 0;
    double high = 0;
    // Numbers: [low, high] is the value itself; dates: [low, high) the day it names.
    bool dayRange = false;
    if (type == SheetColumnType::number) {
        const std::optional<double> number = ViewRowRules::readableValue(value, type);
        if (!number || std::isnan(*number))
            return std::nullopt;
        low = high = *number;
    } else {
        const std::optional<ViewDayRange> range = ViewRowRules::filterDayRange(value);
        if (!range)
            return std::nullopt;
        low = double(range->start);
        high = double(range->end);
        dayRange = true;
    }
    const qsizetype atLow = firstPosition(table, order, column, type, low, false);
    const qsizetype pastHigh = firstPosition(table, order, column, type, high, !dayRange);
    switch (rule.operation) {
    case ViewFilterOperation::greaterThan:
        return Stretches { pastHigh, readable };
    case ViewFilterOperation::greaterThanOrEqual:
        return Stretches { atLow, readable };
    case ViewFilterOperation::lessThan:
        return Stretches { 0, atLow };
    case ViewFilterOperation::lessThanOrEqual:
        return Stretches { 0, pastHigh };
    case ViewFilterOperation::equals:
        return Stretches { atLow, pastHigh };
    case ViewFilterOperation::notEquals:
        return Stretches { 0, atLow, pastHigh, readable };
    default:
        return std::nullopt;
    }
}

// A number or date comparison: the readable keys by where the value falls among them, the
// texts asked one by one (few in such a column), and the empty ones all as one empty text.
bool narrowByOrder(const SpreadsheetSheet& table, const ViewFilterRule& rule, qint64 column, SheetColumnType type,
    std::vector<char>& passing)
{
    if (type != SheetColumnType::number && type != SheetColumnType::date)
        return false;
    const std::shared_ptr<const ColumnOrder> order = SheetSortIndexes::shared().columnOrder(table, column);
    if (!order)
        return false;
    const std::optional<Stretches> stretches = readableStretches(table, *order, column, type, rule);
    if (!stretches)
        return false;
    std::vector<char> marked(passing.size(), 0);
    const auto mark = [&](qsizetype from, qsizetype to) {
        for (qsizetype position = from; position < to; ++position)
            marked[size_t(order->ascending[size_t(position)])] = 1;
    };
    mark(stretches->from, stretches->to);
    mark(stretches->secondFrom, stretches->secondTo);
    const ViewFilterTest test(rule.operation, type, rule.value);
    const qint64 first = table.firstRecordRow();
    for (qsizetype position = order->textStart; position < order->emptyStart; ++position) {
        const qint32 record = order->ascending[size_t(position)];
        if (test.matches(ViewRowRules::viewComparisonText(table, first + record, column)))
            marked[size_t(record)] = 1;
    }
    if (test.matches(QStringView()))
        mark(order->emptyStart, qsizetype(order->ascending.size()));
    keepMarked(passing, marked);
    return true;
}

// Whether a text rule's search is negated; none where the texts do not serve the rule.
std::optional<bool> negatedTextSearch(const ViewFilterRule& rule, SheetColumnType type)
{
    switch (rule.operation) {
    case ViewFilterOperation::contains:
        return false;
    case ViewFilterOperation::notContains:
        return true;
    case ViewFilterOperation::equals:
    case ViewFilterOperation::notEquals:
        // Equality on a text-like column is containment, ignoring case and diacritics: on ASCII
        // texts, ignoring case.
        if (!ViewRowRules::keysAsText(type))
            return std::nullopt;
        return rule.operation == ViewFilterOperation::notEquals;
    default:
        return std::nullopt;
    }
}

// The zero bytes in [from, to), eight at a time.
size_t zeroBytesIn(const char* from, const char* to)
{
    constexpr quint64 low7 = 0x7F7F7F7F7F7F7F7FULL;
    size_t count = 0;
    for (; to - from >= 8; from += 8) {
        quint64 word;
        memcpy(&word, from, sizeof word);
        // The high bit of a byte is set where the byte is zero, and nowhere else; a text
        // is longer than a word mostly, so a word holds one such bit at the most, mostly.
        for (quint64 zeros = ~(((word & low7) + low7) | word | low7); zeros != 0; zeros &= zeros - 1)
            ++count;
    }
    for (; from < to; ++from)
        count += *from == '\0' ? 1 : 0;
    return count;
}

// A flag for each of `records` records: whether its text in the buffer holds `needle`.
std::vector<char> recordsContaining(const ColumnTexts& texts, const std::string& needle, size_t records)
{
    std::vector<char> found(records, 0);
    const char* buffer = texts.text.data();
    const char* const end = buffer + texts.text.size();
    const std::vector<quint32>& samples = texts.sampledStarts;
    size_t sample = 0; // the last kept start at or before `from`
    size_t record = 0;
    const char* from = buffer; // where the text of `record` starts
    // A zero byte ends every text and stands in no needle, so a hit lies within one text, whose
    // record is as many on as the zero bytes passed since the last start kept before it.
    while (from < end) {
        const void* hit = memmem(from, size_t(end - from), needle.data(), needle.size());
        if (!hit)
            break;
        const char* at = static_cast<const char*>(hit);
        while (sample + 1 < samples.size() && buffer + samples[sample + 1] <= at)
            ++sample;
        if (buffer + samples[sample] > from) {
            from = buffer + samples[sample];
            record = sample * size_t(ColumnTexts::sampleStep);
        }
        record += zeroBytesIn(from, at);
        found[record] = 1;
        from = static_cast<const char*>(memchr(at, '\0', size_t(end - at))) + 1;
        ++record;
    }
    return found;
}

// A text rule: its lower-cased value looked for in the column's texts in one pass.
bool narrowByTexts(const SpreadsheetSheet& table, const ViewFilterRule& rule, qint64 column, SheetColumnType type,
    std::vector<char>& passing)
{
    const std::optional<bool> negated = negatedTextSearch(rule, type);
    if (!negated)
        return false;
    const QString value = TextServices::trimmed(rule.value);
    // Other characters fold in ways a byte search does not follow (some fold to ASCII letters).
    if (value.isEmpty()
        || !std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80 && c.unicode() != 0; }))
        return false;
    const std::shared_ptr<const ColumnTexts> texts = SheetSortIndexes::shared().columnTexts(table, column);
    if (!texts || texts->records != qsizetype(passing.size()))
        return false;
    std::string needle;
    needle.reserve(size_t(value.size()));
    for (const QChar c : value) {
        const char16_t code = c.unicode();
        needle.push_back(char(code >= u'A' && code <= u'Z' ? code + (u'a' - u'A') : code));
    }

    std::vector<char> found = recordsContaining(*texts, needle, passing.size());
    if (*negated)
        for (char& flag : found)
            flag = char(!flag);
    // The texts left out of the buffer are asked of the rule itself.
    const ViewFilterTest test(rule.operation, type, rule.value);
    const qint64 first = table.firstRecordRow();
    for (const qint32 other : texts->otherRecords)
        found[size_t(other)]
            = passing[size_t(other)] && test.matches(ViewRowRules::viewComparisonText(table, first + other, column));
    keepMarked(passing, found);
    return true;
}

} // namespace

bool IndexedRecordFilter::narrow(const SpreadsheetSheet& table, const ViewFilterRule& rule, std::vector<char>& passing)
{
    if (rule.column < 1 || qsizetype(passing.size()) != table.recordIDs().size() || isButtonColumn(table, rule.column))
        return false;
    const SheetColumnType type = ViewRowRules::viewColumnType(rule.column, table);
    return narrowByOrder(table, rule, rule.column, type, passing)
        || narrowByTexts(table, rule, rule.column, type, passing);
}

} // namespace zavovoz
