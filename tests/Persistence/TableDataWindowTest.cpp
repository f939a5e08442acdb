#include "WindowTestProject.h"

#include "Model/FieldOptions.h"
#include "Model/FileCellValue.h"
#include "Persistence/Comparison/StoredTimeText.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Window/SheetRecordOrder.h"
#include "TestSupport/QtPrinters.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

QString optionsText(const FieldOptions& options)
{
    return QString::fromUtf8(QJsonDocument(options.toJson()).toJson(QJsonDocument::Compact));
}

qint64 windowLocalMidnight(int year, int month, int day)
{
    return QDate(year, month, day).startOfDay().toMSecsSinceEpoch();
}

// One table with a field of every filterable kind and six records:
// Name     Amount  Due         Done   Status  Created
// Alpha    10      2024-03-05  yes    Red     day 1
// beta     2.5     2024-03-06  no     Blue    day 2
// Gamma    -3      (none)      (none) Red     day 3
// Äpfel    100     2024-03-04  true   (none)  day 4
// 510      (none)  2024-03-05  0      Blue    day 5
// (none)   abc     2025-01-01  n      Red     day 6
class WindowFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = project.addTable();
        red = QUuid::createUuid();
        blue = QUuid::createUuid();
        const FieldOptions statusOptions(std::nullopt, std::nullopt, std::nullopt,
            SelectFieldOptions(
                { SelectOption(red, QStringLiteral("Red")), SelectOption(blue, QStringLiteral("Blue")) }),
            std::nullopt);
        name = project.addField(table, QStringLiteral("Name"), SheetColumnType::text);
        amount = project.addField(table, QStringLiteral("Amount"), SheetColumnType::number);
        due = project.addField(table, QStringLiteral("Due"), SheetColumnType::date);
        done = project.addField(table, QStringLiteral("Done"), SheetColumnType::boolean);
        status = project.addField(
            table, QStringLiteral("Status"), SheetColumnType::singleSelect, optionsText(statusOptions));
        created = project.addField(table, QStringLiteral("Created"), SheetColumnType::createdAt);
        const QList<QStringList> rows {
            { "Alpha", "10", "2024-03-05", "yes", "Red" },
            { "beta", "2.5", "2024-03-06", "no", "Blue" },
            { "Gamma", "-3", "", "", "Red" },
            { "Äpfel", "100", "2024-03-04", "true", "" },
            { "510", "", "2024-03-05", "0", "Blue" },
            { "", "abc", "2025-01-01", "n", "Red" },
        };
        const QList<QUuid> fields { name, amount, due, done, status };
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const qint64 day = windowLocalMidnight(2024, 1, int(r) + 1) + 3600000;
            const QUuid record = project.addRecord(table, day, day);
            records.append(record);
            for (qsizetype f = 0; f < fields.size(); ++f)
                if (!rows[r][f].isEmpty())
                    project.setCell(record, fields[f], rows[r][f]);
        }
    }

    TableDataWindow window(
        const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts = {}, qint64 from = 0, qint64 to = 100)
    {
        return ProjectRepository::loadTableDataWindow(table, filters, sorts, from, to, project.connection());
    }

    // The records of a window as their positions 0..5 in the setup order.
    QList<int> positions(const TableDataWindow& result)
    {
        QList<int> found;
        for (const TableDataRow& row : result.rows)
            found.append(int(records.indexOf(row.id)));
        return found;
    }

    static ViewFilterRule filter(qint64 column, ViewFilterOperation operation, const QString& value)
    {
        return ViewFilterRule(QUuid::createUuid(), column, operation, value);
    }

    SpreadsheetSheet loadedTable() { return project.loadedSheet(table); }

    // The order computed from memory is the file's order of the same view, record for record,
    // and its windows are the file's windows; a view on a record time has none.
    void expectMemoryOrderIsTheFiles(const SpreadsheetSheet& loaded, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, const std::pair<qint64, qint64>& range = { 0, 100 })
    {
        const std::optional<TableRecordOrder> fromMemory = SheetRecordOrder::order(loaded, filters, sorts);
        const auto namesTime = [](qint64 column) { return column == 6; };
        if (std::any_of(filters.cbegin(), filters.cend(), [&](const auto& f) { return namesTime(f.column); })
            || std::any_of(sorts.cbegin(), sorts.cend(), [&](const auto& s) { return namesTime(s.column); })) {
            EXPECT_FALSE(fromMemory.has_value());
            return;
        }
        ASSERT_TRUE(fromMemory.has_value());
        const TableRecordOrder fromFile = TableRecordOrderReader::read(table, filters, sorts, project.connection());
        QList<QUuid> memoryIDs, fileIDs;
        for (const TableOrderedRecord& record : fromMemory->records)
            memoryIDs.append(record.id);
        for (const TableOrderedRecord& record : fromFile.records)
            fileIDs.append(record.id);
        EXPECT_EQ(memoryIDs, fileIDs);
        const TableDataWindow fileWindow = window(filters, sorts, range.first, range.second);
        EXPECT_EQ(
            TableRecordOrderReader::window(*fromMemory, range.first, range.second, project.connection()), fileWindow);
        // The same rows with the stored fields' cells taken from memory.
        EXPECT_EQ(TableRecordOrderReader::window(*fromMemory, range.first, range.second, project.connection(), &loaded),
            fileWindow);
    }

    WindowTestProject project;
    QUuid table, name, amount, due, done, status, created, red, blue;
    QList<QUuid> records;
};

struct FilterCase {
    qint64 column;
    ViewFilterOperation operation;
    const char* value;
    QList<int> expected;
};

TEST_F(WindowFilterTest, EveryOperationOnEveryTypedColumn)
{
    using Op = ViewFilterOperation;
    const FilterCase cases[] = {
        // text: equals is a substring match in views, folded on both sides; contains ignores
        // case only, so diacritics count
        { 1, Op::equals, "ALP", { 0 } },
        { 1, Op::notEquals, "a", { 4, 5 } },
        { 1, Op::contains, "äp", { 3 } },
        { 1, Op::contains, "AP", {} },
        { 1, Op::contains, "ÄP", { 3 } },
        { 1, Op::notContains, "e", { 0, 2, 4, 5 } },
        { 1, Op::isEmpty, "", { 5 } },
        { 1, Op::isNotEmpty, "", { 0, 1, 2, 3, 4 } },
        { 1, Op::greaterThan, "beta", { 2 } },
        // escaped patterns: the value's own wildcards match only themselves
        { 1, Op::contains, "5_0", {} },
        { 1, Op::contains, "%", {} },
        { 1, Op::contains, "1", { 4 } },
        // numbers; a text that is no number compares as text, and notEquals is the negation
        { 2, Op::equals, "10", { 0 } },
        { 2, Op::notEquals, "10", { 1, 2, 3, 4, 5 } },
        { 2, Op::greaterThan, "2.5", { 0, 3, 5 } },
        { 2, Op::lessThanOrEqual, "2.5", { 1, 2 } },
        { 2, Op::greaterThanOrEqual, "1e2", { 3, 5 } },
        { 2, Op::lessThan, "0", { 2 } },
        { 2, Op::equals, "ten", {} },
        { 2, Op::equals, "ABC", { 5 } },
        { 2, Op::isEmpty, "", { 4 } },
        // dates: whole local days
        { 3, Op::equals, "2024-03-05", { 0, 4 } },
        { 3, Op::equals, "3/5/2024", { 0, 4 } },
        { 3, Op::notEquals, "2024-03-05", { 1, 2, 3, 5 } },
        { 3, Op::greaterThan, "2024-03-05", { 1, 5 } },
        { 3, Op::lessThan, "2024-03-05", { 3 } },
        { 3, Op::greaterThanOrEqual, "2024-03-06", { 1, 5 } },
        { 3, Op::lessThanOrEqual, "2024-03-05", { 0, 3, 4 } },
        { 3, Op::equals, "tomorrow", {} },
        { 3, Op::isNotEmpty, "", { 0, 1, 3, 4, 5 } },
        // booleans by their words; a word that is none matches nothing
        { 4, Op::equals, "checked", { 0, 3 } },
        { 4, Op::equals, "no", { 1, 4, 5 } },
        { 4, Op::notEquals, "yes", { 1, 2, 4, 5 } },
        { 4, Op::equals, "maybe", {} },
        // selects match their stored text
        { 5, Op::equals, "red", { 0, 2, 5 } },
        { 5, Op::notEquals, "red", { 1, 3, 4 } },
        { 5, Op::isEmpty, "", { 3 } },
        // record times: no cell, the record's own column
        { 6, Op::equals, "2024-01-02", { 1 } },
        { 6, Op::greaterThan, "2024-01-04", { 4, 5 } },
        { 6, Op::isEmpty, "", {} },
        { 6, Op::isNotEmpty, "", { 0, 1, 2, 3, 4, 5 } },
        { 6, Op::contains, "2024", { 0, 1, 2, 3, 4, 5 } },
        // a column without a field holds empty texts
        { 9, Op::equals, "x", {} },
        { 9, Op::isEmpty, "", { 0, 1, 2, 3, 4, 5 } },
    };
    const SpreadsheetSheet loaded = loadedTable();
    for (const FilterCase& c : cases) {
        const TableDataWindow result = window({ filter(c.column, c.operation, QString::fromUtf8(c.value)) });
        expectMemoryOrderIsTheFiles(loaded, { filter(c.column, c.operation, QString::fromUtf8(c.value)) }, {});
        EXPECT_EQ(positions(result), c.expected)
            << "column " << c.column << " " << rawValue(c.operation).toStdString() << " '" << c.value << "'";
        EXPECT_EQ(result.totalRowCount, c.expected.size()) << c.value;
    }
}

TEST_F(WindowFilterTest, SortsPutBlanksLastInBothDirectionsAndBreakTiesByOrder)
{
    const SpreadsheetSheet loaded = loadedTable();
    const auto sorted = [&](qint64 column, ViewSortDirection direction) {
        const QList<ViewSortRule> sorts { ViewSortRule { QUuid::createUuid(), column, direction } };
        expectMemoryOrderIsTheFiles(loaded, {}, sorts);
        return positions(window({}, sorts));
    };
    // A text that is no number goes after the numbers, before the blanks, in either direction.
    EXPECT_EQ(sorted(2, ViewSortDirection::ascending), (QList<int> { 2, 1, 0, 3, 5, 4 }));
    EXPECT_EQ(sorted(2, ViewSortDirection::descending), (QList<int> { 3, 0, 1, 2, 5, 4 }));
    // Texts fold case and diacritics: Äpfel sorts as apfel.
    EXPECT_EQ(sorted(1, ViewSortDirection::descending), (QList<int> { 2, 1, 3, 0, 4, 5 }));
    EXPECT_EQ(sorted(3, ViewSortDirection::descending), (QList<int> { 5, 1, 0, 4, 3, 2 }));
    EXPECT_EQ(sorted(6, ViewSortDirection::descending), (QList<int> { 5, 4, 3, 2, 1, 0 }));
    // Equal values fall through to the next rule, then to the record order.
    const QList<ViewSortRule> twoRules { { QUuid::createUuid(), 5, ViewSortDirection::ascending },
        { QUuid::createUuid(), 2, ViewSortDirection::ascending } };
    EXPECT_EQ(positions(window({}, twoRules)), (QList<int> { 1, 4, 2, 0, 5, 3 }));
    EXPECT_EQ(positions(window({}, { { QUuid::createUuid(), 5, ViewSortDirection::ascending } })),
        (QList<int> { 1, 4, 0, 2, 5, 3 }));
}

TEST_F(WindowFilterTest, PagesCountTheFilteredTotalAndNumberRowsAbsolutely)
{
    const QList<ViewFilterRule> notEmpty { filter(1, ViewFilterOperation::isNotEmpty, QString()) };
    const TableDataWindow middle = window(notEmpty, {}, 1, 3);
    EXPECT_EQ(positions(middle), (QList<int> { 1, 2 }));
    EXPECT_EQ(middle.totalRowCount, 5);
    EXPECT_EQ(middle.offset, 1);
    EXPECT_EQ(middle.rows[1].displayIndex, 2);
    EXPECT_EQ(middle.fields.size(), 6);

    const TableDataWindow negative = window({}, {}, -5, 2);
    EXPECT_EQ(negative.offset, 0);
    EXPECT_EQ(positions(negative), (QList<int> { 0, 1 }));

    const TableDataWindow empty = window({}, {}, 4, 4);
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_EQ(empty.totalRowCount, 6);
    EXPECT_EQ(empty.fields.size(), 6);

    const TableDataWindow tail = window({}, {}, 5, 50);
    EXPECT_EQ(positions(tail), (QList<int> { 5 }));
    EXPECT_EQ(tail.totalRowCount, 6);
}

TEST_F(WindowFilterTest, WindowsSlicedFromTheWholeOrderEqualTheViewsOwnPages)
{
    // Many ties and blanks, so the order's tie rules are what the slices must keep.
    const QStringList names { "Alpha", "", "beta", "Äpfel", "alpha", "510" };
    const QStringList amounts { "10", "", "2.5", "-3", "abc", "10" };
    for (int r = 0; r < 120; ++r) {
        const qint64 day = windowLocalMidnight(2024, 2, 1 + r % 20);
        const QUuid record = project.addRecord(table, day, day + r);
        records.append(record);
        if (!names[r % 6].isEmpty())
            project.setCell(record, name, names[r % 6] + QString::number(r % 4));
        if (!amounts[r % 5].isEmpty())
            project.setCell(record, amount, amounts[r % 5]);
        if (r % 3 != 0)
            project.setCell(record, due, QStringLiteral("2024-03-0%1").arg(1 + r % 7));
        if (r % 4 != 1)
            project.setCell(record, status, r % 2 ? QStringLiteral("Red") : QStringLiteral("Blue"));
    }
    using Op = ViewFilterOperation;
    using Dir = ViewSortDirection;
    const auto sort = [](qint64 column, Dir direction) {
        return ViewSortRule { QUuid::createUuid(), column, direction };
    };
    const struct {
        QList<ViewFilterRule> filters;
        QList<ViewSortRule> sorts;
    } views[] = {
        { {}, {} },
        { {}, { sort(1, Dir::ascending) } },
        { {}, { sort(2, Dir::descending) } },
        { {}, { sort(5, Dir::ascending), sort(3, Dir::descending) } },
        { {}, { sort(6, Dir::descending) } },
        { { filter(2, Op::greaterThan, "0") }, { sort(3, Dir::ascending) } },
        { { filter(1, Op::contains, "äp") }, {} },
        { { filter(1, Op::equals, "ALPHA") }, { sort(2, Dir::ascending), sort(1, Dir::descending) } },
        { { filter(3, Op::isEmpty, ""), filter(5, Op::isNotEmpty, "") }, { sort(1, Dir::descending) } },
        { { filter(1, Op::notContains, "a") }, { sort(4, Dir::ascending) } },
    };
    const SpreadsheetSheet loaded = loadedTable();
    for (std::size_t v = 0; v < std::size(views); ++v) {
        SCOPED_TRACE(v);
        expectMemoryOrderIsTheFiles(loaded, views[v].filters, views[v].sorts, { 37, 91 });
        const TableRecordOrder order
            = TableRecordOrderReader::read(table, views[v].filters, views[v].sorts, project.connection());
        for (const auto& [from, to] : { std::pair<qint64, qint64> { 0, 40 }, { 37, 91 }, { -3, 200 }, { 90, 90 } }) {
            SCOPED_TRACE(from);
            EXPECT_EQ(TableRecordOrderReader::window(order, from, to, project.connection()),
                window(views[v].filters, views[v].sorts, from, to));
        }
    }
}

TEST_F(WindowFilterTest, MemoryOrdersCompareTextAsTheFileDoes)
{
    // Case beyond ASCII, characters beyond the basic plane against ones just below it, white
    // space, digits as text, and numbers a number field cannot read.
    const QStringList texts { "Émile", "émile", "Zoë", "zoe", "\U0001D4B3x", "\uFFEEx", "  ", "apple ", "Apple", "10",
        "9", "ÉMILE", "_", "%" };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QUuid record = project.addRecord(table);
        project.setCell(record, name, texts[i]);
        project.setCell(record, amount, i % 3 ? QString::number(i % 4) : QStringLiteral("n/a"));
    }
    const SpreadsheetSheet loaded = loadedTable();
    using Op = ViewFilterOperation;
    using Dir = ViewSortDirection;
    for (const Dir direction : { Dir::ascending, Dir::descending }) {
        const QList<ViewSortRule> byName { ViewSortRule { QUuid::createUuid(), 1, direction } };
        const QList<ViewSortRule> byAmountThenName { ViewSortRule { QUuid::createUuid(), 2, direction },
            ViewSortRule { QUuid::createUuid(), 1, Dir::ascending } };
        for (const auto& filters : QList<QList<ViewFilterRule>> { {}, { filter(1, Op::greaterThan, "emile") },
                 { filter(1, Op::lessThanOrEqual, "\uFFEE") }, { filter(1, Op::contains, "EMI") },
                 { filter(1, Op::contains, "_") }, { filter(1, Op::isNotEmpty, "") },
                 { filter(2, Op::greaterThan, "1"), filter(1, Op::notContains, "e") } }) {
            SCOPED_TRACE(filters.isEmpty() ? std::string() : filters.first().value.toStdString());
            expectMemoryOrderIsTheFiles(loaded, filters, byName);
            expectMemoryOrderIsTheFiles(loaded, filters, byAmountThenName);
        }
    }
}

TEST_F(WindowFilterTest, MemoryOrdersOfTextsSharingALongPrefixAreTheFiles)
{
    // Every text starts alike, so only the units past the shared prefix and past the first few
    // of them tell the texts apart; equal texts, case, lengths and units beyond the basic plane.
    const QStringList texts { "Item 10 of x", "item 10 of X", "Item 1", "Item 100 of x", "Item", "Item 9",
        "ITEM 10 OF Y", "Item 10 of xa", "Item 10 af x", "Item \U0001D4B3", "Item \uFFEE", "Item 10 of x", " Item 2 ",
        "Item 10 of" };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QUuid record = project.addRecord(table);
        project.setCell(record, name, texts[i]);
        project.setCell(record, amount, QString::number(i % 3));
    }
    const SpreadsheetSheet loaded = loadedTable();
    using Dir = ViewSortDirection;
    for (const Dir direction : { Dir::ascending, Dir::descending }) {
        SCOPED_TRACE(int(direction));
        expectMemoryOrderIsTheFiles(loaded, { filter(1, ViewFilterOperation::contains, "item") },
            { ViewSortRule { QUuid::createUuid(), 1, direction } });
        expectMemoryOrderIsTheFiles(loaded, {},
            { ViewSortRule { QUuid::createUuid(), 2, Dir::ascending },
                ViewSortRule { QUuid::createUuid(), 1, direction } });
        expectMemoryOrderIsTheFiles(loaded, { filter(2, ViewFilterOperation::lessThan, "2") },
            { ViewSortRule { QUuid::createUuid(), 1, direction }, ViewSortRule { QUuid::createUuid(), 2, direction } });
    }
}

TEST_F(WindowFilterTest, CellsAreReadyToDisplay)
{
    const TableDataWindow result = window({}, {}, 0, 6);
    const TableDataRow& first = result.rows[0];
    EXPECT_EQ(first.cellsByFieldID.value(status).rawValue, QStringLiteral("Red"));
    EXPECT_FALSE(first.cellsByFieldID.value(status).computedValue().has_value());
    EXPECT_EQ(first.cellsByFieldID.value(amount).type, CellType::number);
    // The created-at cell is the record's creation time, whatever is stored.
    const QString createdText = StoredTimeText::timestampText(windowLocalMidnight(2024, 1, 1) + 3600000);
    EXPECT_EQ(first.cellsByFieldID.value(created).rawValue, createdText);
    EXPECT_TRUE(createdText.endsWith(QLatin1Char('Z')));
    EXPECT_FALSE(result.rows[5].cellsByFieldID.contains(name));
    EXPECT_EQ(result.fields[4].options->select->options.size(), 2);

    // A cell row whose own identifier is not one fails the window, as every stored read does.
    project.connection().execute(
        QStringLiteral("UPDATE cells SET id = 'not-an-id' WHERE rowid = (SELECT MIN(rowid) FROM cells)"));
    try {
        window({}, {}, 0, 6);
        FAIL() << "a damaged cell identifier was read";
    } catch (const ProjectRepositoryError& error) {
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::projectNotFound);
    }
}

TEST(TableDataWindow, LinkedRecordAndLookupTextToTheDepthLimit)
{
    WindowTestProject project;
    const QUuid people = project.addTable(QStringLiteral("People"));
    const QUuid teams = project.addTable(QStringLiteral("Teams"));
    const QUuid cities = project.addTable(QStringLiteral("Cities"));
    const QUuid personName = project.addField(people, QStringLiteral("Name"), SheetColumnType::text);
    const QUuid teamName = project.addField(teams, QStringLiteral("Team"), SheetColumnType::text);
    const QUuid cityName = project.addField(cities, QStringLiteral("City"), SheetColumnType::text);
    // Cities -> Teams -> People chained through their display fields.
    const QUuid cityPeople = project.addField(cities, QStringLiteral("People"), SheetColumnType::linkedRecord,
        optionsText(FieldOptions(LinkedRecordFieldOptions(people, std::nullopt, true, personName), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt)));
    const QUuid teamCities = project.addField(teams, QStringLiteral("Cities"), SheetColumnType::linkedRecord,
        optionsText(FieldOptions(LinkedRecordFieldOptions(cities, std::nullopt, true, cityPeople), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt)));
    const QUuid teamLookup = project.addField(teams, QStringLiteral("Names"), SheetColumnType::lookup,
        optionsText(FieldOptions(
            std::nullopt, LookupFieldOptions(teamCities, cityName), std::nullopt, std::nullopt, std::nullopt)));
    const QUuid teamMembers = project.addField(teams, QStringLiteral("Members"), SheetColumnType::linkedRecord,
        optionsText(FieldOptions(LinkedRecordFieldOptions(people, std::nullopt, true, std::nullopt), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt)));
    const QUuid ann = project.addRecord(people);
    const QUuid blank = project.addRecord(people);
    project.setCell(ann, personName, QStringLiteral("Ann"));
    const QUuid oslo = project.addRecord(cities);
    const QUuid rome = project.addRecord(cities);
    project.setCell(oslo, cityName, QStringLiteral("Oslo"));
    project.addLink(oslo, cityPeople, ann, 0);
    project.addLink(oslo, cityPeople, blank, 1);
    const QUuid red = project.addRecord(teams);
    const QUuid empty = project.addRecord(teams);
    project.setCell(red, teamName, QStringLiteral("Red"));
    project.connection().execute(
        QStringLiteral("INSERT INTO cells (id, table_id, record_id, field_id, raw_value, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, 'stored text', 0, 0)"),
        { SqlValue::uuid(QUuid::createUuid()), SqlValue::uuid(teams), SqlValue::uuid(empty),
            SqlValue::uuid(teamCities) });
    project.addLink(red, teamCities, oslo, 0);
    project.addLink(red, teamCities, rome, 1);
    project.addLink(red, teamMembers, blank, 0);
    project.addLink(red, teamMembers, ann, 1);

    const TableDataWindow cityWindow
        = ProjectRepository::loadTableDataWindow(cities, {}, {}, 0, 10, project.connection());
    EXPECT_EQ(cityWindow.rows[0].cellsByFieldID.value(cityPeople).rawValue, QStringLiteral("Ann, Unnamed record"));
    EXPECT_FALSE(cityWindow.rows[1].cellsByFieldID.contains(cityPeople));

    const TableDataWindow teamWindow
        = ProjectRepository::loadTableDataWindow(teams, {}, {}, 0, 10, project.connection());
    const TableDataRow& redRow = teamWindow.rows[0];
    // Oslo shows its own linked people through their display field; Rome has none.
    EXPECT_EQ(redRow.cellsByFieldID.value(teamCities).rawValue, QStringLiteral("Ann, Unnamed record, Unnamed record"));
    EXPECT_EQ(redRow.cellsByFieldID.value(teamLookup).rawValue, QStringLiteral("Oslo"));
    EXPECT_EQ(redRow.cellsByFieldID.value(teamLookup).computedValue(), QStringLiteral("Oslo"));
    // No display field: the linked record's first field.
    EXPECT_EQ(redRow.cellsByFieldID.value(teamMembers).rawValue, QStringLiteral("Unnamed record, Ann"));
    // A link field without links has no cell, even with a stored one; so has an empty lookup.
    EXPECT_FALSE(teamWindow.rows[1].cellsByFieldID.contains(teamCities));
    EXPECT_FALSE(teamWindow.rows[1].cellsByFieldID.contains(teamLookup));

    // A third link level runs past the depth limit: the teams' cities show as unnamed.
    const QUuid leagues = project.addTable(QStringLiteral("Leagues"));
    const QUuid leagueTeams = project.addField(leagues, QStringLiteral("Teams"), SheetColumnType::linkedRecord,
        optionsText(FieldOptions(LinkedRecordFieldOptions(teams, std::nullopt, true, teamCities), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt)));
    const QUuid league = project.addRecord(leagues);
    project.addLink(league, leagueTeams, red, 0);
    const TableDataWindow leagueWindow
        = ProjectRepository::loadTableDataWindow(leagues, {}, {}, 0, 10, project.connection());
    EXPECT_EQ(leagueWindow.rows[0].cellsByFieldID.value(leagueTeams).rawValue,
        QStringLiteral("Unnamed record, Unnamed record"));
}

TEST(TableDataWindow, WindowsOfAnOrderFromMemoryShowTheCellsTheFileShows)
{
    WindowTestProject project;
    const QUuid people = project.addTable(QStringLiteral("People"));
    const QUuid personName = project.addField(people, QStringLiteral("Name"), SheetColumnType::text);
    const QUuid table = project.addTable();
    const QUuid red = QUuid::createUuid();
    const FieldOptions statusOptions(std::nullopt, std::nullopt, std::nullopt,
        SelectFieldOptions({ SelectOption(red, QStringLiteral("Red")) }), std::nullopt);
    const QUuid text = project.addField(table, QStringLiteral("Text"), SheetColumnType::text);
    const QUuid number = project.addField(table, QStringLiteral("Number"), SheetColumnType::number);
    const QUuid status
        = project.addField(table, QStringLiteral("Status"), SheetColumnType::singleSelect, optionsText(statusOptions));
    const QUuid files = project.addField(table, QStringLiteral("Files"), SheetColumnType::file);
    const QUuid created = project.addField(table, QStringLiteral("Created"), SheetColumnType::createdAt);
    const QUuid members = project.addField(table, QStringLiteral("Members"), SheetColumnType::linkedRecord,
        optionsText(FieldOptions(LinkedRecordFieldOptions(people, std::nullopt, true, personName), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt)));
    const QUuid ann = project.addRecord(people);
    project.setCell(ann, personName, QStringLiteral("Ann"));

    const FileAttachment attachment(QUuid::createUuid(), QStringLiteral("a.png"), QStringLiteral("file:///a.png"),
        QStringLiteral("a.png"), 3, QStringLiteral("image/png"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    const QString aiJSON
        = QString::fromUtf8(QJsonDocument(AICellResult(QStringLiteral("h"), QStringLiteral("out"), QStringLiteral("m"),
                                              LocalAIRuntime::mock, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))
                                              .toJson())
                                .toJson(QJsonDocument::Compact));
    const QString filesJSON
        = QString::fromUtf8(QJsonDocument(FileCellValue({ attachment }).toJson()).toJson(QJsonDocument::Compact));
    // Each case is one record's cell as written, with what the file's row holds besides its text.
    const struct {
        QUuid field;
        const char* raw;
        const char* setSQL; // binds the value, the record and the field
        QString value;
    } cases[] = {
        { text, "plain", nullptr, {} },
        { text, "=1+2", "UPDATE cells SET computed_value = ? WHERE record_id = ? AND field_id = ?", "3" },
        { text, "asked", "UPDATE cells SET ai_result_json = ? WHERE record_id = ? AND field_id = ?", aiJSON },
        { number, "12.5", nullptr, {} },
        { number, "n/a", nullptr, {} },
        { status, "Red", nullptr, {} },
        { files, "a.png", "UPDATE cells SET typed_value_json = ? WHERE record_id = ? AND field_id = ?", filesJSON },
        { files, "b.png", nullptr, {} },
        { members, "", nullptr, {} },
        { text, "", nullptr, {} },
    };
    QList<QUuid> records;
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const qint64 time = 1700000000000 + qint64(c) * 1000;
        records.append(project.addRecord(table, time, time));
        if (*cases[c].raw)
            project.setCell(records.last(), cases[c].field, QString::fromUtf8(cases[c].raw));
        if (cases[c].setSQL)
            project.connection().execute(QString::fromUtf8(cases[c].setSQL),
                { SqlValue(cases[c].value), SqlValue::uuid(records.last()), SqlValue::uuid(cases[c].field) });
    }
    project.addLink(records.at(8), members, ann, 0);
    // A stored row on a link field is not what the window shows.
    project.connection().execute(
        QStringLiteral("INSERT INTO cells (id, table_id, record_id, field_id, raw_value, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, 'stored text', 0, 0)"),
        { SqlValue::uuid(QUuid::createUuid()), SqlValue::uuid(table), SqlValue::uuid(records.at(9)),
            SqlValue::uuid(members) });

    SpreadsheetSheet loaded = project.loadedSheet(table);
    using Dir = ViewSortDirection;
    for (const auto& sorts :
        QList<QList<ViewSortRule>> { {}, { ViewSortRule { QUuid::createUuid(), 1, Dir::descending } },
            { ViewSortRule { QUuid::createUuid(), 2, Dir::ascending } } }) {
        const std::optional<TableRecordOrder> order = SheetRecordOrder::order(loaded, {}, sorts);
        ASSERT_TRUE(order.has_value());
        for (const auto& [from, to] : { std::pair<qint64, qint64> { 0, 10 }, { 3, 7 }, { 9, 40 } }) {
            SCOPED_TRACE(from);
            const TableDataWindow fromMemory
                = TableRecordOrderReader::window(*order, from, to, project.connection(), &loaded);
            EXPECT_EQ(
                fromMemory, ProjectRepository::loadTableDataWindow(table, {}, sorts, from, to, project.connection()));
        }
    }
    const TableDataWindow all = ProjectRepository::loadTableDataWindow(table, {}, {}, 0, 10, project.connection());
    EXPECT_EQ(all.rows[2].cellsByFieldID.value(text).aiResult()->output(), QStringLiteral("out"));
    EXPECT_EQ(all.rows[6].cellsByFieldID.value(files).attachments(), QList<FileAttachment> { attachment });
    EXPECT_EQ(all.rows[8].cellsByFieldID.value(members).rawValue, QStringLiteral("Ann"));
    EXPECT_EQ(all.rows[1].cellsByFieldID.value(created).rawValue, StoredTimeText::timestampText(1700000001000));

    // An edit the file does not hold yet shows from memory, styled cells without their style.
    Cell edited(QStringLiteral("edited"));
    edited.setStyle(CellStyle());
    loaded.mutableCells().insert(CellAddress(loaded.firstRecordRow(), 1), edited);
    const std::optional<TableRecordOrder> order = SheetRecordOrder::order(loaded, {}, {});
    const TableDataWindow shown = TableRecordOrderReader::window(*order, 0, 1, project.connection(), &loaded);
    EXPECT_EQ(shown.rows[0].cellsByFieldID.value(text), Cell(QStringLiteral("edited")));
    EXPECT_EQ(shown.rows[0].orderIndex, all.rows[0].orderIndex);
}

TEST(TableDataWindow, ReadsCellsOfLargePagesInChunks)
{
    WindowTestProject project;
    const QUuid table = project.addTable();
    const QUuid text = project.addField(table, QStringLiteral("Text"), SheetColumnType::text);
    QList<TableCellValueWrite> writes;
    for (int i = 0; i < 2000; ++i)
        writes.append({ QUuid::createUuid(), text, QString::number(i) });
    project.repository().applyCellValueWrites(
        writes, project.projectID(), project.connection(), QDateTime::currentDateTimeUtc());
    const TableDataWindow result = ProjectRepository::loadTableDataWindow(table, {}, {}, 0, 2000, project.connection());
    ASSERT_EQ(result.rows.size(), 2000);
    EXPECT_EQ(result.rows[1999].cellsByFieldID.value(text).rawValue, QStringLiteral("1999"));
    EXPECT_EQ(result.rows[950].displayIndex, 950);
}

} // namespace
