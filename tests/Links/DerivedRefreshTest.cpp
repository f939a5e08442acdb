/*
 * Exercises LinkedRecordDerivedRefresh::refresh, which rewrites the stored text of link and lookup
 * cells after links have changed. The fixture's graph already holds the new links while the cells
 * still show the old text, so the graph supplies the new text and the change tells which records
 * are touched. refresh edits the workbook in place and returns, for each table id, the addresses
 * of the derived cells it changed. Formulas that read those cells are recomputed as well, even in
 * another table, but are not reported.
 */
#include "LinkTestTables.h"

#include "Formula/FormulaEngineRegistry.h"
#include "Links/LinkedRecordDerivedRefresh.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

using Change = LinkedRecordDerivedRefresh::RelationshipChange;

// Companies.Employees and People.Company are each other's inverse; both tables have lookups
// through them. Ada (p0) moves from Zeta (c2) to Acme (c0) and Beta (c1); Bob (p1) stays at Beta.
class DerivedRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both tables must exist before any link is made, because each link names a field id of
        // the other table.
        companies = makeTable("Companies", { "Name", "Employees", "Employee names" });
        people = makeTable("People", { "Name", "Notes", "Company", "Company name", "Broken lookup" });
        makeLink(companies, 2, people.id(), field(people, 3));
        makeLookup(companies, 3, field(companies, 2), field(people, 1));
        makeLink(people, 3, companies.id(), field(companies, 2));
        makeLookup(people, 4, field(people, 3), field(companies, 1));
        // A newly created id matches no column, so this lookup has no link field to go through.
        makeLookup(people, 5, UuidText::createOrdered(), field(companies, 1));
        setValue(companies, 0, 1, "Acme");
        setValue(companies, 1, 1, "Beta");
        setValue(companies, 2, 1, "Zeta");
        setValue(people, 0, 1, "Ada");
        setValue(people, 1, 1, "Bob");
        // Stored text from before the change.
        setValue(people, 0, 3, "Zeta", QString("Zeta"));
        setValue(people, 0, 4, "Zeta", QString("Zeta"));
        setValue(people, 0, 5, "old", QString("old"));
        // Bob's text disagrees with his link to Beta on purpose: a refresh that touched his record
        // would replace "stale", so its survival proves he was left alone.
        setValue(people, 1, 3, "stale", QString("stale"));
        setValue(companies, 1, 2, "Bob", QString("Bob"));
        setValue(companies, 2, 2, "Ada", QString("Ada"));
        setValue(companies, 2, 3, "Ada", QString("Ada"));

        // Bob is linked before Ada, and the tests expect Beta's employees in that order, "Bob,
        // Ada".
        addTwoWayLinks(graph, record(people, 1), field(people, 3), { record(companies, 1) }, field(companies, 2));
        addTwoWayLinks(graph, record(people, 0), field(people, 3), { record(companies, 0), record(companies, 1) },
            field(companies, 2));
        // Index 0 is Companies and index 1 is People in all calls to sheet, shown and address.
        // Refreshes change the workbook, while the companies and people members go on serving as
        // the source of ids.
        workbook = makeWorkbook({ companies, people });
        // The former target Zeta is listed before the new ones. The graph no longer leads from Ada
        // to Zeta, so only this list tells the refresh that Zeta's cells are out of date.
        change = Change { record(people, 0), field(people, 3), { record(companies, 2) },
            { record(companies, 0), record(companies, 1) } };
    }

    const SpreadsheetSheet& sheet(int index) const { return workbook.sheets().at(index); }
    // position counts records from zero and rowOf turns it into a sheet row, while columns count
    // from one.
    QString shown(int table, qsizetype position, qint64 column) const
    {
        return sheet(table).displayValue(rowOf(sheet(table), position), column);
    }
    CellAddress address(int table, qsizetype position, qint64 column) const
    {
        return CellAddress(rowOf(sheet(table), position), column);
    }

    SpreadsheetSheet companies, people;
    LinkedRecordTargetGraph graph;
    Workbook workbook;
    Change change;
};

TEST_F(DerivedRefreshTest, RewritesLinkInverseAndLookupCellsOfTouchedRecords)
{
    const auto result = LinkedRecordDerivedRefresh::refresh(workbook, { change }, graph);

    EXPECT_EQ(shown(1, 0, 3), "Acme, Beta");
    EXPECT_EQ(shown(1, 0, 4), "Acme, Beta");
    EXPECT_FALSE(cellAt(sheet(1), 0, 5)); // its link field is gone: the cell is removed
    EXPECT_EQ(shown(1, 1, 3), "stale"); // Bob was not touched by the change
    EXPECT_EQ(shown(0, 0, 2), "Ada");
    EXPECT_EQ(shown(0, 0, 3), "Ada");
    EXPECT_EQ(shown(0, 1, 2), "Bob, Ada");
    EXPECT_EQ(shown(0, 1, 3), "Bob, Ada");
    EXPECT_FALSE(cellAt(sheet(0), 2, 2)); // the former target lost its only link
    EXPECT_FALSE(cellAt(sheet(0), 2, 3));

    const auto derived = cellAt(sheet(1), 0, 3);
    ASSERT_TRUE(derived);
    // A derived cell carries the same text as raw and computed value, so it reads the same through
    // either.
    EXPECT_EQ(*derived, Cell("Acme, Beta", QString("Acme, Beta"), CellType::text));

    // A removed cell counts as changed, which is why column 5 is listed. Companies has six
    // addresses: two derived columns for each of Acme, Beta and Zeta.
    const QSet<CellAddress> peopleChanged { address(1, 0, 3), address(1, 0, 4), address(1, 0, 5) };
    const QSet<CellAddress> companiesChanged { address(0, 0, 2), address(0, 0, 3), address(0, 1, 2), address(0, 1, 3),
        address(0, 2, 2), address(0, 2, 3) };
    EXPECT_EQ(result.size(), 2);
    EXPECT_EQ(result.value(people.id()), peopleChanged);
    EXPECT_EQ(result.value(companies.id()), companiesChanged);

    // Nothing left to rewrite: the same refresh again changes no cell and reports nothing.
    const Workbook refreshed = workbook;
    EXPECT_TRUE(LinkedRecordDerivedRefresh::refresh(workbook, { change }, graph).isEmpty());
    EXPECT_EQ(workbook, refreshed);
}

TEST_F(DerivedRefreshTest, RecomputesFormulasThatReadRewrittenCells)
{
    // The sheet is edited as a copy and must be put back into the workbook before the refresh. The
    // column count is raised first, so column 6 is included when identifiers are ensured.
    SpreadsheetSheet withFormula = workbook.sheets().at(1);
    withFormula.setColumnCountHint(6);
    withFormula.ensureStableIdentifiers();
    withFormula.mutableCells().insert(CellAddress(1, 6), Cell::fromRawValue("Shout"));
    withFormula.mutableCells().insert(
        CellAddress(rowOf(withFormula, 0), 6), Cell("=UPPER({Company})", QString("ZETA")));
    // The right result for Bob's stored text would be "STALE", so a needless recomputation would
    // show up as a changed value.
    withFormula.mutableCells().insert(
        CellAddress(rowOf(withFormula, 1), 6), Cell("=UPPER({Company})", QString("unchanged")));
    workbook.mutableSheets()[1] = withFormula;

    const auto result = LinkedRecordDerivedRefresh::refresh(workbook, { change }, graph);
    EXPECT_EQ(shown(1, 0, 6), "ACME, BETA");
    EXPECT_EQ(shown(1, 1, 6), "unchanged"); // depends on nothing that changed
    EXPECT_FALSE(result.value(people.id()).contains(address(1, 0, 6))); // only derived cells are reported
}

TEST_F(DerivedRefreshTest, CarriesRewrittenCellsOnToRollupsOfOtherTables)
{
    SpreadsheetSheet withSize = workbook.sheets().at(1);
    withSize.setColumnCountHint(6);
    withSize.ensureStableIdentifiers();
    withSize.mutableCells().insert(CellAddress(1, 6), Cell::fromRawValue("Size"));
    // The formula reads a lookup cell, not a link cell. "Zeta" has 4 characters, the old result,
    // and "Acme, Beta" has 4 + 2 + 4 = 10, the new one.
    withSize.mutableCells().insert(CellAddress(rowOf(withSize, 0), 6), Cell("=LEN({Company name})", QString("4")));
    workbook.mutableSheets()[1] = withSize;
    // Reads people through its own links only, so the refresh itself never rewrites it.
    SpreadsheetSheet reports = makeTable("Reports", { "Name", "People", "Sizes" });
    makeLink(reports, 2, people.id());
    setValue(reports, 0, 1, "All");
    setValue(reports, 0, 3, "=SUM({People}.{Size})", QString("4"));
    // Reports links to Ada alone, so its sum equals her Size. The link runs one way and gives
    // People no inverse column.
    addLinks(graph, record(reports, 0), field(reports, 2), { record(people, 0) });
    workbook.mutableSheets().append(reports);
    FormulaEngineRegistry::shared().buildAndStore(reports); // graphs are cached when a project loads

    const auto result = LinkedRecordDerivedRefresh::refresh(workbook, { change }, graph);
    EXPECT_EQ(shown(1, 0, 6), "10"); // "Acme, Beta"
    // The change passes through three steps: Ada's lookup text, then her Size of 10, then the sum
    // in Reports, whose stored 4 has to give way.
    EXPECT_EQ(shown(2, 0, 3), "10");
    EXPECT_FALSE(result.contains(reports.id())); // recomputed formulas are not reported
}

TEST_F(DerivedRefreshTest, EmptyAndUnknownChangesChangeNothing)
{
    const Workbook before = workbook;
    EXPECT_TRUE(LinkedRecordDerivedRefresh::refresh(workbook, {}, graph).isEmpty());
    EXPECT_EQ(workbook, before);

    // Each change has one id that exists nowhere: the first has a real record with an unknown
    // field, the second a real field with an unknown record. Either must be passed over without an
    // error.
    const Change unknownField { record(people, 0), UuidText::createOrdered(), {}, { record(companies, 0) } };
    const Change unknownRecord { UuidText::createOrdered(), field(people, 3), {}, {} };
    EXPECT_TRUE(LinkedRecordDerivedRefresh::refresh(workbook, { unknownField, unknownRecord }, graph).isEmpty());
    EXPECT_EQ(workbook, before);

    // A skipped change does not stop the others.
    const auto result = LinkedRecordDerivedRefresh::refresh(workbook, { unknownField, change }, graph);
    EXPECT_EQ(result.size(), 2);
    EXPECT_EQ(shown(1, 0, 3), "Acme, Beta");
}

// Empty text gives no cell, in keeping with the cells that the refresh removes. Two spaces are not
// empty and still make a text cell. Text such as "=A1" gets the formula type, yet its computed
// value remains the text itself.
TEST(DerivedCellTest, StoresTextAsRawAndComputedWithItsInferredType)
{
    EXPECT_FALSE(LinkedRecordDerivedRefresh::derivedCell(""));
    const struct {
        QString text;
        CellType type;
    } cases[] = { { "Acme", CellType::text }, { "42", CellType::number }, { "=A1", CellType::formula },
        { "  ", CellType::text } };
    for (const auto& c : cases) {
        const auto cell = LinkedRecordDerivedRefresh::derivedCell(c.text);
        ASSERT_TRUE(cell) << c.text.toStdString();
        EXPECT_EQ(cell->rawValue, c.text);
        EXPECT_EQ(cell->computedValue(), c.text);
        EXPECT_EQ(cell->type, c.type) << c.text.toStdString();
        // Derived cells hold text alone: no style, AI result or attachments come with them.
        EXPECT_FALSE(cell->style() || cell->aiResult() || cell->attachments());
    }
}

} // namespace
