/*
 * Orders two cell values by trying typed readings in a fixed sequence and falling back to their
 * display texts. compare() settles blanks first. Each typed stage then runs when at least one side
 * has that kind, and decides only if both sides give a reading; otherwise control drops to the
 * next stage. isEqual() settles blanks itself and leaves the rest to compare().
 */
#include "Model/CellValueComparator.h"

#include "Model/CellValueFormatter.h"
#include "Support/TextServices.h"

namespace zavovoz {

namespace {

using Ordering = CellValueComparator::Ordering;

// A not-a-number on either side falls through to descending, as every "other" case does.
Ordering orderNumbers(double left, double right)
{
    if (left == right)
        return Ordering::same;
    return left < right ? Ordering::ascending : Ordering::descending;
}

template <typename Value, typename Read>
std::optional<std::pair<Value, Value>> bothReadings(const CellValue& left, const CellValue& right, Read read)
{
    // Both sides are read before either is tested; one missing reading makes the whole pair none,
    // which sends compare() on to its next stage.
    const auto a = read(left);
    const auto b = read(right);
    if (!a || !b)
        return std::nullopt;
    return std::pair<Value, Value>(*a, *b);
}

} // namespace

std::optional<Ordering> CellValueComparator::compare(const CellValue& left, const CellValue& right)
{
    const bool leftBlank = left.isBlank();
    const bool rightBlank = right.isBlank();
    if (leftBlank && rightBlank)
        return Ordering::same;
    if (leftBlank || rightBlank)
        return std::nullopt;

    if (left.isNumber() || right.isNumber()) {
        const auto numbers = bothReadings<double>(left, right, [](const CellValue& v) { return v.numericValue(); });
        if (numbers)
            return orderNumbers(numbers->first, numbers->second);
    }
    if (left.isDate() || right.isDate()) {
        const auto dates = bothReadings<QDateTime>(left, right, [](const CellValue& v) { return v.dateValue(); });
        if (dates) {
            // Instants are compared, so two date-times written in different zones are the same
            // when they name one moment.
            const qint64 a = dates->first.toMSecsSinceEpoch();
            const qint64 b = dates->second.toMSecsSinceEpoch();
            return a == b ? Ordering::same : (a < b ? Ordering::ascending : Ordering::descending);
        }
    }
    if (left.isBoolean() || right.isBoolean()) {
        const auto flags = bothReadings<bool>(left, right, [](const CellValue& v) { return v.boolValue(); });
        if (flags) {
            if (flags->first == flags->second)
                return Ordering::same;
            // The flags differ here, so the left one alone decides: false sorts before true.
            return flags->first ? Ordering::descending : Ordering::ascending;
        }
    }
    // Reached by two texts, by errors, and by mixed kinds without a shared reading. Trimming keeps
    // outer spaces from affecting order or equality.
    const QString a = TextServices::trimmed(CellValueFormatter::displayText(left));
    const QString b = TextServices::trimmed(CellValueFormatter::displayText(right));
    const int order = TextServices::naturalCompare(a, b);
    if (order == 0)
        return Ordering::same;
    return order < 0 ? Ordering::ascending : Ordering::descending;
}

bool CellValueComparator::isEqual(const CellValue& left, const CellValue& right)
{
    const bool leftBlank = left.isBlank();
    const bool rightBlank = right.isBlank();
    if (leftBlank || rightBlank)
        return leftBlank && rightBlank;
    return compare(left, right) == Ordering::same;
}

} // namespace zavovoz
