// The function library and the aggregates of the formula evaluator.
#include "Formula/FormulaEvaluator.h"

#include "Formula/FormulaRangeAggregates.h"
#include "Formula/FormulaTextSearch.h"
#include "Formula/GraphemeBoundaries.h"
#include "Model/CellValueFormatter.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zavovoz {

namespace {

CellValue invalidArgument() { return CellValue::error(FormulaError::Kind::invalidArgument); }

// A count that is a non-negative integral number value, saturated to the 64-bit range so
// that huge counts behave as "everything" instead of overflowing.
std::optional<qint64> wholeCount(const CellValue& value)
{
    // A missing number, a negative, a fraction and NaN (which never equals its own floor) all give
    // none, which the callers turn into an invalid-argument error.
    const std::optional<double> number = value.numericValue();
    if (!number || *number < 0 || std::floor(*number) != *number)
        return std::nullopt;
    return NumberText::saturatingToInt64(*number);
}

// The characters [from, from + count) of the text, clipped to its end.
QString characters(const QString& text, qint64 from, qint64 count)
{
    // The list holds one more offset than there are characters, the last being the end of the
    // text. The code relies on that entry even for empty text, because total is the size minus one
    // and must not fall below zero for the clamps.
    const QList<qsizetype> offsets = GraphemeBoundaries::of(text);
    const qint64 total = offsets.size() - 1;
    const qint64 begin = std::clamp<qint64>(from, 0, total);
    // The saturating sum matters because count can be the largest 64-bit value, and a plain
    // addition would wrap to a negative end. With "hello", from 3 and count 9, the sum 12 is
    // clipped to 5 and the result is "lo".
    const qint64 end = std::clamp<qint64>(NumberText::saturatingAdd(begin, count), begin, total);
    return text.mid(offsets[begin], offsets[end] - offsets[begin]);
}

// Counts in the same grapheme units that characters() cuts by, so positions computed from it can
// be passed there directly.
qint64 characterCount(const QString& text) { return GraphemeBoundaries::of(text).size() - 1; }

// The characters LEFT and RIGHT take, from one end of the text.
enum class TextEnd { left, right };

CellValue endCharacters(const QList<CellValue>& args, TextEnd end)
{
    if (args.size() < 1 || args.size() > 2)
        return invalidArgument();
    const QString text = CellValueFormatter::displayText(args[0]);
    // LEFT and RIGHT without a second argument take a single character.
    qint64 count = 1;
    if (args.size() == 2) {
        const std::optional<qint64> n = wholeCount(args[1]);
        if (!n)
            return invalidArgument();
        count = *n;
    }
    if (end == TextEnd::left)
        return CellValue::text(characters(text, 0, count));
    // RIGHT is turned into a start position and the same forward cut as LEFT. For "hello" and 2
    // the start is 3; for "hello" and 9 the difference is -4, raised to 0, so the whole text comes
    // back.
    const qint64 total = characterCount(text);
    return CellValue::text(characters(text, std::max<qint64>(total - count, 0), count));
}

// Start counts from 1 and must be a whole number, while count may be 0. A start beyond the end is
// no error: characters() clips it and gives empty text.
CellValue mid(const QList<CellValue>& args)
{
    if (args.size() != 3)
        return invalidArgument();
    const QString text = CellValueFormatter::displayText(args[0]);
    const std::optional<double> start = args[1].numericValue();
    const std::optional<qint64> count = wholeCount(args[2]);
    if (!start || *start < 1 || std::floor(*start) != *start || !count)
        return invalidArgument();
    // Moves the 1-based start to the 0-based index that characters() expects: start 2 and count 3
    // on "hello" cut from index 1 and give "ell". The check above guarantees at least 1, so the
    // result cannot be negative.
    const qint64 from = NumberText::saturatingToInt64(*start) - 1;
    return CellValue::text(characters(text, from, *count));
}

// Splitting on spaces and dropping the empty pieces also shrinks inner runs to one space: "  a   b
// " becomes "a b". Only the space character is split on, so a tab between two words does not
// separate pieces.
CellValue trim(const QString& text)
{
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    return CellValue::text(TextServices::trimmed(pieces.join(u' ')));
}

// What one aggregate has gathered so far. Numbers and dates are kept apart because MIN and MAX
// fall back to dates, while nonBlank counts both of them and also the values that are neither.
struct AggregateInput {
    QList<double> numbers;
    QList<QDateTime> dates;
    qint64 nonBlank = 0;
};

using AggregateEntry = FormulaRangeAggregates::Entry;

// An error entry is the aggregate's result and is never added.
void add(AggregateInput& input, const AggregateEntry& entry, const QList<QDateTime>& dates)
{
    switch (entry.kind) {
    case AggregateEntry::Kind::number:
        input.numbers.append(entry.number);
        ++input.nonBlank;
        break;
    case AggregateEntry::Kind::date:
        // For a date entry, detail is an index into the list given alongside it. An entry must
        // therefore always travel with the list it was made with, or the wrong date is read.
        input.dates.append(dates.at(entry.detail));
        ++input.nonBlank;
        break;
    case AggregateEntry::Kind::other:
    case AggregateEntry::Kind::error:
        ++input.nonBlank;
        break;
    // These kinds leave even nonBlank untouched, so COUNTA does not see them.
    case AggregateEntry::Kind::none:
    case AggregateEntry::Kind::live:
        break;
    }
}

AggregateInput classify(const QList<CellValue>& values)
{
    AggregateInput input;
    QList<QDateTime> dates;
    for (const CellValue& value : values) {
        // The list serves one value at a time; add() copies the date out before the next round
        // clears it.
        dates.clear();
        add(input, FormulaRangeAggregates::contributionOf(value, dates), dates);
    }
    return input;
}

// Expects input without errors, since it has no way to report one; the callers return the first
// error before getting here. A name that matches none of the comparisons is computed as MAX, so
// only aggregate names may be passed.
CellValue combine(const QString& name, const AggregateInput& input)
{
    const QList<double>& numbers = input.numbers;
    if (name == u"COUNT")
        return CellValue::number(double(numbers.size()));
    if (name == u"COUNTA")
        return CellValue::number(double(input.nonBlank));
    double sum = 0;
    for (double n : numbers)
        sum += n;
    if (name == u"SUM")
        return CellValue::number(sum);
    // With no numbers the average is 0 rather than a division by zero.
    if (name == u"AVERAGE")
        return CellValue::number(numbers.isEmpty() ? 0 : sum / double(numbers.size()));
    const bool isMin = name == u"MIN";
    // Dates decide MIN and MAX only when there is no number at all. For 3, 8 and a date, MIN is 3
    // and the date is ignored; for two dates alone, MIN is the earlier one, returned as a date.
    if (numbers.isEmpty() && !input.dates.isEmpty()) {
        const auto date = isMin ? std::min_element(input.dates.begin(), input.dates.end())
                                : std::max_element(input.dates.begin(), input.dates.end());
        return CellValue::date(*date);
    }
    if (numbers.isEmpty())
        return CellValue::number(0);
    return CellValue::number(
        isMin ? *std::min_element(numbers.begin(), numbers.end()) : *std::max_element(numbers.begin(), numbers.end()));
}

} // namespace

// IF and IFERROR evaluate just the arguments they need, so an error or a cycle in the branch not
// taken does not reach the result. Every other function has its arguments evaluated first and is
// handed to callFunction as plain values.
CellValue FormulaEvaluator::evaluateLazyCall(const FormulaAST& node, const CellAddress& address,
    const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas)
{
    const QString& name = node.text();
    const std::vector<FormulaAST>& args = node.children();
    if (name == u"IF") {
        if (args.size() < 2 || args.size() > 3)
            return invalidArgument();
        const CellValue condition = evaluateNode(args[0], address, sheet, state, formulas);
        if (condition.isError())
            return condition;
        const std::optional<bool> truth = truthValue(condition);
        if (!truth)
            return invalidArgument();
        if (*truth)
            return evaluateNode(args[1], address, sheet, state, formulas);
        if (args.size() == 3)
            return evaluateNode(args[2], address, sheet, state, formulas);
        // A false condition without a third argument gives the boolean false, not a blank.
        return CellValue::boolean(false);
    }
    if (name == u"IFERROR") {
        if (args.size() != 2)
            return invalidArgument();
        const CellValue first = evaluateNode(args[0], address, sheet, state, formulas);
        if (!first.isError())
            return first;
        // The fallback is returned as it is, so an error in it is still the result.
        return evaluateNode(args[1], address, sheet, state, formulas);
    }
    QList<CellValue> values;
    values.reserve(qsizetype(args.size()));
    // Arguments run left to right and the first error ends the call, leaving later ones
    // unevaluated. An error in an argument thus wins over a wrong argument count or an unsupported
    // name, which callFunction reports.
    for (const FormulaAST& arg : args) {
        CellValue value = evaluateNode(arg, address, sheet, state, formulas);
        if (value.isError())
            return value;
        values.append(std::move(value));
    }
    return callFunction(name, values);
}

namespace {

// The functions of exactly one argument taken as display text; none for other names.
std::optional<CellValue> singleTextFunction(const QString& name, const QList<CellValue>& args)
{
    const bool known = name == u"LEN" || name == u"TRIM" || name == u"UPPER" || name == u"LOWER";
    // None means "not one of these names" and lets callFunction go on comparing; a wrong argument
    // count is a real result, an error value.
    if (!known)
        return std::nullopt;
    if (args.size() != 1)
        return invalidArgument();
    const QString text = CellValueFormatter::displayText(args[0]);
    if (name == u"LEN")
        return CellValue::number(double(characterCount(text)));
    if (name == u"TRIM")
        return trim(text);
    return CellValue::text(name == u"UPPER" ? text.toUpper() : text.toLower());
}

} // namespace

// Names are compared exactly, including case, so they must arrive in capitals. Values are already
// computed, and each function checks its own argument count before it indexes the list.
CellValue FormulaEvaluator::callFunction(const QString& name, const QList<CellValue>& args)
{
    if (name == u"LEFT")
        return endCharacters(args, TextEnd::left);
    if (name == u"RIGHT")
        return endCharacters(args, TextEnd::right);
    if (name == u"MID")
        return mid(args);
    if (std::optional<CellValue> value = singleTextFunction(name, args))
        return *value;
    if (name == u"CONCATENATE") {
        if (args.isEmpty())
            return invalidArgument();
        QString joined;
        for (const CellValue& arg : args)
            joined += CellValueFormatter::displayText(arg);
        return CellValue::text(joined);
    }
    if (name == u"SUBSTITUTE") {
        if (args.size() != 3)
            return invalidArgument();
        const QString oldText = CellValueFormatter::displayText(args[1]);
        const QString text = CellValueFormatter::displayText(args[0]);
        // Empty search text has nothing to replace, so the text is returned unchanged without a
        // search.
        if (oldText.isEmpty())
            return CellValue::text(text);
        return CellValue::text(FormulaTextSearch::replaceAll(text, oldText, CellValueFormatter::displayText(args[2])));
    }
    if (name == u"FIND") {
        if (args.size() != 2)
            return invalidArgument();
        const QString needle = CellValueFormatter::displayText(args[0]);
        // An empty needle is found at position 1 whatever the second argument holds, even empty
        // text.
        if (needle.isEmpty())
            return CellValue::number(1);
        const std::optional<qsizetype> at = FormulaTextSearch::find(needle, CellValueFormatter::displayText(args[1]));
        // The search result counts from 0 and FIND from 1, so a match at the very start gives 1.
        // No match is an error, which IFERROR can catch.
        return at ? CellValue::number(double(*at + 1)) : invalidArgument();
    }
    if (name == u"ISBLANK") {
        if (args.size() != 1)
            return invalidArgument();
        return CellValue::boolean(args[0].isBlank());
    }
    return CellValue::error(FormulaError::Kind::unsupported);
}

namespace {

// The aggregate over a large range from the entries kept for the table's cells; formulas
// that this pass recomputes, and those without a stored result, are evaluated as a fresh
// read of the range would, in the same order.
CellValue keptRangeAggregate(const QString& name, const CellRange& area, const SpreadsheetSheet& sheet,
    FormulaEvaluationState& state, const FormulaEvaluator::Formulas& formulas)
{
    // Holding the shared pointer keeps the entries and dates alive through the loop, during which
    // evaluateCell may run other formulas and their aggregates.
    const std::shared_ptr<const FormulaRangeAggregates::Range> kept
        = FormulaRangeAggregates::shared().range(sheet, area);
    AggregateInput input;
    input.numbers.reserve(qsizetype(kept->entries.size()));
    QList<QDateTime> evaluatedDates;
    for (const AggregateEntry& stored : kept->entries) {
        // Works on a copy, because the kept entries are constant and a recomputed formula replaces
        // its entry for this pass only.
        AggregateEntry entry = stored;
        const QList<QDateTime>* dates = &kept->dates;
        // A formula in the set being recomputed may have an outdated entry, so its value is taken
        // from evaluateCell; entries of other formulas with a stored result are used as kept.
        if (entry.formula && (entry.kind == AggregateEntry::Kind::live || formulas.contains(entry.address))) {
            const CellValue value = FormulaEvaluator::evaluateCell(entry.address, sheet, state, formulas);
            evaluatedDates.clear();
            entry = FormulaRangeAggregates::contributionOf(value, evaluatedDates);
            // The new entry's detail refers to evaluatedDates, so the list has to be switched
            // together with the entry.
            dates = &evaluatedDates;
        }
        // For an error entry, detail holds the error kind instead of a date index. The first error
        // in entry order ends the fold, as in rangeValues.
        if (entry.kind == AggregateEntry::Kind::error)
            return CellValue::error(FormulaError::Kind(entry.detail));
        add(input, entry, *dates);
    }
    return combine(name, input);
}

} // namespace

CellValue FormulaEvaluator::evaluateAggregate(const QString& name, const FormulaAggregateSource& source,
    const CellAddress& address, const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas)
{
    std::variant<QList<CellValue>, FormulaError::Kind> resolved;
    if (source.kind == FormulaAggregateSource::Kind::range) {
        // The range in the tree is moved by the state's current row shift before use, so the rows
        // in the source must not be read directly.
        const CellRange written = FormulaTrees::shifted(source.range, state.referenceRowShift());
        // A pass that recomputes fewer formulas than a large range holds cells (an edit, not
        // a whole table) folds what the range's cells add instead of reading them all.
        const CellRange area(written.start, written.end);
        const double size = FormulaRangeAggregates::sizeOf(area);
        // Both conditions must hold. For a range of 10000 cells that reaches the minimum area, a
        // pass over 3 formulas takes the kept entries, while one over 10000 formulas is not below
        // the size and reads the cells.
        if (size >= double(FormulaRangeAggregates::minimumArea) && double(formulas.size()) < size)
            return keptRangeAggregate(name, area, sheet, state, formulas);
        resolved = rangeValues(written, sheet, state, formulas);
    } else {
        resolved = rollupValues(source.linkField, source.targetField, address.row, sheet, state, formulas);
        // Without a target field there are no field values to add or compare, so only the number
        // of linked records has a meaning. COUNT and COUNTA agree here and return before the error
        // scan below.
        if (const auto* values = std::get_if<QList<CellValue>>(&resolved); values && !source.targetField) {
            if (name == u"COUNT" || name == u"COUNTA")
                return CellValue::number(double(values->size()));
            return CellValue::error(FormulaError::Kind::invalidRollup);
        }
    }
    if (const auto* error = std::get_if<FormulaError::Kind>(&resolved))
        return CellValue::error(*error);
    const QList<CellValue>& values = std::get<QList<CellValue>>(resolved);
    // Rollup values can still contain error values, and combine() cannot report them, so the first
    // one in list order becomes the result.
    for (const CellValue& value : values) {
        if (value.isError())
            return value;
    }
    return combine(name, classify(values));
}

// Reads each address through evaluateCell, so formulas inside the range are computed, or taken
// from the pass's cache, as for a single reference. The first error stops the reading and is
// returned as its kind in place of the list.
std::variant<QList<CellValue>, FormulaError::Kind> FormulaEvaluator::rangeValues(
    const CellRange& range, const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas)
{
    const QList<CellAddress> addresses = FormulaRangeAggregates::addressesOf(sheet, CellRange(range.start, range.end));
    QList<CellValue> values;
    values.reserve(addresses.size());
    for (const CellAddress& a : addresses) {
        CellValue value = evaluateCell(a, sheet, state, formulas);
        if (value.isError())
            return *value.asError();
        values.append(std::move(value));
    }
    return values;
}

} // namespace zavovoz
