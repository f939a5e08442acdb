#include "Formula/FormulaEvaluator.h"

#include "Formula/FormulaEngineRegistry.h"

#include "Model/CellValueComparator.h"
#include "Model/CellValueFormatter.h"
#include "Model/CellValueParser.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zavovoz {

namespace {

using SheetKey = FormulaEvaluationState::SheetKey;

// Frames of cell and tree evaluation allowed on the thread's stack before a cell that is
// still needed is set aside and evaluated on its own. With trees at most FormulaAST::maxDepth
// deep this keeps one pass well inside a 512 KiB stack.
constexpr int maxNestingDepth = 256;

// Thrown out of a nested evaluation that got too deep; the outermost evaluateCell catches
// it, evaluates the cell first and resumes. Never escapes the evaluator.
struct EvaluationDeferred {
    CellAddress address;
    const SpreadsheetSheet* sheet;
    const FormulaEvaluator::Formulas* formulas;
};

class DepthGuard {
public:
    explicit DepthGuard(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& m_depth;
};

// The tree of the formula under evaluation moves its references by its own shift; the
// formula that read this one gets its own back.
class ShiftScope {
public:
    ShiftScope(qint64& shift, qint64 value)
        : m_shift(shift)
        , m_saved(shift)
    {
        m_shift = value;
    }
    ~ShiftScope() { m_shift = m_saved; }
    ShiftScope(const ShiftScope&) = delete;
    ShiftScope& operator=(const ShiftScope&) = delete;

private:
    qint64& m_shift;
    qint64 m_saved;
};

class StackEntry {
public:
    StackEntry(FormulaEvaluationState::EvaluationStack& stack, const SheetKey& key)
        : m_stack(stack)
        , m_key(key)
    {
        m_stack.insert(key);
    }
    ~StackEntry() { m_stack.remove(m_key); }
    StackEntry(const StackEntry&) = delete;
    StackEntry& operator=(const StackEntry&) = delete;

private:
    FormulaEvaluationState::EvaluationStack& m_stack;
    SheetKey m_key;
};

// Upper-casing maps an ASCII character to one ASCII character, so the ASCII start of the text
// decides on its own; a non-ASCII character before the decision takes the full upper-casing.
bool startsWithUpperCased(QStringView trimmed, QStringView prefix)
{
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (i >= trimmed.size())
            return false;
        char16_t c = trimmed[i].unicode();
        if (c >= 0x80) {
            const qsizetype probe = std::min<qsizetype>(trimmed.size(), prefix.size() + 1);
            return trimmed.left(probe).toString().toUpper().startsWith(prefix);
        }
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        if (c != prefix[i].unicode())
            return false;
    }
    return true;
}

// Only a text starting with "=" or with white space before it can be an AI prompt or URL
// check: the quick test before the full one, for the many plain cells a pass reads.
bool mayBeFormula(const CellText& raw)
{
    return !raw.isEmpty() && (raw.startsWith(u'=') || TextServices::isTrimmable(raw.front().unicode()));
}

constexpr qint64 msPerDay = 86'400'000;
// Far beyond any date there is; keeps the day count exact and the calendar sums in range.
constexpr double maxDayShift = 1e11;

// Real time since the start of the value's local day (midnight, or the first instant of the
// day where a change skips midnight).
qint64 msecsIntoDay(const QDateTime& local) { return local.date().startOfDay(Qt::LocalTime).msecsTo(local); }

// A date cell is a day, not an instant: whole days move the local calendar day, so a day
// that a daylight-saving change makes 23 or 25 hours long still counts one; a fraction of a
// day is its share of 24 hours.
double daysBetween(const QDateTime& from, const QDateTime& to)
{
    const QDateTime start = from.toLocalTime();
    const QDateTime end = to.toLocalTime();
    return double(start.date().daysTo(end.date())) + double(msecsIntoDay(end) - msecsIntoDay(start)) / msPerDay;
}

// A shift that leaves the range of dates (or is not a number) has no date to show.
CellValue shiftedDate(const QDateTime& date, double days)
{
    const CellValue invalid = CellValue::error(FormulaError::Kind::invalidArgument);
    if (!std::isfinite(days) || std::abs(days) > maxDayShift)
        return invalid;
    const QDateTime local = date.toLocalTime();
    const double wholeDays = std::floor(days);
    const qint64 intoDay = msecsIntoDay(local) + std::llround((days - wholeDays) * double(msPerDay));
    const QDate day = local.date().addDays(qint64(wholeDays));
    const QDateTime shifted = day.isValid() ? day.startOfDay(Qt::LocalTime).addMSecs(intoDay) : QDateTime();
    return shifted.isValid() ? CellValue::date(shifted) : invalid;
}

} // namespace

bool FormulaEvaluator::isExternallyComputedFormula(QStringView rawValue)
{
    QStringView trimmed = rawValue;
    while (!trimmed.isEmpty() && TextServices::isTrimmable(trimmed.front().unicode()))
        trimmed = trimmed.mid(1);
    if (trimmed.isEmpty() || trimmed.front() != u'=')
        return false;
    // Every prefix goes on with "AI" or "CH": most formulas are told apart by two letters.
    const auto asciiUpper = [trimmed](qsizetype i) -> char16_t {
        const char16_t c = i < trimmed.size() ? trimmed[i].unicode() : u'\0';
        return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
    };
    const char16_t first = asciiUpper(1);
    const char16_t second = asciiUpper(2);
    if (first < 0x80 && first != u'A' && first != u'C')
        return false;
    if (second < 0x80 && ((first == u'A' && second != u'I') || (first == u'C' && second != u'H')))
        return false;
    static constexpr QStringView prefixes[] = { u"=AI.PROMPT(", u"=AIPROMPT(", u"=CHECKURL(" };
    return std::any_of(std::begin(prefixes), std::end(prefixes),
        [trimmed](QStringView prefix) { return startsWithUpperCased(trimmed, prefix); });
}

bool FormulaEvaluator::isRecalculableFormula(QStringView rawValue)
{
    return rawValue.startsWith(u'=') && !isExternallyComputedFormula(rawValue);
}

bool FormulaEvaluator::isRecalculableFormula(const CellText& rawValue)
{
    return rawValue.startsWith(u'=')
        && rawValue.withUtf16([](QStringView text) { return isRecalculableFormula(text); });
}

bool FormulaEvaluator::isExternallyComputedFormula(const CellText& rawValue)
{
    return mayBeFormula(rawValue)
        && rawValue.withUtf16([](QStringView text) { return isExternallyComputedFormula(text); });
}

bool FormulaEvaluator::sheetHasFormulas(const SpreadsheetSheet& sheet)
{
    // A million records are ten million cells to look at; content seen before without a
    // formula is not looked at again.
    const quint64 revision = sheet.cellsRevision();
    FormulaEngineRegistry& registry = FormulaEngineRegistry::shared();
    if (registry.isKnownFormulaFree(sheet.id(), revision))
        return false;
    for (const Cell& cell : sheet.cells()) {
        if (isRecalculableFormula(cell.rawValue))
            return true;
    }
    registry.noteFormulaFree(sheet.id(), revision, FormulaEngineRegistry::Kept::asStart);
    return false;
}

std::optional<double> FormulaEvaluator::numericOperand(const CellValue& value)
{
    switch (value.kind()) {
    case CellValue::Kind::number:
        return value.asNumber();
    case CellValue::Kind::text:
        if (value.isBlank())
            return 0.0;
        return value.numericValue();
    case CellValue::Kind::boolean:
        return value.numericValue();
    case CellValue::Kind::empty:
        return 0.0;
    case CellValue::Kind::date:
    case CellValue::Kind::error:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> FormulaEvaluator::truthValue(const CellValue& value)
{
    switch (value.kind()) {
    case CellValue::Kind::number:
        return *value.asNumber() != 0;
    case CellValue::Kind::text:
        return CellValueParser::parseBool(*value.asText());
    case CellValue::Kind::boolean:
        return value.asBoolean();
    case CellValue::Kind::empty:
        return false;
    case CellValue::Kind::date:
    case CellValue::Kind::error:
        return std::nullopt;
    }
    return std::nullopt;
}

void FormulaEvaluator::sortRowMajor(QList<CellAddress>& addresses)
{
    std::stable_sort(addresses.begin(), addresses.end(), [](const CellAddress& left, const CellAddress& right) {
        return left.row != right.row ? left.row < right.row : left.column < right.column;
    });
}

CellValue FormulaEvaluator::readStoredValue(QStringView text)
{
    const QString trimmed = TextServices::trimmed(text);
    if (trimmed.isEmpty())
        return CellValue::empty();
    if (const std::optional<FormulaError::Kind> error = FormulaError::kindFromDisplayText(trimmed))
        return CellValue::error(*error);
    if (const std::optional<double> number = NumberText::parseFinite(trimmed))
        return CellValue::number(*number);
    if (const std::optional<QDateTime> date = CellValueParser::parseDate(trimmed))
        return CellValue::date(*date);
    if (trimmed == u"true")
        return CellValue::boolean(true);
    if (trimmed == u"false")
        return CellValue::boolean(false);
    return CellValue::text(text.toString());
}

CellValue FormulaEvaluator::evaluateCell(
    const CellAddress& address, const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas)
{
    return evaluateCellAt(address, std::nullopt, sheet, state, formulas);
}

// The outermost call drives the pass: a cell that a nested evaluation needed too deep is
// evaluated first, then the interrupted cell again, which now finds it in the cache. Cells
// set aside stay in the evaluation stack, as they would in a plain recursion, so a cycle
// through them still ends in "#CIRC".
CellValue FormulaEvaluator::evaluateCellAt(const CellAddress& address, KnownCell cell, const SpreadsheetSheet& sheet,
    FormulaEvaluationState& state, const Formulas& formulas)
{
    if (state.nestingDepth() > 0)
        return evaluateNestedCell(address, cell, sheet, state, formulas);
    // Nearly every cell finishes at the first try; only a deferral starts the pending list.
    std::optional<EvaluationDeferred> first;
    try {
        return evaluateNestedCell(address, cell, sheet, state, formulas);
    } catch (const EvaluationDeferred& deferred) {
        first = deferred;
    }
    state.evaluationStack().insert({ sheet.id(), address });
    std::vector<EvaluationDeferred> pending { { address, &sheet, &formulas }, *first };
    for (;;) {
        const EvaluationDeferred top = pending.back();
        const SheetKey topKey { top.sheet->id(), top.address };
        state.evaluationStack().remove(topKey);
        try {
            CellValue value = evaluateNestedCell(top.address, std::nullopt, *top.sheet, state, *top.formulas);
            pending.pop_back();
            if (pending.empty())
                return value;
        } catch (const EvaluationDeferred& deferred) {
            state.evaluationStack().insert(topKey);
            pending.push_back(deferred);
        }
    }
}

CellValue FormulaEvaluator::evaluateNestedCell(const CellAddress& address, KnownCell cell,
    const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas)
{
    const SheetKey key { sheet.id(), address };
    if (const CellValue* cached = state.cachedValue(key))
        return *cached;
    const Cell* found = nullptr;
    if (cell) {
        found = *cell;
    } else if (const auto it = sheet.cells().constFind(address); it != sheet.cells().constEnd()) {
        found = &*it;
    }
    CellValue value;
    if (!found) {
        value = CellValue::empty();
    } else if (mayBeFormula(found->rawValue) && isExternallyComputedFormula(found->rawValue)) {
        value = CellValue::text(found->shownText());
    } else if (found->rawValue.startsWith(u'=')) {
        if (!formulas.contains(address) && found->computedValue()) {
            value = readStoredValue(*found->computedValue());
        } else {
            if (state.evaluationStack().contains(key))
                return CellValue::error(FormulaError::Kind::circularReference);
            if (state.nestingDepth() >= maxNestingDepth)
                throw EvaluationDeferred { address, &sheet, &formulas };
            value = evaluateFormulaCell(key, *found, sheet, state, formulas);
        }
    } else {
        value = CellValueParser::parse(found->rawValue, sheet.columnType(address.column));
    }
    state.cacheValue(key, value);
    return value;
}

CellValue FormulaEvaluator::evaluateFormulaCell(const SheetKey& key, const Cell& cell, const SpreadsheetSheet& sheet,
    FormulaEvaluationState& state, const Formulas& formulas)
{
    StackEntry onStack(state.evaluationStack(), key);
    DepthGuard depth(state.nestingDepth());
    const FormulaTrees::Entry* entry = state.parsedFormula(key);
    FormulaTrees::Entry parsed;
    if (!entry) {
        parsed = state.parseFormula(key, cell.rawValue);
        entry = state.keepsParsedFormulas(key.sheetID) ? &state.keepParsedFormula(key, std::move(parsed)) : &parsed;
    }
    if (!entry->tree)
        return CellValue::error(entry->error);
    const ShiftScope shift(state.referenceRowShift(), entry->rowShift);
    return evaluateNode(*entry->tree, key.address, sheet, state, formulas);
}

CellValue FormulaEvaluator::evaluateNode(const FormulaAST& node, const CellAddress& address,
    const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas)
{
    DepthGuard depth(state.nestingDepth());
    switch (node.kind()) {
    case FormulaAST::Kind::number:
        return CellValue::number(node.numberValue());
    case FormulaAST::Kind::text:
        return CellValue::text(node.text());
    case FormulaAST::Kind::boolean:
        return CellValue::boolean(node.boolValue());
    case FormulaAST::Kind::cell:
        return evaluateCell(FormulaTrees::shifted(node.address(), state.referenceRowShift()), sheet, state, formulas);
    case FormulaAST::Kind::field: {
        const std::optional<qint64> column = state.columnIndex(node.text(), sheet);
        if (!column)
            return CellValue::error(FormulaError::Kind::unknownField);
        const qint64 target = std::max<qint64>(*column, 1);
        if (target == address.column)
            return CellValue::error(FormulaError::Kind::circularReference);
        return evaluateCell(CellAddress::unclamped(std::max<qint64>(address.row, 1), target), sheet, state, formulas);
    }
    case FormulaAST::Kind::binary:
        return evaluateChain(node, address, sheet, state, formulas);
    case FormulaAST::Kind::function:
        return evaluateAggregate(node.text(), node.source(), address, sheet, state, formulas);
    case FormulaAST::Kind::call:
        return evaluateLazyCall(node, address, sheet, state, formulas);
    }
    return CellValue::error(FormulaError::Kind::parse);
}

// A chain such as A1+A2+…+A300 is a left spine of any length: it is walked in a loop, and
// only the right operands recurse. The first error in evaluation order is the result.
CellValue FormulaEvaluator::evaluateChain(const FormulaAST& node, const CellAddress& address,
    const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas)
{
    const FormulaAST::Spine spine = FormulaAST::leftSpine(node);
    CellValue value = evaluateNode(*spine.first, address, sheet, state, formulas);
    for (const FormulaAST* link : spine.innermostFirst) {
        if (value.isError())
            return value;
        const CellValue right = evaluateNode(link->right(), address, sheet, state, formulas);
        if (right.isError())
            return right;
        value = applyOperator(link->text(), value, right);
    }
    return value;
}

CellValue FormulaEvaluator::applyOperator(const QString& op, const CellValue& left, const CellValue& right)
{
    if (op.size() == 1) {
        switch (op[0].unicode()) {
        case u'+':
        case u'-':
        case u'*':
        case u'/':
            return arithmetic(op[0], left, right);
        case u'&':
            return CellValue::text(CellValueFormatter::displayText(left) + CellValueFormatter::displayText(right));
        case u'=':
            return CellValue::boolean(CellValueComparator::isEqual(left, right));
        default:
            break;
        }
    }
    if (op == u"<>")
        return CellValue::boolean(!CellValueComparator::isEqual(left, right));
    const std::optional<CellValueComparator::Ordering> order = CellValueComparator::compare(left, right);
    if (!order)
        return CellValue::boolean(false);
    using Ordering = CellValueComparator::Ordering;
    if (op == u"<")
        return CellValue::boolean(*order == Ordering::ascending);
    if (op == u"<=")
        return CellValue::boolean(*order != Ordering::descending);
    if (op == u">")
        return CellValue::boolean(*order == Ordering::descending);
    if (op == u">=")
        return CellValue::boolean(*order != Ordering::ascending);
    return CellValue::error(FormulaError::Kind::parse);
}

CellValue FormulaEvaluator::arithmetic(QChar op, const CellValue& left, const CellValue& right)
{
    const CellValue typeError = CellValue::error(FormulaError::Kind::invalidType);
    if (left.isDate() && right.isDate()) {
        if (op != u'-')
            return typeError;
        return CellValue::number(daysBetween(*right.asDate(), *left.asDate()));
    }
    if (left.isDate()) {
        const std::optional<double> n = numericOperand(right);
        if (!n || (op != u'+' && op != u'-'))
            return typeError;
        return shiftedDate(*left.asDate(), op == u'+' ? *n : -*n);
    }
    if (right.isDate()) {
        const std::optional<double> n = numericOperand(left);
        if (!n || op != u'+')
            return typeError;
        return shiftedDate(*right.asDate(), *n);
    }
    const std::optional<double> a = numericOperand(left);
    const std::optional<double> b = numericOperand(right);
    if (!a || !b)
        return typeError;
    switch (op.unicode()) {
    case u'+':
        return CellValue::number(*a + *b);
    case u'-':
        return CellValue::number(*a - *b);
    case u'*':
        return CellValue::number(*a * *b);
    default:
        if (*b == 0)
            return CellValue::error(FormulaError::Kind::divideByZero);
        return CellValue::number(*a / *b);
    }
}

} // namespace zavovoz
