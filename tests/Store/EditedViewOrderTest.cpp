/*
 * Edits a table step by step and checks that the sorted and filtered windows read from a
 * TableDataSource match an order computed from scratch. The fixture saves a table of 6000 records,
 * loads it back and has the column indexes built; the tests then edit copies of it. After an edit,
 * the same expected order is held against the source that followed the edits, a newly made source
 * and the order the source holds; the indexes are compared with whole orders of their own. The
 * indexes are one shared object, so they must be prepared for a table and their builds awaited
 * before a comparison relies on them.
 */
#include "EventLoopWait.h"
#include "StoreFixture.h"
#include "TestSupport/ViewOrderCases.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Window/SheetSortIndexes.h"
#include "Store/Data/TableDataSource.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace zavovoz::testing {
namespace {

// Large enough that its views are ordered from memory with column indexes, as a loaded
// project's are.
constexpr qint64 records = 6000;

// Supplies a table whose columns mix ties, texts among numbers and gaps, since these are the
// places where a followed order could drift from a computed one.
class EditedViewOrderTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base comes first, because the repository used below belongs to it.
        StoreFixture::SetUp();
        // Column 1 names (case, accents, digit runs, ties; every 13th empty), column 2 numbers
        // with many ties (every 17th a text, every 19th empty), column 3 a note no view reads.
        // Every 97th record holds nothing.
        const QStringList names = sortCaseNames();
        SpreadsheetSheet::CellMap cells;
        for (qint64 row = 1; row <= records; ++row) {
            // Leaves 61 of the 6000 records without a cell; they test where blank records go.
            if (row % 97 == 0)
                continue;
            if (row % 13 != 0)
                cells.insert(CellAddress(row, 1), Cell::fromRawValue(names[row % names.size()]));
            // The numbers repeat every 50 rows: row 10 gives 70 % 50 = 20, and so does row 60, so
            // such ties must fall in a fixed order. Row 17 holds the text n/a, row 19 nothing.
            if (row % 19 != 0)
                cells.insert(CellAddress(row, 2),
                    Cell::fromRawValue(row % 17 == 0 ? QStringLiteral("n/a") : QString::number((row * 7) % 50)));
            cells.insert(CellAddress(row, 3), Cell::fromRawValue(QStringLiteral("note %1").arg(row)));
        }
        SheetView view = SheetView::makeDefault();
        const QUuid viewID = view.id;
        const SpreadsheetSheet table(QUuid::createUuid(), QStringLiteral("Table"), cells, records, 3, {},
            { { 1, SheetColumnType::text }, { 2, SheetColumnType::number }, { 3, SheetColumnType::text } }, {}, {}, {},
            false, { view }, viewID);
        projectID = repository->createProject(Workbook(1, QStringLiteral("Rows"), { table }, 0, {}, {}));
        // The tests work on what the repository gives back, not on the table built above, so the
        // record ids are the ones a source reads from the same project.
        loaded = repository->loadWorkbook(projectID).activeSheet();
        SheetSortIndexes::shared().prepare(loaded);
        // Builds run in the background; without the wait a test could start before the indexes are
        // there.
        SheetSortIndexes::shared().waitForBuilds();
    }

    // Asks for 40 rows from the given place and waits for the answer. The returned window carries
    // its own offset, and callers must compare against that, not against the row they asked for.
    TableDataWindow read(TableDataSource& source, qint64 from, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, const SpreadsheetSheet& table) const
    {
        QFuture<TableDataWindow> future = source.window(from, from + 40, filters, sorts, 80, table);
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }));
        return future.result();
    }

    // The view's records computed whole by the view rules, as no index or earlier order has them.
    static QList<QUuid> wholeOrder(
        const SpreadsheetSheet& table, const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
    {
        QList<qint64> rows(table.recordIDs().size(), 0);
        // Numbers the rows on from the first record's row, one for each record id, so that row
        // numbers and ids stay in step.
        std::iota(rows.begin(), rows.end(), table.firstRecordRow());
        const QList<bool> holding = ViewRowRules::rowsHoldData(rows, table);
        QList<qint64> withData;
        QList<qint64> without;
        // Splits the rows and keeps their order within both parts. Blank records stay out of the
        // filter and the sort.
        for (qsizetype i = 0; i < rows.size(); ++i)
            (holding[i] ? withData : without).append(rows[i]);
        if (!filters.isEmpty())
            withData = ViewRowRules::rowsMatchingFilters(withData, table, filters);
        QList<qint64> ordered
            = sorts.isEmpty() ? withData : ViewRowRules::sortedRowsHoldingData(withData, table, sorts);
        // Without a filter, blank records follow at the end in table order, whatever the sort
        // direction, so the total stays 6000. With a filter they are left out, and the total is
        // the number of matches.
        if (filters.isEmpty())
            ordered += without;
        QList<QUuid> ids;
        for (const qint64 row : std::as_const(ordered))
            ids.append(*table.recordID(row));
        return ids;
    }

    // The loaded table is the unedited starting point; tests copy it and leave it as it is.
    QUuid projectID;
    SpreadsheetSheet loaded;
};

TEST_F(EditedViewOrderTest, WindowsAfterEachEditAreThoseOfTheOrderComputedWhole)
{
    const auto sort = sortRule;
    const auto filter = filterRule;
    // Covers sorting alone, filtering alone and both together, on the same column and on different
    // ones, because an edit can move a record, take it in or drop it depending on which of these
    // the view uses.
    const QList<ViewCase> views {
        { "by number, descending", {}, { sort(2, ViewSortDirection::descending) } },
        { "by name", {}, { sort(1, ViewSortDirection::ascending) } },
        { "by number, then name", {},
            { sort(2, ViewSortDirection::ascending), sort(1, ViewSortDirection::descending) } },
        { "numbers above 30", { filter(2, ViewFilterOperation::greaterThan, QStringLiteral("30")) }, {} },
        { "numbers above 30, by name", { filter(2, ViewFilterOperation::greaterThan, QStringLiteral("30")) },
            { sort(1, ViewSortDirection::ascending) } },
        { "names with a, by number", { filter(1, ViewFilterOperation::contains, QStringLiteral("a")) },
            { sort(2, ViewSortDirection::descending) } },
    };
    using Edit = std::function<void(SpreadsheetSheet&)>;
    // Captures by value, since the edit is run later, when the arguments are gone.
    const auto set = [](qint64 row, qint64 column, const QString& text) -> Edit {
        return [=](SpreadsheetSheet& table) {
            table.mutableCells().insert(CellAddress(row, column), Cell::fromRawValue(text));
        };
    };
    // Removes the cell itself instead of storing an empty text, which is what makes a record blank
    // once its three cells are gone.
    const auto clear = [](qint64 row, qint64 column) -> Edit {
        return [=](SpreadsheetSheet& table) { table.mutableCells().remove(CellAddress(row, column)); };
    };
    // Writes one block of column 2; paste(1000, 1500) covers rows 1000 to 2499, and row 1000 gets
    // 1000 % 41 = 16.
    const auto paste = [](qint64 from, qint64 count) -> Edit {
        return [=](SpreadsheetSheet& table) {
            for (qint64 row = from; row < from + count; ++row)
                table.mutableCells().insert(CellAddress(row, 2), Cell::fromRawValue(QString::number(row % 41)));
        };
    };
    using Change = ChangeCase<Edit>;
    // The changes build on one another within a view, so their order matters: writing 49 to row 10
    // a second time is a change without effect only because the first entry already put it there.
    // Row 10 first goes from 20 to 49, which also brings it into the views of numbers above 30;
    // row 5999 goes from 43 to 7 and leaves them.
    const QList<Change> changes {
        { "a number up across many", { set(10, 2, QStringLiteral("49")) } },
        { "a number down across many", { set(4000, 2, QStringLiteral("-5")) } },
        { "a number to empty", { clear(20, 2) } },
        { "an empty number filled", { set(19, 2, QStringLiteral("31")) } },
        { "a number turned text", { set(30, 2, QStringLiteral("zzz")) } },
        { "a text turned number", { set(17, 2, QStringLiteral("12")) } },
        { "a tie with many", { set(5999, 2, QStringLiteral("7")) } },
        { "a name across many", { set(2, 1, QStringLiteral("item 100")) } },
        { "a note no view reads", { set(500, 3, QStringLiteral("changed")) } },
        { "the same text again", { set(10, 2, QStringLiteral("49")) } },
        { "a record emptied", { clear(40, 1), clear(40, 2), clear(40, 3) } },
        { "an empty record filled", { set(97, 2, QStringLiteral("33")) } },
        { "into a filter and out of another", { set(41, 2, QStringLiteral("45")), set(42, 1, QStringLiteral("xyz")) } },
        { "undo of the last", { clear(41, 2), set(42, 1, loaded.rawValue(42, 1)) } },
        { "several at once",
            { set(100, 1, QStringLiteral("Äpfel")), set(200, 2, QStringLiteral("0")), clear(300, 1),
                set(400, 2, QStringLiteral("1e3")) } },
        { "a paste of many rows", { paste(1000, 1500) } },
    };

    for (const ViewCase& view : views) {
        SCOPED_TRACE(view.name);
        // Each view starts again from the unedited table, so a failure in one does not depend on
        // the edits made under another.
        SpreadsheetSheet table = loaded;
        // The shared indexes last followed the edited table of the view before, so they are
        // brought back to this content first.
        SheetSortIndexes::shared().prepare(table);
        SheetSortIndexes::shared().waitForBuilds();
        // One source follows every edit, as the grid's does.
        TableDataSource followed(*repository, projectID, table.id());
        // Gives the source an order before the first edit, so that there is something to follow.
        read(followed, 0, view.filters, view.sorts, table);
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            for (const Edit& edit : change.edits)
                edit(table);
            // Computed after the edits of this change have been made, and used for all the
            // comparisons of the view below.
            const QList<QUuid> expected = wholeOrder(table, view.filters, view.sorts);
            const qint64 total = expected.size();
            // Reads the start, the middle and the last 40 rows: with 6000 records these are 0,
            // 3000 and 5960. The clamp to 0 keeps the last one valid when a filter leaves fewer
            // than 40.
            for (const qint64 from : { qint64(0), total / 2, std::max<qint64>(total - 40, 0) }) {
                const TableDataWindow window = read(followed, from, view.filters, view.sorts, table);
                EXPECT_EQ(window.totalRowCount, total);
                // Must stop the test when it fails, because the loop below indexes the expected
                // order by these places.
                ASSERT_LE(window.offset + window.rows.size(), total);
                for (qsizetype i = 0; i < window.rows.size(); ++i)
                    ASSERT_EQ(window.rows[i].id, expected[window.offset + i]) << "at " << window.offset + i;
            }
            // The column indexes followed the edit (a paste of many rows is built anew), and a
            // view asked for afresh is the same.
            if (change.edits.size() == 1 && QByteArray(change.name).startsWith("a paste"))
                SheetSortIndexes::shared().waitForBuilds();
            // Both column indexes are checked whichever view is being read, so one that lagged
            // behind is noticed even where the view does not use it.
            for (const QList<ViewSortRule>& by : { QList<ViewSortRule> { sort(1, ViewSortDirection::ascending) },
                     QList<ViewSortRule> { sort(2, ViewSortDirection::descending) } }) {
                // The places count from 0 into the table's record ids; they are not row numbers.
                const std::optional<std::vector<qint32>> indexed
                    = SheetSortIndexes::shared().sortedPlaces(table, by.first());
                ASSERT_TRUE(indexed.has_value());
                // An index knows no filter, so its order is compared with the unfiltered one,
                // blank records included.
                const QList<QUuid> whole = wholeOrder(table, {}, by);
                ASSERT_EQ(qsizetype(indexed->size()), whole.size());
                for (qsizetype position = 0; position < whole.size(); ++position)
                    ASSERT_EQ(table.recordIDs().at((*indexed)[size_t(position)]), whole[position]) << "at " << position;
            }
            // This source has no earlier order to go by. If it agrees with the expected order but
            // the followed one does not, the error lies in following the edits.
            TableDataSource fresh(*repository, projectID, table.id());
            const TableDataWindow freshWindow = read(fresh, total / 2, view.filters, view.sorts, table);
            EXPECT_EQ(freshWindow.totalRowCount, total);
            for (qsizetype i = 0; i < freshWindow.rows.size(); ++i)
                ASSERT_EQ(freshWindow.rows[i].id, expected[freshWindow.offset + i]) << "at " << freshWindow.offset + i;
            // The whole order the source holds for the selection is the same.
            const std::optional<HeldTableRecordOrder> held = followed.heldOrder();
            // The held order spans the whole view and not just the windows read so far, so it is
            // compared at each position.
            ASSERT_TRUE(held.has_value());
            ASSERT_EQ(held->size(), total);
            for (qsizetype position = 0; position < total; ++position)
                ASSERT_EQ(held->recordAt(position), expected[position]) << "at " << position;
        }
    }
}

// Contents published one after another (a pass's chunks) ask for windows before the read of
// the one before has come back: each is still one the column indexes follow to, so its sorted
// window walks them instead of sorting every record, and nothing is built anew on the way.
TEST_F(EditedViewOrderTest, AWindowAskedWhileTheOneBeforeIsReadHasItsContentFollowedByTheColumnIndexes)
{
    const QList<ViewSortRule> byName { sortRule(1, ViewSortDirection::ascending) };
    SpreadsheetSheet table = loaded;
    TableDataSource source(*repository, projectID, table.id());
    read(source, 0, {}, byName, table);
    // The edits below touch column 1 alone, so the texts of column 3 have no reason to be made
    // again. Holding the pointer also keeps that memory in use, so a rebuilt object could not turn
    // up at the same address and pass the comparison at the end.
    const std::shared_ptr<const SheetSortIndexes::ColumnTexts> untouched
        = SheetSortIndexes::shared().columnTexts(table, 3);
    ASSERT_TRUE(untouched);
    QList<QFuture<TableDataWindow>> asked;
    // Each round changes one name and asks at once, without waiting, so the later contents can
    // arrive while earlier reads are under way. Rows 5, 6 and 7 become Zebra 5, Zebra 6 and Zebra
    // 7.
    for (const qint64 row : { 5, 6, 7 }) {
        table.mutableCells().insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Zebra %1").arg(row)));
        asked.append(source.window(0, 40, {}, byName, 80, table));
    }
    // Waits for the three reads together; their order of finishing does not matter.
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(
            asked.cbegin(), asked.cend(), [](const QFuture<TableDataWindow>& f) { return f.isFinished(); });
    }));
    SheetSortIndexes::shared().waitForBuilds();
    // The table now holds all three edits, so the index must have followed to the last content and
    // not stopped at one in between.
    const std::optional<std::vector<qint32>> indexed = SheetSortIndexes::shared().sortedPlaces(table, byName.first());
    ASSERT_TRUE(indexed.has_value());
    const QList<QUuid> whole = wholeOrder(table, {}, byName);
    ASSERT_EQ(qsizetype(indexed->size()), whole.size());
    for (qsizetype position = 0; position < whole.size(); ++position)
        ASSERT_EQ(table.recordIDs().at((*indexed)[size_t(position)]), whole[position]) << "at " << position;
    // Compares the objects themselves, not their texts: equal texts in a new object would mean
    // that the column had been built again.
    EXPECT_EQ(SheetSortIndexes::shared().columnTexts(table, 3).get(), untouched.get());
}

} // namespace
} // namespace zavovoz::testing
