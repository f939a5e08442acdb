/*
 * Makes the same edits to a SheetCells and to a plain std::map and demands the same answers from
 * both, then covers copies, equality, a cell's optional extras, whole-column moves and a column
 * reader. apply performs one edit on the two containers, and expectSame compares them through
 * size, iteration and lookup. Many cases put rows on both sides of 512 and 1024, because cells are
 * stored in blocks and the edges need their own coverage. expectSame looks at raw text, so
 * computed values, styles and AI results are checked through cell and sheet equality instead.
 */
#include "Model/SheetCells.h"
#include "Model/CellExtrasPointer.h"
#include "Model/SheetColumnReader.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <vector>

using namespace zavovoz;

namespace {

// The ends of the qint64 range, so that any row arithmetic inside the container meets its extreme
// inputs.
constexpr qint64 maxRow = std::numeric_limits<qint64>::max();
constexpr qint64 minRow = std::numeric_limits<qint64>::min();

using Reference = std::map<CellAddress, QString>;

// One edit for apply. The text is read by insert and assign; it defaults to empty so that remove,
// take and erase steps can leave it out.
struct Step {
    enum class Kind { insert, assign, remove, take, erase } kind;
    qint64 row;
    qint64 column;
    const char* text = "";
};

// Every cell is visited once, and what iteration, lookup and size report is what the plain
// map holds.
void expectSame(const SheetCells& cells, const Reference& reference)
{
    // A failed ASSERT leaves this helper but not the calling test, so later steps of a case still
    // run.
    ASSERT_EQ(cells.size(), qsizetype(reference.size()));
    EXPECT_EQ(cells.isEmpty(), reference.empty());
    std::set<CellAddress> seen;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        // The set refuses a key it already holds, which turns a cell visited twice into a failure.
        EXPECT_TRUE(seen.insert(it.key()).second) << it.key().a1Reference().toStdString();
        const auto expected = reference.find(it.key());
        // This must stop the helper on an unknown key, because the next line dereferences the
        // found entry.
        ASSERT_NE(expected, reference.end()) << it.key().row << "," << it.key().column;
        EXPECT_EQ(it.value().rawValue, expected->second);
    }
    // The visited keys were all found in the reference, so equal counts mean that iteration
    // skipped none.
    EXPECT_EQ(seen.size(), reference.size());
    // Now the other way round: start from the expected addresses and reach the cells by lookup
    // rather than by iteration.
    for (const auto& [address, text] : reference) {
        EXPECT_TRUE(cells.contains(address));
        EXPECT_EQ(cells.value(address).rawValue, text);
        ASSERT_NE(cells.constFind(address), cells.constEnd());
        EXPECT_EQ(cells.constFind(address).key(), address);
    }
}

// Applies one step to both containers and checks what the operation itself returns. The reference
// must change along with the cells, since expectSame runs right after.
void apply(SheetCells& cells, Reference& reference, const Step& step)
{
    const CellAddress address = CellAddress::unclamped(step.row, step.column);
    const QString text = QString::fromLatin1(step.text);
    switch (step.kind) {
    case Step::Kind::insert:
        cells.insert(address, Cell(text));
        reference[address] = text;
        break;
    case Step::Kind::assign:
        // operator[] creates a missing cell, which the "assign creates" case relies on, and the
        // reference map does the same.
        cells[address].rawValue = text;
        reference[address] = text;
        break;
    case Step::Kind::remove:
        // std::map::erase returns 0 or 1, so the comparison also covers a miss: the second remove
        // of row 512 must return false.
        EXPECT_EQ(cells.remove(address), reference.erase(address) == 1);
        break;
    case Step::Kind::take: {
        // Taken before the entry is erased. A take that finds nothing must give a cell with empty
        // raw text.
        const bool had = reference.count(address) == 1;
        EXPECT_EQ(cells.take(address).rawValue, had ? reference[address] : QString());
        reference.erase(address);
        break;
    }
    case Step::Kind::erase: {
        const auto found = cells.find(address);
        // An erase step has to name an existing cell, as the end iterator cannot be erased.
        ASSERT_NE(found, cells.end());
        const auto next = cells.erase(found);
        reference.erase(address);
        // Which cell comes next is left open, but it must be one that still exists. The reference
        // entry is already gone, so an iterator left on the erased cell would make at() throw.
        if (next != cells.end()) {
            EXPECT_EQ(cells.value(next.key()).rawValue, reference.at(next.key()));
        }
        break;
    }
    }
}

using StepKind = Step::Kind;

TEST(SheetCells, OperationsMatchAPlainMap)
{
    // In "last cell of a block" the sizes run 1, 2, 3, 2, 1, 2: row 600 is erased, (1, 1) is
    // taken, and row 601 then goes in where row 600 was the sole cell.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases {
        { "one cell", { { StepKind::insert, 1, 1, "a" } } },
        { "block edges",
            { { StepKind::insert, 511, 1, "a" }, { StepKind::insert, 512, 1, "b" }, { StepKind::insert, 513, 1, "c" },
                { StepKind::insert, 1023, 2, "d" }, { StepKind::insert, 1024, 2, "e" } } },
        { "overwrite",
            { { StepKind::insert, 512, 3, "a" }, { StepKind::insert, 512, 3, "b" },
                { StepKind::assign, 512, 3, "c" } } },
        { "assign creates", { { StepKind::assign, 700, 1, "x" }, { StepKind::assign, 1, 700, "y" } } },
        { "remove across edges",
            { { StepKind::insert, 511, 1, "a" }, { StepKind::insert, 512, 1, "b" }, { StepKind::remove, 511, 1 },
                { StepKind::remove, 512, 1 }, { StepKind::remove, 512, 1 }, { StepKind::insert, 513, 1, "c" } } },
        { "last cell of a block",
            { { StepKind::insert, 1, 1, "a" }, { StepKind::insert, 600, 1, "b" }, { StepKind::insert, 1, 2, "c" },
                { StepKind::erase, 600, 1 }, { StepKind::take, 1, 1 }, { StepKind::insert, 601, 1, "d" } } },
        { "erase through",
            { { StepKind::insert, 3, 1, "a" }, { StepKind::insert, 3, 2, "b" }, { StepKind::insert, 2000, 1, "c" },
                { StepKind::erase, 3, 1 }, { StepKind::erase, 3, 2 }, { StepKind::erase, 2000, 1 } } },
        { "large and unclamped rows",
            { { StepKind::insert, maxRow, 1, "max" }, { StepKind::insert, maxRow - 511, 1, "near" },
                { StepKind::insert, 0, 1, "zero" }, { StepKind::insert, -1, 1, "minus" },
                { StepKind::insert, minRow, 2, "min" }, { StepKind::insert, 1'000'000'000'000, 5, "t" },
                { StepKind::remove, -1, 1 } } },
        { "take missing", { { StepKind::take, 5, 5 }, { StepKind::remove, 5, 5 }, { StepKind::insert, 5, 5, "v" } } },
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        SheetCells cells;
        Reference reference;
        for (const Step& step : steps) {
            apply(cells, reference, step);
            // Comparing after every step pins a failure to the edit that caused it, and catches
            // errors that a later step would hide.
            expectSame(cells, reference);
        }
    }
}

TEST(SheetCells, ACopyKeepsItsCellsWhenTheOriginalChanges)
{
    SheetCells original;
    Reference reference;
    // Fills 4500 cells over several blocks. With columns 1 to 3 the text row * 10 + column is
    // unique, so (5, 1) holds "51" and a misplaced cell shows up.
    for (qint64 row = 1; row <= 1500; ++row) {
        for (qint64 column = 1; column <= 3; ++column) {
            const QString text = QString::number(row * 10 + column);
            original.insert(CellAddress(row, column), Cell(text));
            reference[CellAddress(row, column)] = text;
        }
    }
    // Each entry writes through a different operation, and each must detach shared data before
    // changing it. The "extras" edit leaves the raw text "22" alone, so there the inequality below
    // rests on the computed value.
    const std::vector<std::pair<const char*, std::function<void(SheetCells&)>>> edits {
        { "insert", [](SheetCells& c) { c.insert(CellAddress(5, 1), Cell(QStringLiteral("new"))); } },
        { "assign", [](SheetCells& c) { c[CellAddress(700, 2)].rawValue = QStringLiteral("new"); } },
        { "iterator write",
            [](SheetCells& c) { c.find(CellAddress(1500, 3)).value().rawValue = QStringLiteral("new"); } },
        { "extras", [](SheetCells& c) { c[CellAddress(2, 2)].setComputedValue(QStringLiteral("7")); } },
        { "remove", [](SheetCells& c) { c.remove(CellAddress(513, 1)); } },
        { "take", [](SheetCells& c) { c.take(CellAddress(1, 1)); } },
        { "erase", [](SheetCells& c) { c.erase(c.cbegin()); } },
        { "removeIf",
            [](SheetCells& c) { c.removeIf([](const SheetCells::iterator& it) { return it.key().column == 2; }); } },
        { "clear", [](SheetCells& c) { c.clear(); } },
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Both copies are made before the edit, so a write that leaked through shared data would
        // show in copy or in original.
        SheetCells copy = original;
        SheetCells edited = original;
        edit(edited);
        EXPECT_NE(edited, original);
        expectSame(copy, reference);
        expectSame(original, reference);
    }
}

TEST(SheetCells, EqualityFollowsTheContentsNotTheHistory)
{
    SheetCells forward;
    SheetCells backward;
    for (qint64 row = 1; row <= 1100; row += 7)
        forward.insert(CellAddress(row, row % 3 + 1), Cell(QString::number(row)));
    for (qint64 row = 1100; row >= 1; --row) {
        // Selects the rows that forward used, 1, 8, 15 up to 1100, in descending order.
        if ((row - 1) % 7 == 0)
            backward.insert(CellAddress(row, row % 3 + 1), Cell(QString::number(row)));
    }
    EXPECT_EQ(forward, backward);

    SheetCells changed = forward;
    // Row 8 went to column 8 % 3 + 1 = 3, so this cell exists and operator[] adds nothing that
    // would itself break equality.
    changed[CellAddress(8, 3)].setAiResult(std::nullopt);
    EXPECT_EQ(changed, forward); // clearing an absent member changes nothing
    changed[CellAddress(8, 3)].setComputedValue(QStringLiteral("x"));
    EXPECT_NE(changed, forward);
    changed[CellAddress(8, 3)].setComputedValue(std::nullopt);
    EXPECT_EQ(changed, forward);

    // A block emptied and refilled elsewhere leaves no trace.
    SheetCells grown = forward;
    // Row 5000 and column 9 lie outside the filled area of rows 1 to 1100 and columns 1 to 3, so
    // the container has to grow for this one cell.
    grown.insert(CellAddress(5000, 9), Cell(QStringLiteral("far")));
    EXPECT_NE(grown, forward);
    grown.remove(CellAddress(5000, 9));
    EXPECT_EQ(grown, forward);
    EXPECT_NE(SheetCells(), forward);
    EXPECT_EQ(SheetCells(), SheetCells(QHash<CellAddress, Cell>()));
}

// Extras are shared between copies of a cell until one of them is changed. The steps below set,
// clear, assign and move them, and check each time that the other holders keep what they had.
TEST(SheetCells, APlainCellHoldsOnlyItsTextTypeAndOnePackedHandle)
{
    // The sanitizer build widens the handle to a whole pointer its leak checker can follow.
    EXPECT_EQ(sizeof(Cell), sizeof(CellText) + sizeof(void*) * (CellExtrasPointer::packed ? 1 : 2));
    Cell plain(QStringLiteral("12"));
    Cell rich = plain;
    rich.setComputedValue(QStringLiteral("13"));
    EXPECT_EQ(plain.computedValue(), std::nullopt);
    EXPECT_EQ(rich.computedValue(), QStringLiteral("13"));
    Cell copy = rich;
    // copy shares the computed value with rich at this point, so adding a style must give it
    // extras of its own.
    copy.setStyle(CellStyle());
    EXPECT_FALSE(rich.style().has_value());
    EXPECT_TRUE(copy.style().has_value());
    // Emptied extras go, and the copies that still share the old ones keep them.
    Cell cleared = copy;
    // After the first call the style still keeps the extras alive; the second removes the last
    // member, and the cell must then equal one that never had any.
    cleared.setComputedValue(std::nullopt);
    cleared.setStyle(std::nullopt);
    EXPECT_EQ(cleared, plain);
    EXPECT_EQ(copy.computedValue(), QStringLiteral("13"));
    Cell survivor = rich;
    // rich gives up its extras here while survivor still holds them.
    rich = plain;
    EXPECT_EQ(survivor.computedValue(), QStringLiteral("13"));
    // The move replaces extras that survivor already holds with those of copy, which carry a style
    // as well as "13".
    survivor = std::move(copy);
    EXPECT_TRUE(survivor.style().has_value());
    EXPECT_EQ(survivor.computedValue(), QStringLiteral("13"));
}

TEST(SheetCells, WholeColumnsMoveAsBlocksAndComeBackUnchanged)
{
    // Cells in several block rows and columns, one column left empty, one past the others.
    SheetCells cells;
    Reference reference;
    // Makes 25 cells. Column 4 is the empty one and column 40 stands far from the rest.
    for (const qint64 row : { qint64(1), qint64(2), qint64(511), qint64(512), qint64(1500) }) {
        for (const qint64 column : { qint64(1), qint64(2), qint64(3), qint64(5), qint64(40) }) {
            const std::string text = std::to_string(row) + ":" + std::to_string(column);
            cells.insert(CellAddress(row, column), Cell(QString::fromStdString(text)));
            reference[CellAddress(row, column)] = QString::fromStdString(text);
        }
    }
    const SheetCells original = cells;

    struct Case {
        qint64 column;
        qsizetype removed;
    };
    // Taking column 4 removes no cell but still shifts columns 5 and 40 to the left, while column
    // 41 lies past everything and leaves the sheet as it was.
    for (const Case& c : { Case { 1, 5 }, Case { 2, 5 }, Case { 4, 0 }, Case { 40, 5 }, Case { 41, 0 } }) {
        SCOPED_TRACE(c.column);
        SheetCells shrunk = original;
        const SheetCells removed = shrunk.takeColumn(c.column);
        Reference left;
        Reference taken;
        for (const auto& [address, text] : reference) {
            // Taken cells keep their own address. Of the others, those to the right move down by
            // one: with column 4 taken, 40 becomes 39 and 3 stays.
            if (address.column == c.column)
                taken[address] = text;
            else
                left[CellAddress(address.row, address.column > c.column ? address.column - 1 : address.column)] = text;
        }
        ASSERT_EQ(removed.size(), c.removed);
        expectSame(removed, taken);
        expectSame(shrunk, left);
        expectSame(original, reference); // the copy it came from is untouched

        // Inserting reopens the gap before it fills it, so even an empty result for column 4 must
        // push 39 back to 40.
        shrunk.insertColumn(c.column, removed);
        expectSame(shrunk, reference);
        EXPECT_EQ(shrunk, original);
    }

    // Opening an empty column moves the later ones right; cells of other columns in the
    // content are not taken.
    SheetCells opened = original;
    // The old column 3 becomes column 4, so "512:3" is found at (512, 4), and column 2 does not
    // move. One cell is added although the content holds two.
    opened.insertColumn(3,
        SheetCells { { CellAddress(7, 3), Cell(QStringLiteral("new")) },
            { CellAddress(7, 9), Cell(QStringLiteral("ignored")) } });
    EXPECT_EQ(opened.size(), original.size() + 1);
    EXPECT_EQ(opened.value(CellAddress(7, 3)).rawValue, QStringLiteral("new"));
    EXPECT_EQ(opened.value(CellAddress(512, 4)).rawValue, QStringLiteral("512:3"));
    EXPECT_EQ(opened.value(CellAddress(2, 2)).rawValue, QStringLiteral("2:2"));
    EXPECT_FALSE(opened.contains(CellAddress(7, 9)));
}

// A column reader answers as a lookup does for rows in any order: ascending runs with gaps,
// rows at and across block edges, rows asked twice, rows going back, empty and negative rows,
// next to columns that are denser, sparser or empty.
TEST(SheetColumnReaderTest, AnswersAsLookupsInEveryOrder)
{
    // Column 2 has two rows out of three, column 3 every seventh and column 5 every one from -3 to
    // 1600; columns 1 and 6 stay empty.
    SheetCells cells;
    for (qint64 row = -3; row <= 1600; ++row) {
        if (row % 3 != 0)
            cells.insert(CellAddress::unclamped(row, 2), Cell(QStringLiteral("b%1").arg(row)));
        if (row % 7 == 0)
            cells.insert(CellAddress::unclamped(row, 3), Cell(QStringLiteral("c%1").arg(row)));
        cells.insert(CellAddress::unclamped(row, 5), Cell(QStringLiteral("e%1").arg(row)));
    }
    // Starts before the first filled row and runs on past the last.
    std::vector<qint64> ascending;
    for (qint64 row = -5; row <= 1700; ++row)
        ascending.push_back(row);
    std::vector<qint64> gaps;
    for (qint64 row = -5; row <= 1700; row += 5)
        gaps.push_back(row);
    // The third order steps over block edges; the fourth repeats row 4, goes back below zero,
    // jumps to 1600 and returns to 3; the last begins past the end and then goes back.
    const std::vector<std::vector<qint64>> orders = { ascending, gaps, { 510, 511, 512, 513, 1023, 1024, 1025, 1536 },
        { 4, 4, 5, 2, 1, 0, -1, 1600, 3 }, { 1601, 1602, 0 } };
    for (const qint64 column : { 1, 2, 3, 5, 6 }) {
        for (const std::vector<qint64>& order : orders) {
            // Each order gets a new reader, so no position remembered from the previous order can
            // help or disturb it.
            SheetColumnReader reader(cells, column);
            for (const qint64 row : order) {
                const Cell* expected = cells.cell(CellAddress::unclamped(row, column));
                const Cell* read = reader.cell(row);
                // Compares pointers, so the reader must return the very cell stored in the sheet,
                // and null where there is none.
                ASSERT_EQ(read, expected) << "column " << column << " row " << row;
                EXPECT_EQ(reader.rawValue(row), expected ? expected->rawValue.toString() : QString());
            }
        }
    }
}

} // namespace
