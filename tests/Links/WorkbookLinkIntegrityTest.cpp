/*
 * Checks how broken link and lookup fields of a workbook are turned into text, and how stored
 * record links that no longer fit are dropped. A shared fixture holds two sound tables and their
 * links; a test changes these first, then builds the workbook from them and runs the repair or the
 * pruning on it. The workbook works on its own copies, so the fixture still holds the earlier
 * state to compare with. The repair changes fields and leaves record links alone, so links of a
 * converted field go only when pruning runs after it.
 */
#include "LinkTestTables.h"

#include "Links/WorkbookLinkIntegrity.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// Projects (P) and Tasks (T) linked both ways, with a lookup on each side and links stored in
// the workbook. Each case breaks one thing and says which fields must turn into text.
class LinkIntegrityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        projects = makeTable("Projects", { "Name", "Tasks", "Task names", "Owner" });
        tasks = makeTable("Tasks", { "Title", "Project", "Project name" });
        // The two link fields name each other as inverse, so both tables must exist before either
        // link is made.
        makeLink(projects, 2, tasks.id(), field(tasks, 2), field(tasks, 1));
        makeLookup(projects, 3, field(projects, 2), field(tasks, 1));
        makeLink(tasks, 2, projects.id(), field(projects, 2));
        // A lookup without a target field is sound: the unchanged workbook test expects it to
        // survive.
        makeLookup(tasks, 3, field(tasks, 2), std::nullopt);
        setValue(projects, 0, 1, "Apollo");
        // The values in this column matter once it turns into text: plain text, blanks only, text
        // that reads as a formula, and a number with spaces around it. In the last two, raw and
        // computed values differ, which shows which one is kept.
        setValue(projects, 0, 2, "Fuel, Navigation", QString("Fuel, Navigation"));
        setValue(projects, 1, 2, " ", QString(" "));
        setValue(projects, 2, 2, "raw", QString("=1+1"));
        setValue(projects, 3, 2, "x", QString(" 42 "));
        setValue(tasks, 0, 1, "Fuel");
        setValue(tasks, 1, 1, "Navigation");
        setValue(tasks, 0, 2, "Apollo", QString("Apollo"));
        links
            = { WorkbookRecordLink { record(projects, 0), field(projects, 2), { record(tasks, 0), record(tasks, 1) } },
                  WorkbookRecordLink { record(tasks, 0), field(tasks, 2), { record(projects, 0) } } };
    }

    // Takes the tables and links as they are at the call, so a test must make its changes before
    // calling this.
    Workbook workbook() const { return makeWorkbook({ projects, tasks }, links); }
    bool isText(const Workbook& wb, int table, qint64 column) const
    {
        const SpreadsheetSheet& sheet = wb.sheets().at(table);
        // A field counts as text only when its options are gone as well; a text column with
        // leftover link options fails the check.
        return sheet.columnType(column) == SheetColumnType::text && !sheet.fieldOptions().contains(column);
    }

    SpreadsheetSheet projects, tasks;
    QList<WorkbookRecordLink> links;
};

TEST_F(LinkIntegrityTest, SoundWorkbookComesOutUnchanged)
{
    Workbook wb = workbook();
    const Workbook before = wb;
    EXPECT_FALSE(WorkbookLinkIntegrity::repair(wb));
    EXPECT_EQ(wb, before);
    // A second run must again report no change, and pruning must find nothing to do either.
    EXPECT_FALSE(WorkbookLinkIntegrity::repair(wb));
    EXPECT_FALSE(WorkbookLinkIntegrity::pruneRecordLinks(wb));
    EXPECT_EQ(wb, before);
}

struct BreakCase {
    const char* name;
    std::function<void(SpreadsheetSheet& projects, SpreadsheetSheet& tasks)> breakIt;
    QList<std::pair<int, qint64>> turnedToText; // (table, column): 0 projects, 1 tasks
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

// The fixture's setup runs before each case, so every case breaks freshly built tables and none
// sees the damage of another.
class LinkIntegrityBreakTest : public LinkIntegrityTest, public ::testing::WithParamInterface<BreakCase> { };

TEST_P(LinkIntegrityBreakTest, TurnsExactlyTheBrokenFieldsIntoText)
{
    const BreakCase& c = GetParam();
    c.breakIt(projects, tasks);
    Workbook wb = workbook();
    // The return value must match the list: an empty list means the repair has nothing to report.
    EXPECT_EQ(WorkbookLinkIntegrity::repair(wb), !c.turnedToText.isEmpty());
    // All four derived fields are checked in every case, so a case also fails when a field it does
    // not list is converted.
    const QList<std::pair<int, qint64>> derived { { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 } };
    for (const auto& [table, column] : derived) {
        const bool expectText = c.turnedToText.contains(std::pair<int, qint64> { table, column });
        EXPECT_EQ(isText(wb, table, column), expectText) << "table " << table << " column " << column;
    }
    EXPECT_EQ(wb.recordLinks(), links); // the repair never touches record links
}

// An id that no table or field in these tests has. It stands for a deleted table or field.
const QUuid missingID = QUuid::createUuid();

INSTANTIATE_TEST_SUITE_P(Cases, LinkIntegrityBreakTest,
    ::testing::Values(
        // Both sides of a pair go when one side's target table is missing; the lookups follow.
        BreakCase { "TargetTableMissing",
            [](SpreadsheetSheet& p, SpreadsheetSheet&) { makeLink(p, 2, missingID, field(p, 2)); },
            { { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 } } },
        BreakCase { "NoTargetTable", [](SpreadsheetSheet& p, SpreadsheetSheet&) { makeLink(p, 2, std::nullopt); },
            { { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 } } },
        BreakCase { "NoOptions", [](SpreadsheetSheet&, SpreadsheetSheet& t) { t.mutableFieldOptions().remove(2); },
            { { 1, 2 }, { 1, 3 }, { 0, 2 }, { 0, 3 } } },
        BreakCase { "InverseFieldGone",
            [](SpreadsheetSheet& p, SpreadsheetSheet& t) { makeLink(t, 2, p.id(), missingID); },
            { { 1, 2 }, { 1, 3 }, { 0, 2 }, { 0, 3 } } },
        // Inverse names an existing text field: the link stays (the sides need not agree).
        BreakCase { "InverseIsTextField",
            [](SpreadsheetSheet& p, SpreadsheetSheet& t) {
                // The tasks link no longer names the projects link as its inverse, so it does not
                // go when that one loses its target table. Its lookup stays too, and only the two
                // projects fields turn into text.
                makeLink(t, 2, p.id(), field(p, 4));
                makeLink(p, 2, std::nullopt);
            },
            { { 0, 2 }, { 0, 3 } } },
        // A valid link whose inverse names a third field as its own inverse stays as it is.
        BreakCase { "InverseNamesAThirdField",
            [](SpreadsheetSheet& p, SpreadsheetSheet& t) { makeLink(t, 2, p.id(), field(p, 4)); }, {} },
        BreakCase { "LookupWithoutLinkField",
            [](SpreadsheetSheet& p, SpreadsheetSheet& t) { makeLookup(p, 3, std::nullopt, field(t, 1)); },
            { { 0, 3 } } },
        BreakCase { "LookupFollowsTextField",
            [](SpreadsheetSheet& p, SpreadsheetSheet& t) { makeLookup(p, 3, field(p, 4), field(t, 1)); },
            { { 0, 3 } } },
        BreakCase { "LookupTargetInAnotherTable",
            [](SpreadsheetSheet& p, SpreadsheetSheet&) { makeLookup(p, 3, field(p, 2), field(p, 1)); }, { { 0, 3 } } },
        BreakCase { "LookupWithoutOptions",
            [](SpreadsheetSheet& p, SpreadsheetSheet&) { p.mutableFieldOptions().remove(3); }, { { 0, 3 } } }),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST_F(LinkIntegrityTest, ConvertedColumnKeepsTheTextItShowed)
{
    // The link now points to a table that is not in the workbook, which makes the repair convert
    // the column.
    makeLink(projects, 2, missingID);
    // Read before the repair, so the converted header can be compared with what it was.
    const Cell header = projects.cells().value(CellAddress(1, 2));
    Workbook wb = workbook();
    ASSERT_TRUE(WorkbookLinkIntegrity::repair(wb));
    const SpreadsheetSheet& p = wb.sheets().at(0);
    // The header cell is expected to keep its raw text, with no computed value and with the type
    // inferred from that text.
    EXPECT_EQ(
        p.cells().value(CellAddress(1, 2)), Cell(header.rawValue, std::nullopt, Cell::inferType(header.rawValue)));
    // The text the field showed was its computed value; it becomes the raw value and no computed
    // value remains.
    EXPECT_EQ(cellAt(p, 0, 2), Cell("Fuel, Navigation", std::nullopt, CellType::text));
    EXPECT_FALSE(cellAt(p, 1, 2)); // showed only blanks
    // The raw value was "raw" but the field showed "=1+1". The shown text is kept, so the cell now
    // holds a formula.
    EXPECT_EQ(cellAt(p, 2, 2)->type, CellType::formula);
    // The spaces around 42 are kept in the raw value; the type is whatever the cell rules infer
    // from that same text.
    EXPECT_EQ(cellAt(p, 3, 2)->rawValue, " 42 ");
    EXPECT_EQ(cellAt(p, 3, 2)->type, Cell::inferType(QStringLiteral(" 42 ")));
    EXPECT_FALSE(cellAt(p, 3, 2)->computedValue());
    // The neighbouring name column is not part of the conversion and keeps its value.
    EXPECT_EQ(wb.sheets().at(0).cells().value(CellAddress(rowOf(p, 0), 1)).rawValue, "Apollo");
}

TEST_F(LinkIntegrityTest, MissingDisplayFieldFallsBackToTheDefaultAndKeepsTheLink)
{
    // The display field was an ordinary column of the target table that has been deleted.
    makeLink(projects, 2, tasks.id(), field(tasks, 2), missingID);
    Workbook wb = workbook();
    EXPECT_TRUE(WorkbookLinkIntegrity::repair(wb));
    const SpreadsheetSheet& p = wb.sheets().at(0);
    EXPECT_EQ(p.columnType(2), SheetColumnType::linkedRecord);
    const auto options = p.fieldOptions().value(2).linkedRecord;
    ASSERT_TRUE(options);
    // Only the display field is cleared. The target table, the inverse, the shown cell, the lookup
    // that follows the link and the stored links all stay, and a second repair finds nothing more
    // to do.
    EXPECT_FALSE(options->displayFieldID);
    EXPECT_EQ(options->targetTableID, tasks.id());
    EXPECT_EQ(options->inverseFieldID, field(tasks, 2));
    EXPECT_EQ(cellAt(p, 0, 2), cellAt(projects, 0, 2));
    EXPECT_EQ(p.columnType(3), SheetColumnType::lookup);
    EXPECT_EQ(wb.recordLinks(), links);
    EXPECT_FALSE(WorkbookLinkIntegrity::repair(wb));
}

TEST_F(LinkIntegrityTest, PruningDropsAndTrimsLinksThatNoLongerFit)
{
    SpreadsheetSheet other = makeTable("Other", { "Name" });
    // Holds one target twice and one from another table. Trimming keeps the first of each fitting
    // target in order, so tasks 1, 0, 1 and the foreign record become 1, 0.
    const WorkbookRecordLink repeated { record(projects, 1), field(projects, 2),
        { record(tasks, 1), record(tasks, 0), record(tasks, 1), record(other, 0) } };
    links.append(repeated);
    links.append({ record(projects, 2), field(projects, 2), { record(other, 0) } }); // all in another table
    links.append({ record(projects, 3), field(projects, 2), {} }); // empty
    links.append({ QUuid::createUuid(), field(projects, 2), { record(tasks, 0) } }); // unknown source
    links.append({ record(tasks, 1), field(projects, 2), { record(tasks, 0) } }); // field of another table
    links.append({ record(projects, 0), field(projects, 1), { record(tasks, 0) } }); // not a link field
    links.append({ record(projects, 0), field(projects, 3), { record(tasks, 0) } }); // a lookup field
    // The third table is included so that its record exists; its links must go because the field
    // points to a different table.
    Workbook wb = makeWorkbook({ projects, tasks, other }, links);

    EXPECT_FALSE(WorkbookLinkIntegrity::repair(wb)); // record links are not its business
    EXPECT_EQ(wb.recordLinks(), links);
    EXPECT_TRUE(WorkbookLinkIntegrity::pruneRecordLinks(wb));
    // Of the seven added links one survives, trimmed, and the six others are dropped whole. The
    // survivors keep their stored order.
    const QList<WorkbookRecordLink> expected { links.at(0), links.at(1),
        WorkbookRecordLink { record(projects, 1), field(projects, 2), { record(tasks, 1), record(tasks, 0) } } };
    EXPECT_EQ(wb.recordLinks(), expected);
    // What is left fits, so a second run reports no change.
    EXPECT_FALSE(WorkbookLinkIntegrity::pruneRecordLinks(wb));

    Workbook noLinks = makeWorkbook({ projects, tasks });
    EXPECT_FALSE(WorkbookLinkIntegrity::pruneRecordLinks(noLinks));
}

TEST_F(LinkIntegrityTest, LinksOfAFieldTurnedIntoTextArePrunedAfterTheRepair)
{
    // The tasks link loses its table, and the projects link goes with it because its inverse is no
    // longer a link.
    makeLink(tasks, 2, missingID);
    Workbook wb = workbook();
    ASSERT_TRUE(WorkbookLinkIntegrity::repair(wb));
    // Straight after the repair the links still name fields that are now text; the pruning below
    // is what removes them.
    EXPECT_EQ(wb.recordLinks(), links);
    EXPECT_TRUE(WorkbookLinkIntegrity::pruneRecordLinks(wb));
    EXPECT_TRUE(wb.recordLinks().isEmpty()); // both sides became text
}

} // namespace
