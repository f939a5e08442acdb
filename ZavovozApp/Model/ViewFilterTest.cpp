/*
 * Tests cell texts against one filter rule. The constructor does the work that depends only on the
 * rule's value: it trims, folds and, where the column type allows, reads it as a number, date or
 * boolean. matches then trims a cell text and sends it to the equality, containment or ordering
 * helper, which all expect trimmed text. Nothing changes after construction, so one object can
 * serve many rows and several threads at once.
 */
#include "Model/ViewFilterTest.h"

#include "Model/CellValueParser.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewRowRules.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

bool isDateColumnType(SheetColumnType type) { return valueKind(type) == FieldValueKind::date; }

bool isAsciiText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Callers pass only characters below 0x80, so the narrowing to char loses nothing.
char asciiLower(char16_t c) { return char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c); }

} // namespace

// The folded and readable forms are built from m_value, so m_value must stay declared before them
// in the class.
ViewFilterTest::ViewFilterTest(ViewFilterOperation operation, SheetColumnType type, QStringView value)
    : m_operation(operation)
    , m_type(type)
    , m_value(TextServices::trimmed(value))
    , m_foldedValue(TextServices::folded(m_value))
    , m_readableValue(ViewRowRules::readableValue(m_value, type))
{
    if (isAsciiText(m_value)) {
        QByteArray lower;
        lower.reserve(m_value.size());
        for (const QChar c : std::as_const(m_value))
            lower.append(asciiLower(c.unicode()));
        m_asciiLowerValue = lower;
    }
    // Both bounds are set together or not at all, so checking m_dayStart is enough before reading
    // m_dayEnd.
    if (isDateColumnType(type))
        if (const auto range = ViewRowRules::filterDayRange(m_value)) {
            m_dayStart = range->start;
            m_dayEnd = range->end;
        }
}

bool ViewFilterTest::matches(QStringView cellText) const
{
    const QStringView left = TextServices::trimmedView(cellText);
    switch (m_operation) {
    case ViewFilterOperation::equals:
        return equalsValue(left);
    // As a plain negation, this also passes blank or unreadable cells that do not equal the value.
    case ViewFilterOperation::notEquals:
        return !equalsValue(left);
    case ViewFilterOperation::contains:
        return containsValue(left);
    case ViewFilterOperation::notContains:
        return !containsValue(left);
    case ViewFilterOperation::isEmpty:
        return left.isEmpty();
    case ViewFilterOperation::isNotEmpty:
        return !left.isEmpty();
    case ViewFilterOperation::greaterThan:
    case ViewFilterOperation::lessThan:
    case ViewFilterOperation::greaterThanOrEqual:
    case ViewFilterOperation::lessThanOrEqual:
        return orders(left);
    }
    return false;
}

bool ViewFilterTest::containsValue(QStringView left) const
{
    if (!m_asciiLowerValue || !isAsciiText(left))
        return left.contains(m_value, Qt::CaseInsensitive);
    // Between ASCII texts, ignoring case is lower-casing ASCII letters; a text with other
    // characters takes the general road, since some of them fold to ASCII letters.
    const QByteArray& value = *m_asciiLowerValue;
    // Last possible start: for "cargo" and "go" it is 5 - 2 = 3, where the match is found. A value
    // longer than the cell makes it negative and the loop never runs.
    const qsizetype last = left.size() - value.size();
    for (qsizetype at = 0; at <= last; ++at) {
        qsizetype i = 0;
        while (i < value.size() && asciiLower(left[at + i].unicode()) == value[i])
            ++i;
        if (i == value.size())
            return true;
    }
    return false;
}

bool ViewFilterTest::equalsValue(QStringView left) const
{
    if (m_type == SheetColumnType::number) {
        const auto number = NumberText::parseCLocale(left);
        // Numbers compare by value, so "1.0" equals "1"; if either side is no number, the folded
        // texts must be identical.
        if (number && m_readableValue)
            return *number == *m_readableValue;
        return TextServices::folded(left) == m_foldedValue;
    }
    if (isDateColumnType(m_type)) {
        const auto date = m_dayStart ? ViewRowRules::parseViewDate(left) : std::nullopt;
        if (date) {
            const qint64 at = date->toMSecsSinceEpoch();
            // The end is exclusive: midnight of the next day no longer equals the day.
            return *m_dayStart <= at && at < *m_dayEnd;
        }
        return TextServices::folded(left) == m_foldedValue;
    }
    if (m_type == SheetColumnType::boolean) {
        const auto flag = CellValueParser::parseBool(left);
        // There is no text fallback here: if either side is no boolean, they are not equal.
        return flag && m_readableValue && double(*flag) == *m_readableValue;
    }
    return TextServices::folded(left).contains(m_foldedValue);
}

bool ViewFilterTest::orders(QStringView left) const
{
    // A blank side has no order, so even the "or equal" operations fail.
    if (left.isEmpty() || m_value.isEmpty())
        return false;
    if (m_dayStart) {
        if (const auto date = ViewRowRules::parseViewDate(left)) {
            const qint64 d = date->toMSecsSinceEpoch();
            switch (m_operation) {
            case ViewFilterOperation::greaterThan:
                // The whole day counts as equal: with a plain day as the value, 15:00 on that day
                // is not greater, but passes lessThanOrEqual.
                return d >= *m_dayEnd;
            case ViewFilterOperation::lessThan:
                return d < *m_dayStart;
            case ViewFilterOperation::greaterThanOrEqual:
                return d >= *m_dayStart;
            case ViewFilterOperation::lessThanOrEqual:
                return d < *m_dayEnd;
            default:
                return false;
            }
        }
    }
    // Also reached in date columns when the value or the cell is no date.
    const int c = compareWithValue(left);
    switch (m_operation) {
    case ViewFilterOperation::greaterThan:
        return c == 1;
    case ViewFilterOperation::lessThan:
        return c == -1;
    case ViewFilterOperation::greaterThanOrEqual:
        return c >= 0;
    case ViewFilterOperation::lessThanOrEqual:
        return c <= 0;
    default:
        return false;
    }
}

int ViewFilterTest::compareWithValue(QStringView left) const
{
    // Readable values are compared only when both sides have one; otherwise both are compared as
    // text.
    if (m_readableValue)
        if (const auto number = ViewRowRules::readableValue(left, m_type))
            return ViewRowRules::compareReadable(*number, *m_readableValue);
    const int text = TextServices::naturalCompare(left, m_value);
    // Reduced to -1, 0 or 1 because orders tests for exactly 1 and -1.
    return text < 0 ? -1 : (text > 0 ? 1 : 0);
}

} // namespace zavovoz
