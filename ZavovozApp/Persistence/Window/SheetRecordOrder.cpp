#include "Persistence/Window/SheetRecordOrder.h"

#include "Model/CellValueParser.h"
#include "Support/NumberText.h"

#include "Persistence/Stored/CellTextConversions.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "Support/TextServices.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <vector>

namespace zavovoz {

namespace {

// What a filter or sort reads of one stored cells row, read in place from the cell: the text
// (typed_text, else computed_value, else raw_value) and, for the typed columns, the typed
// value the writers derive from the trimmed text.
struct StoredCellForm {
    QStringView text;
    QStringView trimmed;
};

// The cells row a record's cell would be stored as; none when the file holds no row for it.
std::optional<StoredCellForm> storedForm(const SheetCells& cells, qint64 row, qint64 column)
{
    const Cell* cell = cells.cell(CellAddress(row, column));
    if (!cell || cell->isBlank())
        return std::nullopt;
    const QStringView shown = cell->computedValue() ? QStringView(*cell->computedValue()) : QStringView(cell->rawValue);
    const QStringView trimmed = TextServices::trimmedView(shown);
    return StoredCellForm { trimmed.isEmpty() ? shown : trimmed, trimmed };
}

// typed_number, typed_date_ms or typed_bool (as 0 or 1) of a numeric column's cell.
std::optional<double> typedNumeric(const StoredCellForm& form, SheetColumnType type)
{
    switch (type) {
    case SheetColumnType::number:
        return NumberText::parseCLocale(form.trimmed);
    case SheetColumnType::date:
        if (const auto range = CellTextConversions::dateMillisecondRange(form.trimmed))
            return double(range->start);
        return std::nullopt;
    case SheetColumnType::boolean:
        if (const auto value = CellValueParser::parseBool(form.trimmed))
            return *value ? 1.0 : 0.0;
        return std::nullopt;
    default:
        return std::nullopt;
    }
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

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Whether the folded text holds `needle`, itself folded: ASCII text folds by lowering its
// letters, so it is searched in place; other text is folded first.
bool foldedContains(QStringView text, QStringView needle, bool needleIsAscii)
{
    if (!needleIsAscii || !isAscii(text))
        return TextServices::folded(text).contains(needle);
    if (needle.isEmpty())
        return true;
    const qsizetype last = text.size() - needle.size();
    for (qsizetype start = 0; start <= last; ++start) {
        qsizetype i = 0;
        while (i < needle.size() && asciiLower(text[start + i].unicode()) == needle[i].unicode())
            ++i;
        if (i == needle.size())
            return true;
    }
    return false;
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

    qint64 column() const { return m_column; }
    bool readsNoRows() const { return TypedCellColumns::storesNoCellRows(m_type); }

    bool passes(const std::optional<StoredCellForm>& form) const
    {
        switch (m_kind) {
        case Kind::empty:
            return !form || form->text.isEmpty();
        case Kind::notEmpty:
            return form && !form->text.isEmpty();
        case Kind::contains:
            return form && foldedContains(form->text, m_text, m_textIsAscii);
        case Kind::notContains:
            return !form || !foldedContains(form->text, m_text, m_textIsAscii);
        case Kind::dayRange: {
            if (!form)
                return false;
            const auto day = CellTextConversions::dateMillisecondRange(form->trimmed);
            return day && inDayRange(m_operation, day->start, m_range);
        }
        case Kind::text:
            return form
                && holds(m_operation, SheetRecordOrder::compareCodePoints(TextServices::folded(form->text), m_text));
        case Kind::number: {
            if (!form)
                return false;
            const std::optional<double> value = typedNumeric(*form, m_type);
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
        m_textIsAscii = isAscii(m_text);
        return *this;
    }

    Kind m_kind = Kind::empty;
    qint64 m_column = 0;
    SheetColumnType m_type = SheetColumnType::text;
    ViewFilterOperation m_operation = ViewFilterOperation::equals;
    QString m_text;
    bool m_textIsAscii = true;
    double m_number = 0;
    DateMillisecondRange m_range;
};

// A code unit's place in code point order (UTF-16 puts surrogates below U+E000..U+FFFF; code
// points put them above).
quint64 codePointRank(char16_t c) { return c >= 0xE000 ? c - 0x800 : (c >= 0xD800 ? c + 0x2000 : quint64(c)); }

// The values one sort rule compares, computed once per order in one pass over the column, by
// place among the passing records. A key orders as the value does in the rule's direction:
// numbers exactly, texts by their first units after the prefix every text of the column
// shares (SQLite's LOWER without a Unicode extension lowers ASCII letters only), the rest of
// the text compared only when the keys are equal.
struct SortColumn {
    bool numeric = false;
    bool descending = false;
    qsizetype sharedPrefix = 0;
    std::vector<quint64> keys;
    std::vector<bool> blank;
    std::vector<QStringView> texts;

    static constexpr qsizetype keyUnits = 4;

    void add(const std::optional<StoredCellForm>& form, SheetColumnType type)
    {
        if (numeric) {
            const std::optional<double> value = form ? typedNumeric(*form, type) : std::nullopt;
            blank.push_back(!value);
            keys.push_back(value ? numberKey(*value) : 0);
        } else {
            const QStringView text = form ? form->text : QStringView();
            blank.push_back(text.isEmpty());
            texts.push_back(text);
        }
    }

    // Once every text is in: the shared prefix and each text's key.
    void finishTexts()
    {
        if (numeric)
            return;
        const auto first = std::find(blank.begin(), blank.end(), false);
        if (first != blank.end()) {
            const QStringView model = texts[size_t(first - blank.begin())];
            sharedPrefix = model.size();
            for (size_t i = 0; i < texts.size() && sharedPrefix > 0; ++i) {
                if (blank[i])
                    continue;
                const qsizetype most = std::min(sharedPrefix, texts[i].size());
                qsizetype shared = 0;
                while (shared < most && asciiLower(model[shared].unicode()) == asciiLower(texts[i][shared].unicode()))
                    ++shared;
                sharedPrefix = shared;
            }
        }
        keys.reserve(texts.size());
        for (const QStringView text : texts) {
            quint64 key = 0;
            for (qsizetype i = 0; i < keyUnits; ++i) {
                const qsizetype at = sharedPrefix + i;
                key = (key << 16) | (at < text.size() ? codePointRank(asciiLower(text[at].unicode())) : 0);
            }
            keys.push_back(descending ? ~key : key);
        }
    }

    quint64 numberKey(double value) const
    {
        if (value == 0)
            value = 0; // -0 and 0 are equal
        const quint64 bits = std::bit_cast<quint64>(value);
        const quint64 key = bits >> 63 ? ~bits : bits | (quint64(1) << 63);
        return descending ? ~key : key;
    }

    // Below zero when the value at place a comes first, blanks last in either direction.
    int compare(size_t a, size_t b) const
    {
        if (blank[a] != blank[b])
            return blank[a] ? 1 : -1;
        if (blank[a])
            return 0;
        if (keys[a] != keys[b])
            return keys[a] < keys[b] ? -1 : 1;
        if (numeric)
            return 0;
        const int comparison = compareLowered(texts[a], texts[b]);
        return descending ? -comparison : comparison;
    }

    int compareLowered(QStringView a, QStringView b) const
    {
        const qsizetype shared = std::min(a.size(), b.size());
        for (qsizetype i = sharedPrefix + keyUnits; i < shared; ++i) {
            const quint64 x = codePointRank(asciiLower(a[i].unicode()));
            const quint64 y = codePointRank(asciiLower(b[i].unicode()));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
};

bool isRecordTime(SheetColumnType type)
{
    return type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt;
}

} // namespace

int SheetRecordOrder::compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype shared = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < shared; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y) ? -1 : 1;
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

    const SheetCells& cells = table.cells();
    const qint64 firstRow = table.firstRecordRow();
    const auto formAt = [&](qsizetype record, qint64 column, bool readsNoRows) -> std::optional<StoredCellForm> {
        return readsNoRows ? std::nullopt : storedForm(cells, firstRow + record, column);
    };
    // Each filter is one pass over the records the earlier ones kept.
    const QList<QUuid>& recordIDs = table.recordIDs();
    std::vector<qsizetype> passing(size_t(recordIDs.size()));
    std::iota(passing.begin(), passing.end(), 0);
    for (const RecordTest& test : tests)
        std::erase_if(
            passing, [&](qsizetype record) { return !test.passes(formAt(record, test.column(), test.readsNoRows())); });

    std::vector<SortColumn> columns;
    for (const ViewSortRule& rule : sorts) {
        if (!named(rule.column))
            continue;
        const SheetColumnType type = table.columnType(rule.column);
        const bool readsNoRows = TypedCellColumns::storesNoCellRows(type);
        SortColumn column;
        column.numeric = !RecordFilterClause::isTextLike(type);
        column.descending = rule.direction == ViewSortDirection::descending;
        column.keys.reserve(passing.size());
        column.blank.reserve(passing.size());
        for (const qsizetype record : passing)
            column.add(formAt(record, rule.column, readsNoRows), type);
        column.finishTexts();
        columns.push_back(std::move(column));
    }

    // The first rule's key sits beside the place, so most comparisons read one array in order.
    struct Entry {
        quint64 key;
        quint32 place;
        bool blank;
    };
    std::vector<Entry> entries(passing.size());
    for (size_t place = 0; place < passing.size(); ++place)
        entries[place] = columns.empty()
            ? Entry { 0, quint32(place), false }
            : Entry { columns[0].keys[place], quint32(place), bool(columns[0].blank[place]) };
    if (!columns.empty())
        std::sort(entries.begin(), entries.end(), [&columns](const Entry& a, const Entry& b) {
            if (a.blank != b.blank)
                return b.blank;
            if (!a.blank && a.key != b.key)
                return a.key < b.key;
            for (const SortColumn& column : columns)
                if (const int comparison = column.compare(a.place, b.place))
                    return comparison < 0;
            return a.place < b.place;
        });

    TableRecordOrder result;
    result.tableID = table.id();
    result.source = TableRecordOrderSource::memory;
    result.records.reserve(qsizetype(entries.size()));
    for (const Entry& entry : entries) {
        const qsizetype record = passing[entry.place];
        result.records.append(TableOrderedRecord { recordIDs.at(record), double(record), {}, {} });
    }
    return result;
}

} // namespace zavovoz
