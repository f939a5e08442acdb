#include "Persistence/Window/SheetRecordOrder.h"

#include "Persistence/Stored/CellTextConversions.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Support/TextServices.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace zavovoz {

namespace {

// What a filter or sort reads of one stored cells row.
struct StoredCellForm {
    QString text; // typed_text, else computed_value, else raw_value
    TypedCellColumns typed;
};

// The cells row a record's cell would be stored as; none when the file holds no row for it.
std::optional<StoredCellForm> storedForm(
    const SpreadsheetSheet& table, qsizetype record, qint64 column, SheetColumnType type)
{
    if (TypedCellColumns::storesNoCellRows(type))
        return std::nullopt;
    const auto cell = table.cells().constFind(CellAddress(table.firstRecordRow() + record, column));
    if (cell == table.cells().cend() || cell->isBlank())
        return std::nullopt;
    StoredCellForm form { QString(), TypedCellColumns::scalarColumns(*cell, type) };
    form.text = form.typed.typedText ? *form.typed.typedText : cell->computedValue().value_or(cell->rawValue);
    return form;
}

bool holds(ViewFilterOperation operation, int comparison)
{
    switch (operation) {
    case ViewFilterOperation::equals:
        return comparison == 0;
    case ViewFilterOperation::notEquals:
        return comparison != 0;
    case ViewFilterOperation::greaterThan:
        return comparison > 0;
    case ViewFilterOperation::lessThan:
        return comparison < 0;
    case ViewFilterOperation::greaterThanOrEqual:
        return comparison >= 0;
    case ViewFilterOperation::lessThanOrEqual:
        return comparison <= 0;
    default:
        return false;
    }
}

int compareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool inDayRange(ViewFilterOperation operation, qint64 value, const DateMillisecondRange& range)
{
    switch (operation) {
    case ViewFilterOperation::equals:
        return value >= range.start && value < range.end;
    case ViewFilterOperation::notEquals:
        return value < range.start || value >= range.end;
    case ViewFilterOperation::greaterThan:
        return value >= range.end;
    case ViewFilterOperation::lessThan:
        return value < range.start;
    case ViewFilterOperation::greaterThanOrEqual:
        return value >= range.start;
    case ViewFilterOperation::lessThanOrEqual:
        return value < range.end;
    default:
        return false;
    }
}

// One filter rule as the file's filter clause applies it to a field.
class RecordTest {
public:
    enum class Kind { empty, notEmpty, contains, notContains, dayRange, text, number };

    // None for a rule the clause skips (a value that does not convert).
    static std::optional<RecordTest> make(const ViewFilterRule& rule, SheetColumnType type)
    {
        RecordTest test;
        test.m_column = rule.column;
        test.m_type = type;
        test.m_operation = rule.operation;
        const QString value = TextServices::trimmed(rule.value);
        const bool textLike = RecordFilterClause::isTextLike(type);
        switch (rule.operation) {
        case ViewFilterOperation::isEmpty:
            return test.as(Kind::empty);
        case ViewFilterOperation::isNotEmpty:
            return test.as(Kind::notEmpty);
        case ViewFilterOperation::contains:
            return test.as(Kind::contains, TextServices::folded(value));
        case ViewFilterOperation::notContains:
            return test.as(Kind::notContains, TextServices::folded(value));
        case ViewFilterOperation::equals:
            if (textLike)
                return test.as(Kind::contains, TextServices::folded(value));
            break;
        case ViewFilterOperation::notEquals:
            if (textLike)
                return test.as(Kind::notContains, TextServices::folded(value));
            break;
        default:
            break;
        }
        if (type == SheetColumnType::date) {
            const auto range = CellTextConversions::dateMillisecondRange(value);
            if (!range)
                return std::nullopt;
            test.m_range = *range;
            return test.as(Kind::dayRange);
        }
        const auto typed = RecordFilterClause::typedFilterValue(value, type);
        if (!typed)
            return std::nullopt;
        if (textLike)
            return test.as(Kind::text, typed->textValue());
        test.m_number = typed->type() == SqlValue::Type::integer ? double(typed->integerValue()) : typed->realValue();
        return test.as(Kind::number);
    }

    bool passes(const SpreadsheetSheet& table, qsizetype record) const
    {
        const std::optional<StoredCellForm> form = storedForm(table, record, m_column, m_type);
        switch (m_kind) {
        case Kind::empty:
            return !form || form->text.isEmpty();
        case Kind::notEmpty:
            return form && !form->text.isEmpty();
        case Kind::contains:
            return form && TextServices::folded(form->text).contains(m_text);
        case Kind::notContains:
            return !form || !TextServices::folded(form->text).contains(m_text);
        case Kind::dayRange:
            return form && form->typed.typedDateMs && inDayRange(m_operation, *form->typed.typedDateMs, m_range);
        case Kind::text:
            return form
                && holds(m_operation, SheetRecordOrder::compareCodePoints(TextServices::folded(form->text), m_text));
        case Kind::number: {
            if (!form)
                return false;
            const std::optional<double> value = m_type == SheetColumnType::boolean
                ? (form->typed.typedBool ? std::optional<double>(*form->typed.typedBool ? 1.0 : 0.0) : std::nullopt)
                : form->typed.typedNumber;
            return value && holds(m_operation, compareNumbers(*value, m_number));
        }
        }
        return false;
    }

private:
    RecordTest as(Kind kind, QString text = QString())
    {
        m_kind = kind;
        m_text = std::move(text);
        return *this;
    }

    Kind m_kind = Kind::empty;
    qint64 m_column = 0;
    SheetColumnType m_type = SheetColumnType::text;
    ViewFilterOperation m_operation = ViewFilterOperation::equals;
    QString m_text;
    double m_number = 0;
    DateMillisecondRange m_range;
};

// The value a sort compares for one record, computed once per order.
struct SortKey {
    bool blank = true;
    double number = 0;
    QString text;
};

// SQLite's LOWER without a Unicode extension: ASCII letters only.
QString asciiLowered(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return lowered;
}

SortKey sortKey(const std::optional<StoredCellForm>& form, SheetColumnType type)
{
    SortKey key;
    if (!form)
        return key;
    switch (type) {
    case SheetColumnType::number:
        key.blank = !form->typed.typedNumber;
        key.number = form->typed.typedNumber.value_or(0);
        break;
    case SheetColumnType::date:
        key.blank = !form->typed.typedDateMs;
        key.number = double(form->typed.typedDateMs.value_or(0));
        break;
    case SheetColumnType::boolean:
        key.blank = !form->typed.typedBool;
        key.number = form->typed.typedBool.value_or(false) ? 1 : 0;
        break;
    default:
        key.text = asciiLowered(form->text);
        key.blank = key.text.isEmpty();
        break;
    }
    return key;
}

struct SortColumn {
    bool numeric = false;
    bool descending = false;
    std::vector<SortKey> keys; // by place among the passing records
};

bool isRecordTime(SheetColumnType type)
{
    return type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt;
}

} // namespace

int SheetRecordOrder::compareCodePoints(QStringView a, QStringView b)
{
    // UTF-16 puts surrogates below U+E000..U+FFFF; code points put them above.
    const auto rank = [](char16_t c) { return c >= 0xE000 ? c - 0x800 : (c >= 0xD800 ? c + 0x2000 : int(c)); };
    const qsizetype shared = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < shared; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<TableRecordOrder> SheetRecordOrder::order(
    const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
{
    const qint64 fieldCount = table.fieldIDs().size();
    const auto named = [fieldCount](qint64 column) { return column >= 1 && column <= fieldCount; };
    std::vector<RecordTest> tests;
    for (const ViewFilterRule& rule : filters) {
        if (!named(rule.column))
            continue;
        const SheetColumnType type = table.columnType(rule.column);
        if (isRecordTime(type))
            return std::nullopt;
        if (auto test = RecordTest::make(rule, type))
            tests.push_back(std::move(*test));
    }
    for (const ViewSortRule& rule : sorts)
        if (named(rule.column) && isRecordTime(table.columnType(rule.column)))
            return std::nullopt;

    const QList<QUuid>& recordIDs = table.recordIDs();
    std::vector<qsizetype> passing;
    passing.reserve(size_t(recordIDs.size()));
    for (qsizetype record = 0; record < recordIDs.size(); ++record)
        if (std::all_of(tests.cbegin(), tests.cend(), [&](const RecordTest& t) { return t.passes(table, record); }))
            passing.push_back(record);

    std::vector<SortColumn> columns;
    for (const ViewSortRule& rule : sorts) {
        if (!named(rule.column))
            continue;
        const SheetColumnType type = table.columnType(rule.column);
        SortColumn column;
        column.numeric = !RecordFilterClause::isTextLike(type);
        column.descending = rule.direction == ViewSortDirection::descending;
        column.keys.reserve(passing.size());
        for (const qsizetype record : passing)
            column.keys.push_back(sortKey(storedForm(table, record, rule.column, type), type));
        columns.push_back(std::move(column));
    }

    std::vector<qsizetype> places(passing.size());
    std::iota(places.begin(), places.end(), 0);
    if (!columns.empty())
        std::sort(places.begin(), places.end(), [&columns](qsizetype a, qsizetype b) {
            for (const SortColumn& column : columns) {
                const SortKey& x = column.keys[size_t(a)];
                const SortKey& y = column.keys[size_t(b)];
                if (x.blank != y.blank)
                    return y.blank;
                if (x.blank)
                    continue;
                const int comparison
                    = column.numeric ? compareNumbers(x.number, y.number) : compareCodePoints(x.text, y.text);
                if (comparison != 0)
                    return column.descending ? comparison > 0 : comparison < 0;
            }
            return a < b;
        });

    TableRecordOrder result;
    result.tableID = table.id();
    result.source = TableRecordOrderSource::memory;
    result.records.reserve(qsizetype(places.size()));
    for (const qsizetype place : places) {
        const qsizetype record = passing[size_t(place)];
        result.records.append(TableOrderedRecord { recordIDs.at(record), double(record), {}, {} });
    }
    return result;
}

} // namespace zavovoz
