/*
 * Checks how view rules read cells: whether a filter matches, how two values compare and in which
 * order rows come out. Small sheets come from columnSheet, and rowsOf and rowsWithData turn a
 * sheet into the row list and the set of filled rows that the sort calls take. Several tests walk
 * a table of cases and print the failing case. Others hold a fast path against a plain one: byte
 * keys against the pairwise comparison, the keyed sort against the predicate, the filtering of a
 * long list against a row by row loop. The TZ variable is process-wide state, which ZoneScope sets
 * and restores.
 */
#include "Model/ViewRowRules.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

using Op = ViewFilterOperation;
using Type = SheetColumnType;

// Runs a block with the process in another time zone, then puts the old one back.
class ZoneScope {
public:
    // An unset TZ is kept as nullopt, apart from one set to an empty text, so that the destructor
    // can bring back either state. The object has to stay alive for as long as the calls that
    // depend on the zone.
    explicit ZoneScope(const char* zone)
        : m_saved(qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt)
    {
        qputenv("TZ", zone);
        // The C library keeps zone settings of its own, and tzset makes it read TZ again. Without
        // this, conversions could go on in the previous zone.
        tzset();
    }
    // Runs on the early return of a failed ASSERT as well, so a failing test does not leave the
    // later ones in its zone.
    ~ZoneScope()
    {
        if (m_saved)
            qputenv("TZ", *m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> m_saved;
};

// A table without a header row whose column 1 holds `values` from row 1 on.
SpreadsheetSheet columnSheet(const QStringList& values, std::optional<Type> type)
{
    // Empty values get no cell at all, yet their rows still count, because the row count comes
    // from the size of the list. { "3", "", "1" } gives three rows with cells in rows 1 and 3. The
    // count is at least 1, even for an empty list. A `type` of nullopt stores no column type,
    // which leaves the rules to guess one.
    SpreadsheetSheet sheet;
    sheet.setColumnCountHint(2);
    sheet.setRowCountHint(qMax<qint64>(values.size(), 1));
    SpreadsheetSheet::CellMap cells;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (!values[i].isEmpty())
            cells.insert(CellAddress(i + 1, 1), Cell::fromRawValue(values[i]));
    sheet.setCells(cells);
    if (type)
        sheet.setColumnTypes({ { 1, *type } });
    sheet.ensureStableIdentifiers();
    return sheet;
}

// Lists the record rows in ascending order, blank ones included. Both ends count, and a header row
// is skipped because the loop starts at firstRecordRow.
QList<qint64> rowsOf(const SpreadsheetSheet& sheet)
{
    QList<qint64> rows;
    for (qint64 row = sheet.firstRecordRow(); row <= sheet.rowCountHint(); ++row)
        rows.append(row);
    return rows;
}

// The sort takes this set as an argument, so a test has to build it from the same sheet that it
// sorts.
QSet<qint64> rowsWithData(const SpreadsheetSheet& sheet)
{
    QSet<qint64> rows;
    for (const qint64 row : rowsOf(sheet))
        if (ViewRowRules::rowHasData(row, sheet))
            rows.insert(row);
    return rows;
}

// Returns the texts as stored and not as compared, so that rows which tie, such as "b" and "B",
// can still be told apart in the result.
QStringList sortedTexts(const SpreadsheetSheet& sheet, const QList<ViewSortRule>& sorts)
{
    QStringList texts;
    for (const qint64 row : ViewRowRules::sortedRows(rowsOf(sheet), sheet, sorts, rowsWithData(sheet)))
        texts.append(sheet.rawValue(row, 1));
    return texts;
}

ViewSortRule sortOn(qint64 column, ViewSortDirection direction) { return ViewSortRule { QUuid(), column, direction }; }

} // namespace

TEST(ViewRowRules, OneFilterOnOneTextByOperationAndType)
{
    struct Case {
        Op operation;
        Type type;
        const char* cell;
        const char* value;
        bool matches;
    };
    // `cell` is what the sheet holds and `value` is what the rule asks for. The type decides how
    // both are read: "10" beats "9" as a number, and "Item 10" beats "Item 9" as text because runs
    // of digits compare by value, where a character by character comparison would put '1' before
    // '9'.
    const Case cases[] = {
        // Equality on text-like types is containment that ignores case and diacritics.
        { Op::equals, Type::text, "Blue", "blue", true },
        { Op::equals, Type::text, "Light blue", "blue", true },
        { Op::equals, Type::text, "blüe", "blue", true },
        { Op::equals, Type::multiSelect, "Red, Blue", " blue ", true },
        { Op::notEquals, Type::text, "Light blue", "blue", false },
        // contains ignores case only: diacritics count.
        { Op::contains, Type::text, "Light blue", "blue", true },
        { Op::contains, Type::text, "blüe", "blue", false },
        { Op::contains, Type::text, "BLÜE", "blü", true },
        { Op::notContains, Type::text, "blüe", "blue", true },
        { Op::contains, Type::text, "ITEM 77 OF field 2", "77 of", true },
        { Op::contains, Type::text, "aaab", "aab", true },
        { Op::contains, Type::text, "Item 7 of", "77 of", false },
        { Op::contains, Type::text, "ab", "abc", false },
        { Op::contains, Type::number, "1E5", "e5", true },
        // Numbers by value, else the whole text folded.
        { Op::equals, Type::number, "10.0", "10", true },
        { Op::equals, Type::number, "1e1", "10", true },
        { Op::equals, Type::number, "ABC", "abc", true },
        { Op::equals, Type::number, "abcd", "abc", false },
        { Op::greaterThan, Type::number, "10", "9", true },
        { Op::greaterThan, Type::text, "Item 10", "Item 9", true },
        { Op::lessThan, Type::text, "Item 10", "Item 9", false },
        { Op::lessThanOrEqual, Type::number, "ten", "ten", true },
        // Dates: the value names a day; the cell is read by any accepted pattern.
        { Op::equals, Type::date, "5/1/2024", "2024-05-01", true },
        { Op::equals, Type::date, "1.5.2024", "2024-05-01", true },
        { Op::equals, Type::date, "2024-05-01T18:30:00Z", "2024-05-01", true },
        { Op::equals, Type::date, "2024-05-02", "2024-05-01", false },
        { Op::greaterThan, Type::date, "2024-05-02", "2024-05-01", true },
        { Op::greaterThan, Type::date, "2024-05-01", "2024-05-01", false },
        { Op::lessThanOrEqual, Type::date, "2024-05-01", "2024-05-01", true },
        { Op::lessThan, Type::date, "2024-04-30", "5/1/2024", true },
        { Op::equals, Type::date, "Tomorrow", "tomorrow", true },
        { Op::equals, Type::updatedAt, "2024-05-01T10:00:00Z", "2024-05-01", true },
        // Booleans read both sides; a value that does not read matches nothing.
        { Op::equals, Type::boolean, "TRUE", "yes", true },
        { Op::equals, Type::boolean, "1", "yes", true },
        { Op::equals, Type::boolean, "no", "yes", false },
        { Op::equals, Type::boolean, "maybe", "maybe", false },
        { Op::notEquals, Type::boolean, "TRUE", "maybe", true },
        // Empty cells: emptiness by the trimmed text; orderings never match.
        { Op::isEmpty, Type::text, "  ", "", true },
        { Op::isNotEmpty, Type::text, "x", "", true },
        { Op::lessThan, Type::number, "", "5", false },
        { Op::greaterThan, Type::text, "b", "", false },
    };
    // The literals hold letters outside ASCII, so they are decoded as UTF-8 explicitly.
    for (const Case& c : cases)
        EXPECT_EQ(
            ViewRowRules::filterTextMatches(c.operation, c.type, QString::fromUtf8(c.cell), QString::fromUtf8(c.value)),
            c.matches)
            << rawValue(c.operation).toStdString() << " " << c.cell << " / " << c.value;
}

TEST(ViewRowRules, AnIsoInstantEqualsTheDayItFallsOnInTheUsersZone)
{
    // Has to come before the first call, since the day an instant falls on depends on the zone in
    // force at that moment.
    const ZoneScope zone("Asia/Tokyo");
    // 18:30 UTC is 03:30 of the next day in Tokyo.
    EXPECT_FALSE(ViewRowRules::filterTextMatches(Op::equals, Type::date, u"2024-05-01T18:30:00Z", u"2024-05-01"));
    EXPECT_TRUE(ViewRowRules::filterTextMatches(Op::equals, Type::date, u"2024-05-01T18:30:00Z", u"2024-05-02"));
    // The spaces around the date show that the value is trimmed before it is read.
    const auto day = ViewRowRules::filterDayRange(u" 2024-05-02 ");
    ASSERT_TRUE(day);
    // A day runs from local midnight to the next one: 24 * 60 * 60 * 1000 = 86400000 ms. The fixed
    // length holds here because Tokyo has no clock change on that date; in a zone that has one, a
    // day can be an hour longer or shorter.
    EXPECT_EQ(day->end - day->start, 86400000);
    EXPECT_EQ(day->start, QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
    const auto instant = ViewRowRules::filterDayRange(u"2024-05-01T18:30:00Z");
    ASSERT_TRUE(instant);
    // A value with a time of day covers just its own second, 1000 ms, and not the whole day.
    EXPECT_EQ(instant->end - instant->start, 1000);
    EXPECT_FALSE(ViewRowRules::filterDayRange(u"next week"));
}

TEST(ViewRowRules, ThreeWayComparisonPutsEmptyLastAndFallsBackToNaturalText)
{
    struct Case {
        Type type;
        const char* a;
        const char* b;
        int expected;
    };
    // The sign reads as in `a` minus `b`. An empty side comes last, and blanks count as empty, so
    // "5" goes before " ". When a side does not read as the column's type, the two compare as
    // text: "maybe" is no boolean, so it goes before "no" by its first letter.
    const Case cases[] = {
        { Type::text, "", "", 0 },
        { Type::text, "", "a", 1 },
        { Type::number, "5", " ", -1 },
        { Type::number, "9", "10", -1 },
        { Type::number, "1e1", "10", 0 },
        { Type::text, "9", "10", -1 },
        { Type::text, "Item 9", "Item 10", -1 },
        { Type::text, "ÉCOLE", "ecole", 0 },
        { Type::date, "5/1/2024", "2024-04-30", 1 },
        { Type::boolean, "yes", "no", 1 },
        { Type::boolean, "maybe", "no", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewRowRules::compareViewValues(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.type), c.expected)
            << c.a << " / " << c.b;
}

// A key has to give by plain byte comparison what compareViewValues gives for the two texts. Each
// text is paired with all of them, itself included and in both orders, so ties and symmetry are
// covered too.
TEST(ViewRowRules, SortKeysOrderTextsAsTheNaturalComparison)
{
    const QChar zero(0);
    const QChar one(1);
    // Zero and one characters can come in with a pasted, imported or received text.
    const QStringList texts = { "Item 9", "item 10", "Item 010", "Ítem 2", "a", "A1b", "a10", "a1", "b", "😀", "z",
        "a b", "a!", "0", "007", "x9y", "x10", "Zoë", "zoe", "ap", QStringLiteral("Ap") + zero + "x",
        QStringLiteral("ap") + zero, QStringLiteral("ap") + one, QStringLiteral("ap") + zero + zero,
        QStringLiteral("Äp") + zero + "1", QStringLiteral("ap") + zero + "2" };
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const int expected = ViewRowRules::compareViewValues(a, b, Type::text);
            const QByteArray x = ViewRowRules::sortKey(Type::text, ViewSortDirection::ascending, a);
            const QByteArray y = ViewRowRules::sortKey(Type::text, ViewSortDirection::ascending, b);
            EXPECT_EQ(x < y ? -1 : (x == y ? 0 : 1), expected) << a.toStdString() << " / " << b.toStdString();
            const QByteArray dx = ViewRowRules::sortKey(Type::text, ViewSortDirection::descending, a);
            const QByteArray dy = ViewRowRules::sortKey(Type::text, ViewSortDirection::descending, b);
            // The descending key must turn the order round exactly. Ties stay ties, as -0 is 0.
            EXPECT_EQ(dx < dy ? -1 : (dx == dy ? 0 : 1), -expected) << a.toStdString() << " / " << b.toStdString();
        }
}

// Ties keep ascending row order in the descending direction too: "b", "B", "a", "b" gives "b",
// "B", "b", "a", with the first three from rows 1, 2 and 4.
TEST(ViewRowRules, SortsPutEmptyLastInBothDirectionsAndKeepRowOrderOnTies)
{
    struct Case {
        QStringList values;
        std::optional<Type> type;
        ViewSortDirection direction;
        QStringList expected;
    };
    const auto asc = ViewSortDirection::ascending;
    const auto desc = ViewSortDirection::descending;
    // Values that do not read as the column's type go after those that do and before the empty
    // ones, as "x" does among numbers. This differs from comparing a pair alone: there "maybe"
    // goes before "no", while here it follows "yes".
    const Case cases[] = {
        { { "3", "", "1", "x" }, Type::number, asc, { "1", "3", "x", "" } },
        { { "3", "", "1" }, Type::number, desc, { "3", "1", "" } },
        { { "b", "B", "a", "b" }, Type::text, asc, { "a", "b", "B", "b" } },
        { { "b", "B", "a", "b" }, Type::text, desc, { "b", "B", "b", "a" } },
        { { "Item 10", "Item 9", "item 1" }, Type::text, asc, { "item 1", "Item 9", "Item 10" } },
        { { "5/2/2024", "2024-05-01", "never" }, Type::date, desc, { "5/2/2024", "2024-05-01", "never" } },
        { { "yes", "no", "maybe", "0" }, Type::boolean, asc, { "no", "0", "yes", "maybe" } },
        // No stored type: guessed from the values.
        { { "10", "9", "" }, std::nullopt, asc, { "9", "10", "" } },
    };
    for (const Case& c : cases) {
        const SpreadsheetSheet sheet = columnSheet(c.values, c.type);
        const QList<ViewSortRule> sorts { sortOn(1, c.direction) };
        EXPECT_EQ(sortedTexts(sheet, sorts), c.expected) << c.values.join(u'|').toStdString();
        // The predicate gives the same order as the keyed sort.
        QList<qint64> rows = rowsOf(sheet);
        // The rows start out ascending and stable_sort leaves ties where they are, so tied rows
        // land in the same places as in the keyed sort.
        std::stable_sort(rows.begin(), rows.end(),
            [&](qint64 a, qint64 b) { return ViewRowRules::rowSortsBefore(a, b, sheet, sorts, rowsWithData(sheet)); });
        EXPECT_EQ(rows, ViewRowRules::sortedRows(rowsOf(sheet), sheet, sorts, rowsWithData(sheet)));
    }
}

// Row order here means the row number and not the position in the list passed in: the last check
// hands over 5, 3, 4 and gets 3, 4, 5.
TEST(ViewRowRules, RowsWithoutDataGoLastAndLaterRulesBreakTies)
{
    SpreadsheetSheet sheet;
    sheet.setUsesHeaderRow(true);
    sheet.setColumnCountHint(2);
    sheet.setRowCountHint(6);
    // Row 1 is the header, row 3 has no cells, and row 5 has a number but no name. That separates
    // an empty sort value from a row without data.
    sheet.setCells({ { CellAddress(1, 1), Cell::fromRawValue("Name") }, { CellAddress(2, 1), Cell::fromRawValue("b") },
        { CellAddress(2, 2), Cell::fromRawValue("2") }, { CellAddress(4, 1), Cell::fromRawValue("b") },
        { CellAddress(4, 2), Cell::fromRawValue("1") }, { CellAddress(5, 2), Cell::fromRawValue("9") },
        { CellAddress(6, 1), Cell::fromRawValue("a") } });
    sheet.setColumnTypes({ { 1, Type::text }, { 2, Type::number } });
    sheet.ensureStableIdentifiers();
    const QList<qint64> rows { 2, 3, 4, 5, 6 };
    const QSet<qint64> withData = rowsWithData(sheet);
    EXPECT_EQ(withData, (QSet<qint64> { 2, 4, 5, 6 }));
    const QList<ViewSortRule> sorts { sortOn(1, ViewSortDirection::ascending),
        sortOn(2, ViewSortDirection::ascending) };
    // By name, row 6 ("a") comes first. Rows 2 and 4 tie on "b", and the second rule puts 4 (value
    // 1) before 2 (value 2). Row 5 has no name but holds data, so it goes after the named rows and
    // still before the blank row 3.
    EXPECT_EQ(ViewRowRules::sortedRows(rows, sheet, sorts, withData), (QList<qint64> { 6, 4, 2, 5, 3 }));
    EXPECT_TRUE(ViewRowRules::rowSortsBefore(5, 3, sheet, sorts, withData));
    EXPECT_FALSE(ViewRowRules::rowSortsBefore(3, 5, sheet, sorts, withData));
    // Without any row holding data the rows keep their order whatever the rules say.
    EXPECT_EQ(ViewRowRules::sortedRows({ 5, 3, 4 }, sheet, sorts, {}), (QList<qint64> { 3, 4, 5 }));
}

TEST(ViewRowRules, ColumnTypeIsGuessedFromTheFirstFiftyDataRows)
{
    struct Case {
        QStringList values;
        Type expected;
    };
    // Empty values have no say in the guess, but a single value that does not fit turns the column
    // into text. "0" and "1" could be read as booleans too, and number wins. A column without
    // values is text.
    const Case cases[] = {
        { {}, Type::text },
        { { "15", "5", "" }, Type::number },
        { { "15", "5", "x" }, Type::text },
        { { "0", "1" }, Type::number },
        { { "yes", "No", "checked" }, Type::boolean },
        { { "2024-05-01", "5/1/2024", "2024-05-01T10:00:00Z" }, Type::date },
        { { "a@b.c", "x@y" }, Type::email },
        { { "https://example.com", "mailto:a@b.c" }, Type::url },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewRowRules::inferredColumnType(1, columnSheet(c.values, std::nullopt)), c.expected)
            << c.values.join(u'|').toStdString();

    // Row 51 is never looked at.
    QStringList many(50, QStringLiteral("7"));
    // The fifty sevens fill rows 1 to 50, so this lands in row 51. Were it read, the column would
    // become text.
    many.append(QStringLiteral("seven"));
    EXPECT_EQ(ViewRowRules::inferredColumnType(1, columnSheet(many, std::nullopt)), Type::number);

    // The guess decides how equals reads: 5 is not 15 in a number column, but is inside it as text.
    const ViewFilterRule five { QUuid(), 1, Op::equals, QStringLiteral("5") };
    const SpreadsheetSheet numbers = columnSheet({ "15", "5", "" }, std::nullopt);
    EXPECT_FALSE(ViewRowRules::filterMatches(five, 1, numbers));
    EXPECT_TRUE(ViewRowRules::filterMatches(five, 2, numbers));
    // Only the "x" differs from the sheet before. It makes the column text, where equals means
    // containment, and "15" contains "5".
    const SpreadsheetSheet texts = columnSheet({ "15", "5", "x" }, std::nullopt);
    EXPECT_TRUE(ViewRowRules::filterMatches(five, 1, texts));
}

TEST(ViewRowRules, ButtonColumnsCompareTheirLabelOnDataRows)
{
    // Both rows are blank and the header is switched on afterwards, so row 1 is the header and row
    // 2 the one data row. What is compared there can only be the button's label, since the column
    // has no cells.
    SpreadsheetSheet sheet = columnSheet({ "", "" }, Type::button);
    sheet.setUsesHeaderRow(true);
    const ViewFilterRule empty { QUuid(), 1, Op::isEmpty, QString() };
    EXPECT_FALSE(ViewRowRules::filterMatches(empty, 2, sheet));
    EXPECT_EQ(ViewRowRules::viewComparisonText(sheet, 2, 1), QStringLiteral("Run"));
    EXPECT_EQ(ViewRowRules::viewComparisonText(sheet, 1, 1), QString());
    FieldOptions options;
    options.button = ButtonFieldOptions();
    // The spaces are trimmed off before comparing. Without a label of its own the button compares
    // as "Run".
    options.button->label = QStringLiteral("  Send  ");
    sheet.setFieldOptions({ { 1, options } });
    EXPECT_EQ(ViewRowRules::viewComparisonText(sheet, 2, 1), QStringLiteral("Send"));
    const ViewFilterRule send { QUuid(), 1, Op::equals, QStringLiteral("send") };
    EXPECT_TRUE(ViewRowRules::rowMatchesFilters(2, sheet, { send }));
    // A row has to pass all the filters: this one passes `send` but fails `empty`. With an empty
    // list it passes.
    EXPECT_FALSE(ViewRowRules::rowMatchesFilters(2, sheet, { send, empty }));
    EXPECT_TRUE(ViewRowRules::rowMatchesFilters(2, sheet, {}));
}

// A long list of rows is filtered on several threads: the rows that pass are those that pass
// one by one, in the list's order, across the stretches' seams too.
TEST(ViewRowRules, ALongListPassesTheRowsThatPassOneByOneInItsOrder)
{
    // Every seventh value is empty, beginning with row 1. The factor 7919 shares no divisor with
    // 1000, so the remainders spread evenly over 0 to 999.
    QStringList values;
    for (qint64 i = 0; i < 70001; ++i)
        values.append(i % 7 == 0 ? QString() : QString::number((i * 7919) % 1000));
    const SpreadsheetSheet sheet = columnSheet(values, Type::number);
    QList<qint64> rows = rowsOf(sheet);
    // Reversed, so that a result put into ascending row order would not pass for one in the list's
    // order.
    std::reverse(rows.begin(), rows.end());
    const QList<ViewFilterRule> filters { ViewFilterRule(QUuid(), 1, Op::lessThan, QStringLiteral("300")),
        ViewFilterRule(QUuid(), 1, Op::isNotEmpty, QString()) };
    QList<qint64> oneByOne;
    for (const qint64 row : rows)
        if (ViewRowRules::rowMatchesFilters(row, sheet, filters))
            oneByOne.append(row);
    // Keeps the comparison from passing on two empty or very short lists. The values above give
    // 18000 matching rows.
    ASSERT_GT(oneByOne.size(), 10000);
    EXPECT_EQ(ViewRowRules::rowsMatchingFilters(rows, sheet, filters), oneByOne);
}

// A column's order built in the background is given up when its table leaves or the application
// ends: the sort looks at its stop while it runs and then gives no rows.
TEST(ViewRowRules, ASortThatIsToldToStopGivesNoRows)
{
    // 7919 and 20000 share no divisor, so each number from 0 to 19999 turns up once: there are no
    // ties, and each row holds data.
    QStringList values;
    for (qint64 i = 0; i < 20000; ++i)
        values.append(QString::number(i * 7919 % 20000));
    const SpreadsheetSheet sheet = columnSheet(values, Type::number);
    const QList<qint64> rows = rowsOf(sheet);
    const QList<ViewSortRule> sorts { sortOn(1, ViewSortDirection::descending) };
    std::atomic<bool> stop(false);
    const QList<qint64> sorted = ViewRowRules::sortedRowsHoldingData(rows, sheet, sorts, stop);
    // The size is checked first, since a sort that gave up returns an empty list.
    ASSERT_EQ(sorted.size(), rows.size());
    EXPECT_EQ(sorted, ViewRowRules::sortedRowsHoldingData(rows, sheet, sorts));
    // Raised before the call, so the outcome does not depend on how far a running sort has come.
    stop = true;
    EXPECT_TRUE(ViewRowRules::sortedRowsHoldingData(rows, sheet, sorts, stop).isEmpty());
}
