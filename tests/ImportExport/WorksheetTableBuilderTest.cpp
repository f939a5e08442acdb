/*
 * Checks how a grid of loose worksheet cells becomes a table. Tests build cells with grid(), hand
 * them to the static calls of WorksheetTableBuilder and compare what comes back. detectHeaderRow
 * finds the header row and its columns, detectedTable packs that block to row 1 and column 1 and
 * rewrites its formulas, and plainTable takes the cells as they stand when no block is found.
 */
#include "ImportExport/WorksheetTableBuilder.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Cells from rows of texts; row r (from 1) and column c (from 1) of the grid, empty texts skipped.
QHash<CellAddress, Cell> grid(const QList<QStringList>& rows)
{
    QHash<CellAddress, Cell> cells;
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                cells.insert(CellAddress(int(r) + 1, int(c) + 1), Cell::fromRawValue(rows[r][c]));
    return cells;
}

// A missing address gives a default cell, so a gap and a cell with empty text look the same here.
QList<QStringList> textsOf(const SpreadsheetSheet& sheet, int rows, int columns)
{
    QList<QStringList> texts;
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= columns; ++c)
            row.append(sheet.cells().value(CellAddress(r, c)).rawValue);
        texts.append(row);
    }
    return texts;
}

// expected holds the header row and the first and last column of the block, counted from 1;
// nullopt means that no row qualifies.
struct DetectionCase {
    const char* label;
    QList<QStringList> rows;
    std::optional<HeaderRowDetection> expected;
};

TEST(WorksheetTableBuilder, DetectsHeaderRows)
{
    // The filled share of the covered span decides: 3 of 5 passes, 2 of 5 fails. The confirming
    // row need not be the next one: with five headers the row of two cells is passed over and the
    // row of three confirms. Cells outside the header's columns do not count, so A and B lose to x
    // and y.
    const DetectionCase cases[] = {
        { "title above headers", { { "Report" }, {}, { "A", "B", "C", "D" }, { "1", "2", "3", "4" } },
            HeaderRowDetection { 3, 1, 4 } },
        { "three of five is dense enough", { { "A", "", "C", "", "E" }, { "1", "", "2", "", "3" } },
            HeaderRowDetection { 1, 1, 5 } },
        { "two of five is not", { { "A", "", "", "", "E" }, { "x", "y" }, { "1", "2" } },
            HeaderRowDetection { 2, 1, 2 } },
        { "five headers need three below", { { "A", "B", "C", "D", "E" }, { "1", "2" }, { "1", "2", "3" } },
            HeaderRowDetection { 1, 1, 5 } },
        { "two headers need two below", { { "", "A", "B" }, { "", "1", "2" } }, HeaderRowDetection { 1, 2, 3 } },
        { "nothing below confirms", { { "A", "B", "C" } }, std::nullopt },
        { "single cells only", { { "a" }, { "b" }, { "c" } }, std::nullopt },
        { "text below lies outside the span", { { "A", "B" }, { "", "", "x", "y" }, { "", "", "1", "2" } },
            HeaderRowDetection { 2, 3, 4 } },
    };
    for (const DetectionCase& c : cases)
        EXPECT_EQ(WorksheetTableBuilder::detectHeaderRow(grid(c.rows)), c.expected) << c.label;

    QList<QStringList> deep;
    for (int i = 0; i < 30; ++i)
        deep.append({ QStringLiteral("note %1").arg(i) });
    deep.append(QStringList { "A", "B" });
    deep.append(QStringList { "1", "2" });
    EXPECT_FALSE(WorksheetTableBuilder::detectHeaderRow(grid(deep))) << "the 31st occupied row is no candidate";

    // A confirming row far below the first rows still counts, and an earlier candidate
    // confirmed only there wins over a later one confirmed at once.
    const auto tall = [](QList<QStringList> top, const QStringList& farBelow) {
        // The notes put one cell per row in column 1, too few to confirm a header or to be one.
        // After a one-row top they take rows 2 to 201, and farBelow lands in row 202.
        for (int i = 0; i < 200; ++i)
            top.append({ QStringLiteral("note %1").arg(i) });
        top.append(farBelow);
        return grid(top);
    };
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(WorksheetTableBuilder::detectHeaderRow(tall({ { "A", "B", "C" } }, { "1", "2", "3" })),
        (HeaderRowDetection { 1, 1, 3 }));
    EXPECT_EQ(WorksheetTableBuilder::detectHeaderRow(
                  tall({ { "", "", "", "A", "B" }, { "X", "Y" }, { "1", "2" } }, { "", "", "", "1", "2" })),
        (HeaderRowDetection { 1, 4, 5 }));
    // With an empty last row nothing confirms the header in columns 4 and 5, so the X, Y row,
    // confirmed by row 3, is chosen.
    EXPECT_EQ(
        WorksheetTableBuilder::detectHeaderRow(tall({ { "", "", "", "A", "B" }, { "X", "Y" }, { "1", "2" } }, {})),
        (HeaderRowDetection { 2, 1, 2 }));
}

TEST(WorksheetTableBuilder, PacksTheDetectedBlock)
{
    // The header in row 3 covers columns 2 to 4. Row 5 has text only in column 5, so it is
    // dropped, and rows 3, 4 and 6 become 1, 2 and 3.
    const auto cells = grid({ { "Sales report" }, {}, { "", "Item", "Qty", "Price" },
        { "", "Chair", "2", "40", "side note" }, { "", "", "", "", "only outside" }, { "", "Lamp", "1", "12.5" } });
    const auto table = WorksheetTableBuilder::detectedTable("Sales", cells);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->name(), "Sales");
    EXPECT_TRUE(table->usesHeaderRow());
    EXPECT_EQ(table->columnCountHint(), 3);
    EXPECT_EQ(table->rowCountHint(), 32);
    EXPECT_EQ(table->fieldIDs().size(), 3);
    EXPECT_EQ(textsOf(*table, 4, 4),
        (QList<QStringList> { { "Item", "Qty", "Price", "" }, { "Chair", "2", "40", "" }, { "Lamp", "1", "12.5", "" },
            { "", "", "", "" } }));
    // Three rows of three cells: this also rules out stored empty cells, which textsOf cannot
    // show.
    EXPECT_EQ(table->cells().size(), 9);
    EXPECT_EQ(table->columnTypes().value(2), SheetColumnType::number);
    EXPECT_EQ(table->columnTypes().value(3), SheetColumnType::number);
    EXPECT_FALSE(table->columnTypes().contains(1));
}

TEST(WorksheetTableBuilder, MovesFormulaReferencesWithTheBlock)
{
    // The block moves from B3 to A1, two rows up and one column left, so C4 becomes B2 and D5
    // becomes C3.
    const auto cells = grid({ { "Budget 2024" }, {}, { "", "Item", "Cost", "Double" }, { "", "Rent", "100", "=C4*2" },
        { "", "Food", "50", "=C5*2" }, { "", "Total", "=SUM(C4:C5)", "=D4+D5" } });
    const auto table = WorksheetTableBuilder::detectedTable("Budget", cells);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->cells().value(CellAddress(2, 3)).rawValue, "=B2*2");
    EXPECT_EQ(table->cells().value(CellAddress(3, 3)).rawValue, "=B3*2");
    EXPECT_EQ(table->cells().value(CellAddress(4, 2)).rawValue, "=SUM(B2:B3)");
    EXPECT_EQ(table->cells().value(CellAddress(4, 3)).rawValue, "=C2+C3");
}

TEST(WorksheetTableBuilder, FormulaReferencesFollowRowsAcrossDroppedRows)
{
    // Row 5 is empty inside the block and is dropped; rows after it move up by one more.
    const auto cells = grid({ { "Title" }, { "Item", "Cost", "Share" }, { "Rent", "100", "=B3/$B$9" },
        { "Food", "50", "=B4/$B$9" }, { "", "", "", "aside" }, { "Fun", "30", "=B6/$B$9" }, {}, {},
        { "Total", "=SUM(B3:B8)", "=SUM(C8:C3)+\"B3\"&{Cost}" }, { "After", "=B12+A1" } });
    const auto table = WorksheetTableBuilder::detectedTable("Budget", cells);
    ASSERT_TRUE(table);
    const auto raw = [&](qint64 row, qint64 column) { return table->cells().value(CellAddress(row, column)).rawValue; };
    EXPECT_EQ(raw(4, 1), "Fun");
    // Kept rows 2, 3, 4, 6, 9 and 10 become 1 to 6, so $B$9 turns into $B$5 and keeps its dollar
    // signs.
    EXPECT_EQ(raw(2, 3), "=B2/$B$5");
    EXPECT_EQ(raw(4, 3), "=B4/$B$5");
    // Row 8 is dropped, so the range ends at the last kept row before it: row 6, now row 4.
    EXPECT_EQ(raw(5, 2), "=SUM(B2:B4)");
    // A reversed range stays reversed, with C8 still treated as its lower end. The quoted B3 and
    // the name in braces are left alone.
    EXPECT_EQ(raw(5, 3), "=SUM(C4:C2)+\"B3\"&{Cost}");
    // Row 12 lies two past the block's last row, 10, so it becomes 6 + 2 = 8.
    EXPECT_EQ(raw(6, 2), "=B8+A1"); // past the block keeps its distance; above it meets row 1
}

TEST(WorksheetTableBuilder, PlainTableKeepsEveryCell)
{
    auto cells = grid({ { "a" }, {}, { "", "b" } });
    // A cell of blanks is no reason to drop anything: the plain table must still equal the input,
    // this cell included.
    cells.insert(CellAddress(5, 1), Cell::fromRawValue("  "));
    EXPECT_FALSE(WorksheetTableBuilder::detectedTable("Notes", cells));
    const SpreadsheetSheet plain = WorksheetTableBuilder::plainTable("Notes", cells);
    EXPECT_EQ(plain.cells(), cells);
    EXPECT_FALSE(plain.usesHeaderRow());
    EXPECT_EQ(plain.rowCountHint(), 52);
    EXPECT_EQ(plain.columnCountHint(), 2);
    EXPECT_EQ(plain.recordIDs().size(), 52);
    EXPECT_EQ(plain.views().size(), 1);
    EXPECT_EQ(plain.activeViewID(), plain.views()[0].id);

    QHash<CellAddress, Cell> tall;
    tall.insert(CellAddress(40, 3), Cell::fromRawValue("x"));
    // The row hint grows with the data: 52 when the last cell is in row 5, 60 when it is in row
    // 40.
    EXPECT_EQ(WorksheetTableBuilder::plainTable("T", tall).rowCountHint(), 60);
}

} // namespace
