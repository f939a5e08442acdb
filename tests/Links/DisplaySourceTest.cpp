/*
 * Checks two sources that answer questions about linked records by id: one reads tables and a link
 * graph, the other also serves a project whose links come from a repository callback when it has
 * no graph. Text is found by mapping the record id to a row and the field id to a column, and both
 * must lie in the same table. Ids that cannot be resolved give empty answers, and so does a
 * repository that throws. When two tables share an id, the later one wins.
 */
#include "LinkTestTables.h"

#include "Links/SheetsLinkedRecordDisplaySource.h"
#include "Links/WorkbookDisplaySource.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

class DisplaySourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        people = makeTable("People", { "Name", "Company", "Untyped" });
        // One table has a header row and the other has none, so both ways of turning a record into
        // a row are covered.
        companies = makeTable("Companies", { "Name", "City" }, /*usesHeaderRow=*/false);
        makeLink(people, 2, companies.id());
        setValue(people, 0, 1, "Ada");
        // Raw and computed text differ here so that a test can tell which of them is shown.
        setValue(companies, 0, 1, "Acme", QString("Acme Computed"));
        setValue(companies, 1, 1, "Beta");
        // Beta comes before Acme, against the order of the table, so the answer shows whether the
        // order of the links is kept.
        addLinks(graph, record(people, 0), field(people, 2), { record(companies, 1), record(companies, 0) });
    }

    SpreadsheetSheet people;
    SpreadsheetSheet companies;
    LinkedRecordTargetGraph graph;
};

TEST_F(DisplaySourceTest, AnswersTheSixQuestionsFromTheTables)
{
    const SheetsLinkedRecordDisplaySource source({ people, companies }, graph);

    EXPECT_EQ(source.linkedRecordIDs(record(people, 0), field(people, 2)),
        (QList<QUuid> { record(companies, 1), record(companies, 0) }));
    EXPECT_TRUE(source.linkedRecordIDs(record(people, 1), field(people, 2)).isEmpty());

    EXPECT_EQ(source.columnType(field(people, 2)), SheetColumnType::linkedRecord);
    // This column was given no type. A known field then counts as text, whereas an unknown field
    // has no type at all.
    EXPECT_EQ(source.columnType(field(people, 3)), SheetColumnType::text);
    ASSERT_TRUE(source.linkedRecordOptions(field(people, 2)));
    EXPECT_EQ(source.linkedRecordOptions(field(people, 2))->targetTableID, companies.id());
    EXPECT_FALSE(source.lookupOptions(field(people, 2)));
    EXPECT_FALSE(source.linkedRecordOptions(field(people, 1)));

    // The record id alone leads to its table and from there to the first field. Record 3 has no
    // values, so the answer cannot depend on its cells.
    EXPECT_EQ(source.primaryFieldID(record(companies, 3)), field(companies, 1));
    // Header row: the first record is row 2; without one, row 1. Computed value wins.
    EXPECT_EQ(source.displayValue(record(people, 0), field(people, 1)), "Ada");
    EXPECT_EQ(source.displayValue(record(companies, 0), field(companies, 1)), "Acme Computed");
    EXPECT_EQ(source.displayValue(record(companies, 1), field(companies, 1)), "Beta");
}

TEST_F(DisplaySourceTest, UnknownIdsAndMixedTablesGiveEmptyAnswers)
{
    // A cell exists at the address the people record would give in the companies table.
    companies.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue("Trap"));
    SpreadsheetSheet fieldless = makeTable("Empty", { "Only" });
    // The table keeps its records but has no field ids, so a known record can still lack a primary
    // field.
    fieldless.setFieldIDs({});
    const QUuid fieldlessRecord = record(fieldless, 0);
    const SheetsLinkedRecordDisplaySource source({ people, companies, fieldless }, graph);

    const QUuid unknown = UuidText::createOrdered();
    EXPECT_FALSE(source.columnType(unknown));
    EXPECT_FALSE(source.linkedRecordOptions(unknown));
    EXPECT_FALSE(source.lookupOptions(unknown));
    EXPECT_FALSE(source.primaryFieldID(unknown));
    EXPECT_EQ(source.displayValue(record(people, 0), unknown), "");
    EXPECT_EQ(source.displayValue(unknown, field(people, 1)), "");
    // The record gives row 2 and the field gives column 1. That address holds "Ada" in People and
    // "Trap" in Companies, so settling for either table alone would return wrong text.
    EXPECT_EQ(source.displayValue(record(people, 0), field(companies, 1)), "");
    EXPECT_FALSE(source.primaryFieldID(fieldlessRecord));
}

TEST_F(DisplaySourceTest, WorkbookSourceReadsLinksFromGraphOrRepository)
{
    const QUuid projectID = UuidText::createOrdered();
    int reads = 0;
    const QList<QUuid> stored { record(companies, 0) };
    // Counts its calls and checks that record, field and project arrive in this order. The counter
    // is captured by reference, so the test can read it after each query.
    auto repository = [&](const QUuid& recordID, const QUuid& fieldID, const QUuid& project) {
        ++reads;
        EXPECT_EQ(project, projectID);
        EXPECT_EQ(recordID, record(people, 3));
        EXPECT_EQ(fieldID, field(people, 2));
        return stored;
    };

    // With a graph, its answer is final even when the database would know links.
    const WorkbookDisplaySource withGraph({ people, companies }, projectID, repository, graph);
    EXPECT_TRUE(withGraph.linkedRecordIDs(record(people, 3), field(people, 2)).isEmpty());
    // An empty answer alone could also come from the repository path; the count of zero proves
    // that the repository was not asked.
    EXPECT_EQ(reads, 0);

    const WorkbookDisplaySource withoutGraph({ people, companies }, projectID, repository, std::nullopt);
    EXPECT_EQ(withoutGraph.linkedRecordIDs(record(people, 3), field(people, 2)), stored);
    EXPECT_EQ(reads, 1);
    // Only links come from the repository; cell text is still read from the tables.
    EXPECT_EQ(withoutGraph.displayValue(record(companies, 0), field(companies, 1)), "Acme Computed");

    // The exception must stop inside the source: callers see a record without links instead of an
    // error.
    const WorkbookDisplaySource failing(
        { people, companies }, projectID,
        [](const QUuid&, const QUuid&, const QUuid&) -> QList<QUuid> {
            throw std::runtime_error("database is locked");
        },
        std::nullopt);
    EXPECT_TRUE(failing.linkedRecordIDs(record(people, 0), field(people, 2)).isEmpty());
}

TEST(DisplaySourceIndexTest, LaterTableWinsForRepeatedIds)
{
    SpreadsheetSheet first = makeTable("First", { "Name" });
    SpreadsheetSheet second = makeTable("Second", { "Title", "Name" });
    // Ids belong to columns by position, so column 1 keeps its own id and column 2 takes the id of
    // First's only column. That id now occurs in both tables.
    second.setFieldIDs({ field(second, 1), field(first, 1) });
    setValue(second, 0, 2, "From second");
    const SheetsLinkedRecordDisplaySource source({ first, second }, {});
    const auto location = source.index().fieldLocation(field(first, 1));
    ASSERT_TRUE(location);
    // Sheets are counted from zero and columns from one, so the second id in the second table is
    // at sheet 1, column 2.
    EXPECT_EQ(location->sheetIndex, 1);
    EXPECT_EQ(location->column, 2);
    // The record lives in Second. Had First won the shared id, record and field would be in
    // different tables and the text would be empty.
    EXPECT_EQ(source.displayValue(record(second, 0), field(first, 1)), "From second");
}

} // namespace
