/*
 * Checks that three shortcuts to a sorted and filtered record order give the result of a
 * computation from scratch: carrying an earlier order over an edit, walking a prepared column
 * index, and carrying that index over an edit while it is still being built. Tables are made in
 * memory, edited as copies, and compared by record ID, or by row number where the index is asked
 * directly. SheetSortIndexes is one shared store that builds in the background, so the tests that
 * use it prepare a table, wait, query, and remove it again before moving on.
 */
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Window/SheetRecordOrder.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/ViewOrderCases.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

// 40 records: column 1 a name (case, accents, digit runs; every seventh empty), column 2 a
// number with ties (every fifth a text, every eleventh empty); record 40 holds nothing.
SpreadsheetSheet numberedTable(bool headerRow)
{
    const QStringList names = sortCaseNames();
    SpreadsheetSheet::CellMap cells;
    // With a header row the records start at row 2. The edits below address records by an index
    // counted from 0, so record 5 is row 7 with a header and row 6 without.
    const qint64 first = headerRow ? 2 : 1;
    if (headerRow) {
        cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
        cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Amount")));
    }
    for (qint64 record = 0; record < 39; ++record) {
        const qint64 row = first + record;
        // Indexes 3, 10, 17, 24, 31 and 38 get no name; the others take the sample names in turn,
        // starting over when the list runs out.
        if (record % 7 != 3)
            cells.insert(CellAddress(row, 1), Cell::fromRawValue(names[record % names.size()]));
        // Indexes 6, 17 and 28 get no amount. Index 17 misses its name as well, so a record
        // holding nothing also lies in the middle of the table.
        if (record % 11 == 6)
            continue;
        // Index 1 gives 3 % 8 = 3 and index 25 gives 75 % 8 = 3, a tie; index 4 gives the text n/a
        // in a number column.
        cells.insert(CellAddress(row, 2),
            Cell::fromRawValue(record % 5 == 4 ? QStringLiteral("n/a") : QString::number((record * 3) % 8)));
    }
    SheetView view = SheetView::makeDefault();
    const QUuid viewID = view.id;
    // The row count is one more than the rows filled above: 40 without a header, 41 with one. That
    // makes the last row a record without cells.
    return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("T"), cells, first + 39, 2, {},
        { { 1, SheetColumnType::text }, { 2, SheetColumnType::number } }, {}, {}, {}, headerRow, { view }, viewID);
}

// Keeps the order of the records, so comparing two of these lists checks both which records are in
// and where they stand.
QList<QUuid> ids(const TableRecordOrder& order)
{
    QList<QUuid> found;
    for (const TableOrderedRecord& record : order.records)
        found.append(record.id);
    return found;
}

// Runs the edits against the views, with and without a header row. The order from before the edit
// is passed to updated(), and its result must match order() run on the edited table.
TEST(ViewOrderUpdateTest, AnOrderUpdatedByEditsIsTheOrderComputedAfresh)
{
    const auto sort = sortRule;
    const auto filter = filterRule;
    const QList<ViewCase> views {
        { "unsorted", {}, {} },
        { "by name", {}, { sort(1, ViewSortDirection::ascending) } },
        { "by number, then name", {},
            { sort(2, ViewSortDirection::descending), sort(1, ViewSortDirection::ascending) } },
        { "names with a", { filter(1, ViewFilterOperation::contains, QStringLiteral("A")) }, {} },
        { "no match", { filter(2, ViewFilterOperation::greaterThan, QStringLiteral("1e9")) }, {} },
        { "names with a, by number", { filter(1, ViewFilterOperation::contains, QStringLiteral("a")) },
            { sort(2, ViewSortDirection::ascending) } },
    };
    using Edit = std::function<void(SpreadsheetSheet&, qint64 first)>;
    // The arguments are captured by value because the edit runs long after this call has returned.
    // The first record row is passed in only then, so one list of edits serves both table layouts.
    auto set = [](qint64 record, qint64 column, const QString& text) -> Edit {
        return [=](SpreadsheetSheet& table, qint64 first) {
            table.mutableCells().insert(CellAddress(first + record, column), Cell::fromRawValue(text));
        };
    };
    // Takes the cell out of the map instead of storing an empty text in it.
    auto clear = [](qint64 record, qint64 column) -> Edit {
        return [=](SpreadsheetSheet& table, qint64 first) {
            table.mutableCells().remove(CellAddress(first + record, column));
        };
    };
    using Change = ChangeCase<Edit>;
    // The edits start from the generated values: index 5 goes from 7 to 500, index 8 from 0 to 3,
    // where it ties with index 1, and index 1 from 3 to a text. The last case changes four records
    // in one step, among them index 3, which had no name, and index 12, which loses its name.
    const QList<Change> changes {
        { "case only", { set(0, 1, QStringLiteral("ALPHA")) } },
        { "accents", { set(2, 1, QStringLiteral("apfel")) } },
        { "a number far up", { set(5, 2, QStringLiteral("500")) } },
        { "a tie with another record", { set(8, 2, QStringLiteral("3")) } },
        { "a number turned text", { set(1, 2, QStringLiteral("abc")) } },
        { "a record emptied", { clear(0, 1), clear(0, 2) } },
        { "an empty record filled", { set(38, 1, QStringLiteral("zeta")), set(38, 2, QStringLiteral("1")) } },
        { "out of a filter and into it", { set(0, 1, QStringLiteral("xyz")), set(1, 1, QStringLiteral("ab")) } },
        { "the same text again", { set(1, 1, QStringLiteral("Beta")) } },
        { "several at once",
            { set(3, 1, QStringLiteral("item 100")), set(4, 2, QStringLiteral("-1")), clear(12, 1),
                set(20, 2, QStringLiteral("7")) } },
    };
    for (const bool headerRow : { false, true }) {
        const SpreadsheetSheet before = numberedTable(headerRow);
        const qint64 first = before.firstRecordRow();
        for (const ViewCase& view : views) {
            // Computed once per view and reused for all the changes, so each of them is measured
            // against the same unedited table.
            const std::optional<TableRecordOrder> previous = SheetRecordOrder::order(before, view.filters, view.sorts);
            ASSERT_TRUE(previous.has_value());
            for (const Change& change : changes) {
                SCOPED_TRACE(
                    ::testing::Message() << (headerRow ? "header row, " : "") << view.name << ", " << change.name);
                // A new copy for each change keeps the edits from adding up. It has to be a copy,
                // since another call of numberedTable would make a table with a different ID.
                SpreadsheetSheet after = before;
                for (const Edit& edit : change.edits)
                    edit(after, first);
                const std::optional<TableRecordOrder> updated
                    = SheetRecordOrder::updated(*previous, before, after, view.filters, view.sorts);
                const std::optional<TableRecordOrder> afresh = SheetRecordOrder::order(after, view.filters, view.sorts);
                ASSERT_TRUE(updated.has_value());
                EXPECT_EQ(ids(*updated), ids(*afresh));
                // The list comparison above does not stop the test when it fails, so the lengths
                // may differ here; the loop ends with the shorter one.
                for (qsizetype i = 0; i < updated->records.size() && i < afresh->records.size(); ++i)
                    EXPECT_EQ(updated->records[i].orderIndex, afresh->records[i].orderIndex);
                EXPECT_EQ(updated->tableID, after.id());
                EXPECT_EQ(updated->source, TableRecordOrderSource::memory);
            }
        }
    }
}

// updated() gives no value when the list of records or the type of the sorted column differs
// between the two tables. A caller has to be ready for that and compute the whole order instead.
TEST(ViewOrderUpdateTest, AnOrderIsComputedWholeWhenRecordsOrTypesChanged)
{
    const SpreadsheetSheet before = numberedTable(false);
    const QList<ViewSortRule> sorts { ViewSortRule { QUuid::createUuid(), 1, ViewSortDirection::ascending } };
    const TableRecordOrder previous = *SheetRecordOrder::order(before, {}, sorts);
    // Only the list of record IDs grows here; the cells stay as they were.
    SpreadsheetSheet grown = before;
    QList<QUuid> recordIDs = grown.recordIDs();
    recordIDs.append(QUuid::createUuid());
    grown.setRecordIDs(recordIDs);
    EXPECT_FALSE(SheetRecordOrder::updated(previous, before, grown, {}, sorts).has_value());
    // The sorted column turns from text to number with its cells untouched, so comparing cells
    // alone would not reveal this change.
    SpreadsheetSheet retyped = before;
    retyped.mutableColumnTypes().insert(1, SheetColumnType::number);
    EXPECT_FALSE(SheetRecordOrder::updated(previous, before, retyped, {}, sorts).has_value());
}

// A view sorted by one column of a table whose column orders are in walks them, filtered or
// not: the same records in the same order as sorting them afresh, either way, with ties,
// values read from the text and texts of one column, blanks and a record holding nothing;
// another content of the table finds no index.
TEST(ViewOrderUpdateTest, AnOrderWalkedFromAColumnIndexIsTheOrderComputedAfresh)
{
    for (const bool headerRow : { true, false }) {
        SCOPED_TRACE(headerRow ? "header row" : "no header row");
        SpreadsheetSheet table = numberedTable(headerRow);
        QList<ViewSortRule> rules;
        for (const qint64 column : { 1, 2 })
            for (const ViewSortDirection direction : { ViewSortDirection::ascending, ViewSortDirection::descending })
                rules.append(ViewSortRule { QUuid::createUuid(), column, direction });
        const QList<QList<ViewFilterRule>> filterSets { {},
            { ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::greaterThan, QStringLiteral("2")) },
            { ViewFilterRule(QUuid::createUuid(), 1, ViewFilterOperation::contains, QStringLiteral("a")) } };
        // These have to be computed before the index is prepared, or order() could walk the index
        // and be compared with itself. Three filter sets times four rules give twelve lists.
        QList<QList<QUuid>> afresh;
        for (const QList<ViewFilterRule>& filters : filterSets)
            for (const ViewSortRule& rule : rules)
                afresh.append(ids(*SheetRecordOrder::order(table, filters, { rule })));

        SheetSortIndexes::shared().prepare(table);
        // The builds run in the background; without this wait the queries below could come before
        // the columns are in.
        SheetSortIndexes::shared().waitForBuilds();
        // Counts through the lists in the order they were appended, so both nested loops must run
        // exactly as the ones above.
        qsizetype i = 0;
        for (const QList<ViewFilterRule>& filters : filterSets)
            for (const ViewSortRule& rule : rules) {
                SCOPED_TRACE(i);
                // Makes sure the index is really there. Without it order() could still return the
                // right records by sorting, and the walk would go untested.
                ASSERT_TRUE(SheetSortIndexes::shared().sortedRows(table, rule).has_value());
                EXPECT_EQ(ids(*SheetRecordOrder::order(table, filters, { rule })), afresh[i]);
                // A window's records cut from the places are the whole order's at those places.
                const std::vector<qint32> places = *SheetRecordOrder::places(table, filters, { rule });
                // slice() takes a start and an end that is not included, mid() a start and a
                // length: 5 to 12 is the seven records from position 5.
                EXPECT_EQ(ids(SheetRecordOrder::slice(table, places, 5, 12)), afresh[i].mid(5, 7));
                ++i;
            }

        // The copy has the same table ID, and the edit is in column 2 while the rule sorts by
        // column 1. The index is refused even so: it belongs to one content of the table, not to
        // an ID or a single column.
        SpreadsheetSheet edited = table;
        edited.mutableCells().insert(CellAddress(edited.firstRecordRow(), 2), Cell::fromRawValue(QStringLiteral("7")));
        EXPECT_FALSE(SheetSortIndexes::shared().sortedRows(edited, rules.first()).has_value());
        // The store outlives the loop pass. After the removal even the unchanged table finds no
        // index.
        SheetSortIndexes::shared().remove({ table.id() });
        EXPECT_FALSE(SheetSortIndexes::shared().sortedRows(table, rules.first()).has_value());
    }
}

// Compares the rows from the index directly with those ViewRowRules sorts, for columns whose sort
// value is not the raw text of the cell.
TEST(ViewOrderUpdateTest, AColumnIndexOrdersComputedValuesAndButtonLabelsAsTheViewSortDoes)
{
    // Column 1 formulas whose computed texts and numbers differ from their raw texts (some
    // not computed yet, some blank), column 2 a button column ordered by its label alone,
    // column 3 numbers with ties; every ninth record holds nothing.
    const QStringList shown { "Zeta", "alpha", "10", "9", "", "  beta ", "Äpfel", "alpha" };
    SpreadsheetSheet::CellMap cells;
    for (qint64 row = 1; row <= 60; ++row) {
        if (row % 9 == 0)
            continue;
        // Picked by row, so row 2 shows 10, row 3 shows 9 and row 4 a blank. Rows divisible by 7
        // get a formula without a computed value instead.
        const QString computed = shown[row % shown.size()];
        cells.insert(CellAddress(row, 1),
            row % 7 == 0 ? Cell::fromRawValue(QStringLiteral("=B%1").arg(row))
                         : Cell(QStringLiteral("=C%1").arg(row), computed));
        // Rows that are 11 apart tie: row 1 gives 5, and row 12 gives 60 % 11 = 5.
        cells.insert(CellAddress(row, 3), Cell::fromRawValue(QString::number((row * 5) % 11)));
    }
    FieldOptions button;
    button.button = ButtonFieldOptions(ButtonFieldAction::sendEmail, QStringLiteral("Send"), std::nullopt, {}, {}, {});
    SheetView view = SheetView::makeDefault();
    const QUuid viewID = view.id;
    const SpreadsheetSheet table(QUuid::createUuid(), QStringLiteral("T"), cells, 60, 3, {},
        { { 1, SheetColumnType::text }, { 2, SheetColumnType::button }, { 3, SheetColumnType::number } }, {}, {},
        { { 2, button } }, false, { view }, viewID);
    SheetSortIndexes::shared().prepare(table);
    SheetSortIndexes::shared().waitForBuilds();

    QList<qint64> rows;
    for (qint64 row = 1; row <= 60; ++row)
        rows.append(row);
    const QList<bool> holding = ViewRowRules::rowsHoldData(rows, table);
    QList<qint64> withData;
    QList<qint64> without;
    // Both lists keep the rows in ascending order, which the expected result below relies on for
    // the records without data.
    for (qsizetype i = 0; i < rows.size(); ++i)
        (holding[i] ? withData : without).append(rows[i]);
    for (const qint64 column : { 1, 2, 3 })
        for (const ViewSortDirection direction : { ViewSortDirection::ascending, ViewSortDirection::descending }) {
            SCOPED_TRACE(column * 10 + int(direction));
            const ViewSortRule rule { QUuid::createUuid(), column, direction };
            // Records holding nothing come last in row order, whether the sort is ascending or
            // descending. A missing index fails here too, since an empty optional never equals a
            // list.
            EXPECT_EQ(SheetSortIndexes::shared().sortedRows(table, rule),
                ViewRowRules::sortedRowsHoldingData(withData, table, { rule }) + without);
        }
    SheetSortIndexes::shared().remove({ table.id() });
}

// Calls follow() at two moments of a running build and compares the resulting orders and texts
// with those of a plain build of the edited table.
TEST(ViewOrderUpdateTest, ColumnsStillBeingBuiltWhenAnEditIsFollowedAreThoseOfTheEditedTable)
{
    // Many columns, so that some are still being built at the moment the edit is followed: once
    // the records holding data are known (orders still to come), and once every order is in
    // (texts still to come). Such an edit used to build everything anew, or leave the columns
    // without texts, and their filters on the long road, until the table was next built whole.
    constexpr qint64 records = 60000;
    constexpr qint64 columns = 8;
    SpreadsheetSheet::CellMap cells;
    // 7919 and 60000 share no factor, so the number differs in every row of a column and the texts
    // come scattered: row 1 gets 7919, row 2 gets 15838, and the last row gets 0.
    for (qint64 row = 1; row <= records; ++row)
        for (qint64 column = 1; column <= columns; ++column)
            cells.insert(CellAddress(row, column),
                Cell::fromRawValue(QStringLiteral("Word %1 %2").arg((row * 7919) % records).arg(column)));
    QMap<qint64, SheetColumnType> types;
    for (qint64 column = 1; column <= columns; ++column)
        types.insert(column, SheetColumnType::text);
    SheetView view = SheetView::makeDefault();
    const QUuid viewID = view.id;
    const SpreadsheetSheet table(QUuid::createUuid(), QStringLiteral("T"), cells, records, columns, {}, types, {}, {},
        {}, false, { view }, viewID);
    // A text moved to the front, a non-ASCII one, and a record emptied.
    SpreadsheetSheet edited = table;
    edited.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("AAA")));
    edited.mutableCells().insert(CellAddress(records, columns), Cell::fromRawValue(QStringLiteral("Émile")));
    // All eight cells of row 30000 have to go for the record to hold nothing, which also changes
    // the set of records holding data.
    for (qint64 column = 1; column <= columns; ++column)
        edited.mutableCells().remove(CellAddress(records / 2, column));
    SheetSortIndexes& indexes = SheetSortIndexes::shared();
    const auto ordersIn = [&] {
        for (qint64 column = 1; column <= columns; ++column)
            if (!indexes.columnOrder(table, column))
                return false;
        return true;
    };
    const auto textsIn = [&] {
        for (qint64 column = 1; column <= columns; ++column)
            if (!indexes.columnTexts(table, column))
                return false;
        return true;
    };
    // A point in the build: reached is polled until it holds, then stillBuilding tells whether the
    // next stage is unfinished. The functions refer to the locals above and must not outlive the
    // test.
    struct Moment {
        const char* name;
        std::function<bool()> reached;
        std::function<bool()> stillBuilding;
    };
    const QList<Moment> moments {
        { "orders being built", [&] { return indexes.recordsHoldingData(table).has_value(); },
            [&] { return !ordersIn(); } },
        { "texts being built", ordersIn, [&] { return !textsIn(); } },
    };
    QStringList missed;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        bool followedMidBuild = false;
        // Whether the moment is caught depends on thread timing, so it is tried up to 20 times and
        // ends with the first hit. Attempts that miss still run all the comparisons.
        for (int attempt = 0; attempt < 20 && !followedMidBuild; ++attempt) {
            indexes.prepare(table);
            // waitForBuilds() would run past the moment wanted here, so the state is polled
            // instead.
            while (!moment.reached())
                QThread::yieldCurrentThread();
            // Has to be asked before follow(), which moves the index on from this table to the
            // edited one.
            followedMidBuild = moment.stillBuilding();
            indexes.follow(table, edited);
            indexes.waitForBuilds();
            // The results are taken out before the index is removed; the shared pointers keep the
            // texts alive after that.
            QList<std::optional<QList<qint64>>> followedOrders;
            QList<std::shared_ptr<const SheetSortIndexes::ColumnTexts>> followedTexts;
            for (qint64 column = 1; column <= columns; ++column) {
                followedOrders.append(indexes.sortedRows(edited, { QUuid(), column, ViewSortDirection::ascending }));
                followedTexts.append(indexes.columnTexts(edited, column));
            }
            // The edited copy shares this ID, so this drops the followed index. Otherwise the next
            // prepare could find it in place, and the result would be compared with itself.
            indexes.remove({ table.id() });

            // What a build of the edited table gives.
            indexes.prepare(edited);
            indexes.waitForBuilds();
            for (qint64 column = 1; column <= columns; ++column) {
                SCOPED_TRACE(column);
                const auto builtOrder = indexes.sortedRows(edited, { QUuid(), column, ViewSortDirection::ascending });
                const std::shared_ptr<const SheetSortIndexes::ColumnTexts> builtTexts
                    = indexes.columnTexts(edited, column);
                ASSERT_TRUE(builtOrder && builtTexts);
                // Columns count from 1 and the lists from 0, hence the shift by one.
                ASSERT_TRUE(followedOrders[column - 1] && followedTexts[column - 1]);
                EXPECT_EQ(*followedOrders[column - 1], *builtOrder);
                EXPECT_EQ(followedTexts[column - 1]->text, builtTexts->text);
                EXPECT_EQ(followedTexts[column - 1]->records, builtTexts->records);
                EXPECT_EQ(followedTexts[column - 1]->sampledStarts, builtTexts->sampledStarts);
                EXPECT_EQ(followedTexts[column - 1]->otherRecords, builtTexts->otherRecords);
            }
            indexes.remove({ edited.id() });
        }
        if (!followedMidBuild)
            missed.append(QString::fromLatin1(moment.name));
    }
    // A build too quick to be caught is no failure, so the test reports itself as skipped and
    // names the moments missed. Failed comparisons from the attempts still count as failures.
    if (!missed.isEmpty())
        GTEST_SKIP() << "built before the edit could be followed: " << missed.join(QStringLiteral(", ")).toStdString();
}

} // namespace
