/*
 * Compares partial and indexed reads of a table's record order with the complete order for the
 * same filters and sorts. The fixture fills one table with values that tie, fail to parse or are
 * missing, and the tests then edit, delete or add records to change the conditions of a read.
 * Heads and slices are held against the same stretch of the whole order, and the read for a single
 * indexed filter against the view's page statement. A reader may decline by returning no value, so
 * each test also says where an answer is required. Rules name their fields by column number, which
 * makes the order in which the fixture adds its fields part of every expectation.
 */
#include "WindowTestProject.h"

#include "Persistence/Repository/PassingRecordOrder.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/TableCellValueWrite.h"
#include "Persistence/Repository/TableRecordOrderHeadReader.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Window/RecordWindowQuery.h"
#include "Support/UuidText.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

// Columns: 1 Name (text), 2 Amount (number), 3 Rank (number), 4 Partner (linked record).
// Amount holds ties (10, " 10 ", 1e1), signed zeros, hex, a plus sign, text that reads as
// no number and empties; Name ties by case, accents and spaces, and holds digit runs; one
// record holds nothing, one is deleted, two share an order index.
class RecordOrderHeadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = project.addTable();
        // The fields are added in the order of the column numbers that sort() and filter() take,
        // so a field inserted between them would shift the meaning of the rules.
        name = project.addField(table, QStringLiteral("Name"), SheetColumnType::text);
        amount = project.addField(table, QStringLiteral("Amount"), SheetColumnType::number);
        rank = project.addField(table, QStringLiteral("Rank"), SheetColumnType::number);
        partner = project.addField(table, QStringLiteral("Partner"), SheetColumnType::linkedRecord);
        // The position of a row is also its index in records. Tests pick records by that number,
        // for example 2 for Gamma, 10 for w and 11 for gone, so new rows belong at the end.
        const QList<QStringList> rows {
            { "Alpha", "10", "1" },
            { "beta", "2.5", "2" },
            { "Gamma", "-3", "1" },
            { "Äpfel", "10", "" },
            { "ápfel", "abc", "3" },
            { "", "", "" },
            { "510", "", "2" },
            { "x", " 10 ", "1" },
            { "y", "-0", "5" },
            { "z", "0", "5" },
            { "w", "1e3", "2" },
            { "gone", "999999", "9" },
            { "v", "0x10", "3" },
            { "u", "+5", "4" },
            { "Alpha", "1e1", "1" },
            { "Item 10", "", "" },
            { "item 9", "", "" },
            { " Apfel ", "", "7" },
        };
        const QList<QUuid> fields { name, amount, rank };
        QList<TableCellValueWrite> writes;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QUuid record = project.addRecord(table);
            records.append(record);
            // An empty string writes no cell at all, so these records test a missing value and not
            // a stored empty text. The sixth row ends up as a record without cells.
            for (qsizetype f = 0; f < fields.size(); ++f)
                if (!rows[r][f].isEmpty())
                    writes.append(TableCellValueWrite { record, fields[f], rows[r][f] });
        }
        project.repository().applyCellValueWrites(
            writes, project.projectID(), project.connection(), QDateTime::currentDateTimeUtc());
        // This record has the largest amount, 999999, so it would lead a descending sort if a
        // reader failed to leave out deleted records.
        project.connection().execute(
            QStringLiteral("UPDATE records SET deleted_at = 5 WHERE id = ?"), { SqlValue::uuid(records[11]) });
        // Record 7 also has the amount and rank of record 0, so sorts by those columns leave the
        // pair tied and a later key has to decide.
        project.connection().execute(
            QStringLiteral("UPDATE records SET order_index = 0 WHERE id = ?"), { SqlValue::uuid(records[7]) });
    }

    static QList<QUuid> ids(const QList<TableOrderedRecord>& ordered)
    {
        QList<QUuid> found;
        for (const TableOrderedRecord& record : ordered)
            found.append(record.id);
        return found;
    }

    // The head is the start of the whole order, record for record, holds the rows asked for
    // (or every record that passes), and counts what the whole order holds.
    void expectHeadOfWholeOrder(
        const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts, qint64 rows, bool mustApply)
    {
        // Names the requested size in failure messages, since the callers run the same view with
        // several sizes.
        SCOPED_TRACE(::testing::Message() << "rows " << rows);
        const TableRecordOrder whole = TableRecordOrderReader::read(table, filters, sorts, project.connection());
        const std::optional<TableRecordOrderHead> head
            = TableRecordOrderHeadReader::read(table, filters, sorts, rows, project.connection());
        // A fatal failure leaves only this helper, and the calling test goes on with its next size
        // or view.
        if (mustApply) {
            ASSERT_TRUE(head.has_value());
        }
        // Declining is allowed when no answer is demanded, and then there is nothing to compare.
        if (!head)
            return;
        EXPECT_EQ(head->order.tableID, table);
        EXPECT_EQ(head->totalCount, whole.records.size());
        // The head may hold more than was asked for, but fewer only if the view itself is shorter:
        // with 17 live records and 20 rows asked for, 17 are enough.
        EXPECT_GE(head->order.records.size(), std::min<qsizetype>(rows, whole.records.size()));
        // The comparison runs over the head's own length, so extra records beyond the requested
        // rows are checked as well.
        EXPECT_EQ(ids(head->order.records), ids(whole.records.mid(0, head->order.records.size())));
        // The flag claims that nothing follows the head, which is true only if it has as many
        // records as the whole order.
        if (head->whole) {
            EXPECT_EQ(head->order.records.size(), whole.records.size());
        }
        // Each record carries its stored row, as a window of the whole order shows it.
        for (qsizetype i = 0; i < head->order.records.size(); ++i) {
            EXPECT_EQ(head->order.records[i].orderIndex, whole.records[i].orderIndex);
            EXPECT_EQ(head->order.records[i].createdAt, whole.records[i].createdAt);
        }
    }

    // 5,000 records more with amounts, ranks and names that repeat; the first half's ids
    // ascend with their rows, the second half's come in no order; every third shares its
    // place in the table's order with the one before.
    void addThousands()
    {
        QList<TableCellValueWrite> writes;
        // The records are inserted by SQL because their ids, places and times have to be chosen
        // here. They are not added to the records member.
        for (int i = 0; i < 5000; ++i) {
            const QUuid record = i < 2500 ? UuidText::createOrdered() : QUuid::createUuid();
            // In the order index, i % 3 / 2 is 1 only for a remainder of 2, so i = 3, 4 and 5 give
            // 103, 104 and 104. Creation times rise while update times fall, so mixing up the two
            // columns would show.
            project.connection().execute(QStringLiteral("INSERT INTO records (id, table_id, order_index, created_at, "
                                                        "updated_at) VALUES (?, ?, ?, ?, ?)"),
                { SqlValue::uuid(record), SqlValue::uuid(table), SqlValue(100.0 + double(i - i % 3 / 2)),
                    SqlValue(qint64(2000 + i)), SqlValue(qint64(9000 - i)) });
            // The amounts run from -50 to 50 and repeat after 101 records; i = 3 gives 111 % 101 -
            // 50 = -40.
            writes.append(TableCellValueWrite { record, amount, QString::number((i * 37) % 101 - 50) });
            writes.append(TableCellValueWrite { record, name, QStringLiteral("Row %1").arg(i % 23) });
            // Every fourth record gets no rank, so missing values occur in large numbers too.
            if (i % 4)
                writes.append(TableCellValueWrite { record, rank, QString::number(i % 5) });
        }
        project.repository().applyCellValueWrites(
            writes, project.projectID(), project.connection(), QDateTime::currentDateTimeUtc());
    }

    static ViewSortRule sort(qint64 column, ViewSortDirection direction)
    {
        return ViewSortRule { QUuid::createUuid(), column, direction };
    }
    static ViewFilterRule filter(qint64 column, ViewFilterOperation operation, const QString& value)
    {
        return ViewFilterRule(QUuid::createUuid(), column, operation, value);
    }

    WindowTestProject project;
    QUuid table, name, amount, rank, partner;
    // Holds the fixture's 18 records in row order, the deleted one included. Records that tests
    // add later are not in it.
    QList<QUuid> records;
};

constexpr auto ascending = ViewSortDirection::ascending;
constexpr auto descending = ViewSortDirection::descending;

TEST_F(RecordOrderHeadTest, TheHeadOfASortedOrFilteredViewIsTheStartOfItsWholeOrder)
{
    struct Case {
        const char* name;
        QList<ViewFilterRule> filters;
        QList<ViewSortRule> sorts;
        // False means that the reader may decline, not that it has to. A head that is given is
        // still compared.
        bool applies; // for the first three rows at least
    };
    // Column 9 belongs to no field, and the filter for amounts above 1e9 matches nothing, so the
    // view is empty and its head must be an empty one with a count of 0.
    const QList<Case> cases {
        { "the table's own order", {}, {}, true },
        { "number descending", {}, { sort(2, descending) }, true },
        { "number ascending", {}, { sort(2, ascending) }, true },
        { "number ties by a second number", {}, { sort(2, ascending), sort(3, descending) }, true },
        { "number ties by text", {}, { sort(2, descending), sort(1, ascending) }, true },
        { "number with many ties", {}, { sort(3, ascending), sort(2, ascending) }, true },
        { "a sort without a field first", {}, { sort(9, ascending), sort(2, descending) }, true },
        { "text first", {}, { sort(1, ascending), sort(2, ascending) }, true },
        { "text descending", {}, { sort(1, descending) }, true },
        { "text ties by a number", {}, { sort(1, descending), sort(3, ascending) }, true },
        { "linked record first", {}, { sort(4, ascending) }, false },
        { "number above", { filter(2, ViewFilterOperation::greaterThan, QStringLiteral("2")) }, {}, true },
        { "text with case and accents", { filter(1, ViewFilterOperation::contains, QStringLiteral("APF")) }, {}, true },
        { "no match", { filter(2, ViewFilterOperation::greaterThan, QStringLiteral("1e9")) }, {}, true },
        { "filtered and sorted by text",
            { filter(1, ViewFilterOperation::contains, QStringLiteral("a")),
                filter(2, ViewFilterOperation::lessThan, QStringLiteral("50")) },
            { sort(1, ascending) }, true },
        { "filtered and sorted by number", { filter(3, ViewFilterOperation::greaterThanOrEqual, QStringLiteral("2")) },
            { sort(2, descending), sort(1, descending) }, true },
        { "a filter the empty text passes", { filter(1, ViewFilterOperation::notContains, QStringLiteral("a")) }, {},
            false },
        { "a filter without a field", { filter(9, ViewFilterOperation::contains, QStringLiteral("a")) }, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes go from a single row to 20, more than the 17 live records, so both a cut order
        // and a complete one are asked for. Beyond three rows no answer is demanded.
        for (const qint64 rows : { 1, 2, 3, 5, 8, 20 })
            expectHeadOfWholeOrder(c.filters, c.sorts, rows, c.applies && rows <= 3);
    }
}

TEST_F(RecordOrderHeadTest, TheHeadOfAViewThatManyRecordsPassIsTheStartOfItsWholeOrder)
{
    // More records than a head keeps to order whole pass these filters: it walks the
    // records in the view's order instead.
    QList<TableCellValueWrite> writes;
    // The amounts above 50 run from 51 to 2599, so 2,549 of the new records pass the number
    // filter, and the new names all contain the searched word apart from its case.
    for (int i = 0; i < 2600; ++i) {
        const QUuid record = project.addRecord(table);
        writes.append(TableCellValueWrite { record, name, QStringLiteral("Row %1").arg(i % 50) });
        writes.append(TableCellValueWrite { record, amount, QString::number(i) });
        // Every third record has no rank and the others share seven values, which makes for long
        // ties and many missing values when a view sorts by rank.
        if (i % 3)
            writes.append(TableCellValueWrite { record, rank, QString::number(i % 7) });
    }
    project.repository().applyCellValueWrites(
        writes, project.projectID(), project.connection(), QDateTime::currentDateTimeUtc());
    // Without a time the mark is cleared, which brings back the record that SetUp deleted.
    const auto setDeleted = [&](std::optional<qint64> at) {
        project.connection().execute(QStringLiteral("UPDATE records SET deleted_at = ? WHERE id = ?"),
            { at ? SqlValue(*at) : SqlValue::null(), SqlValue::uuid(records[11]) });
    };
    const ViewFilterRule many = filter(2, ViewFilterOperation::greaterThan, QStringLiteral("50"));
    const ViewFilterRule texts = filter(1, ViewFilterOperation::contains, QStringLiteral("ROW"));
    // The views cover both filters in the table's own order, sorted by another column and, in the
    // last one, sorted by the filtered column itself. Each new name there is held by 52 records,
    // so a stretch of 40 rows can end inside a tie.
    const QList<std::pair<QList<ViewFilterRule>, QList<ViewSortRule>>> views {
        { { many }, {} },
        { { texts }, {} },
        { { many }, { sort(1, ascending), sort(3, descending) } },
        { { texts }, { sort(2, descending) } },
        { { many }, { sort(3, ascending) } },
        { { texts }, { sort(1, descending) } },
    };
    // The pass without any deleted record comes first and has to undo the deletion made by SetUp.
    // In the second pass the reader may decline, but a head it gives must still be right.
    for (const bool deletedRecord : { false, true }) {
        setDeleted(deletedRecord ? std::optional<qint64>(5) : std::nullopt);
        for (qsizetype v = 0; v < views.size(); ++v) {
            SCOPED_TRACE(::testing::Message() << "view " << v << (deletedRecord ? " with a deleted record" : ""));
            // A deleted record's cells would be counted: the whole order is read then.
            for (const qint64 rows : { 1, 40 })
                expectHeadOfWholeOrder(views[v].first, views[v].second, rows, !deletedRecord);
        }
    }
}

TEST_F(RecordOrderHeadTest, TheWholeOrderOfAViewWithOneIndexedFilterIsTheOrderOfItsStatement)
{
    // Several records share a place in the table's order, and each has times of its own.
    project.connection().execute(QStringLiteral("UPDATE records SET order_index = 2.5 WHERE id IN (?, ?, ?, ?)"),
        { SqlValue::uuid(records[3]), SqlValue::uuid(records[4]), SqlValue::uuid(records[5]),
            SqlValue::uuid(records[13]) });
    // Creation times take only 11 values and so repeat, while update times are unique. Row ids 1
    // and 12, for example, both give 1004 as creation time but 4999 and 4988 as update time.
    project.connection().execute(
        QStringLiteral("UPDATE records SET created_at = 1000 + (rowid * 37) % 11, updated_at = 5000 - rowid"));
    SqliteConnection& connection = project.connection();
    // Loaded once for all phases, which is enough because later steps add records and another
    // table but no field to this one.
    const QList<StoredField> fields = ProjectReader::loadFields(table, connection);
    const QMap<qint64, StoredField> byColumn = TableRecordOrderReader::fieldsByColumn(fields);
    // Every record the view's page statement gives, in its order.
    const auto statementOrder = [&](const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts) {
        // The statement is run directly here and not through the reader, so the derived texts are
        // prepared first.
        TableRecordOrderReader::prepareDerivedTexts(table, fields, filters, sorts, connection);
        const RecordWindowQuery query = RecordWindowQuery::make(table, filters, sorts, byColumn);
        QList<TableOrderedRecord> ordered;
        // The two values added at the end are the limit and the offset. SQLite takes a negative
        // limit as no limit, so the page holds the whole view.
        connection.query(query.pageStatement, query.arguments + QList<SqlValue> { SqlValue(qint64(-1)), SqlValue(0) },
            [&](const SqliteRow& row) { ordered.append(TableRecordOrderReader::orderedRecord(row)); });
        return ordered;
    };
    const auto expectSame = [&](const QList<TableOrderedRecord>& read, const QList<TableOrderedRecord>& expected) {
        // Stops at a difference in ids or length, so the loop below can use one index for both
        // lists.
        ASSERT_EQ(ids(read), ids(expected));
        for (qsizetype i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].orderIndex, expected[i].orderIndex) << i;
            EXPECT_EQ(read[i].createdAt, expected[i].createdAt) << i;
            EXPECT_EQ(read[i].updatedAt, expected[i].updatedAt) << i;
        }
    };
    using Op = ViewFilterOperation;
    // Each of these rules has to be answered when it stands alone. The last one matches no record,
    // and the answer is then an empty list, not a missing one.
    const QList<ViewFilterRule> indexed { filter(2, Op::greaterThan, QStringLiteral("2")),
        filter(2, Op::equals, QStringLiteral("10")), filter(2, Op::lessThanOrEqual, QStringLiteral("0")),
        filter(3, Op::greaterThanOrEqual, QStringLiteral("2")), filter(1, Op::contains, QStringLiteral("a")),
        filter(1, Op::equals, QStringLiteral("apfel")), filter(2, Op::greaterThan, QStringLiteral("1e9")) };
    // The sort by the linked record column is included because this read has to answer it, while a
    // head may decline the same sort.
    const QList<QList<ViewSortRule>> sortings { {}, { sort(1, ascending) },
        { sort(2, descending), sort(1, descending) }, { sort(3, ascending), sort(2, ascending) },
        { sort(4, ascending) } };
    // Rules that no index answers alone: the empty text passes them, or the column has no field.
    const QList<ViewFilterRule> unindexed { filter(1, Op::notContains, QStringLiteral("a")),
        filter(9, Op::contains, QStringLiteral("a")) };
    // First the table's records are most of the file's, so they are read in one pass; then
    // another table's make them few, so the passing ones are looked up by id; then thousands
    // more, half with ids that ascend with their rows and half in no order, are read in one
    // pass again.
    enum class Phase { few, amongMany, thousands };
    // The phases build on each other, since nothing added is removed: first the table's 18
    // records, then the same 18 beside 400 of another table, then 5,018 beside those 400.
    for (const Phase phase : { Phase::few, Phase::amongMany, Phase::thousands }) {
        if (phase == Phase::amongMany) {
            const QUuid other = project.addTable(QStringLiteral("Other"));
            for (int i = 0; i < 400; ++i)
                project.addRecord(other);
        }
        if (phase == Phase::thousands)
            addThousands();
        for (const ViewFilterRule& rule : indexed)
            for (const QList<ViewSortRule>& sorts : sortings) {
                SCOPED_TRACE(::testing::Message() << "phase " << int(phase) << ", column " << rule.column << " "
                                                  << rawValue(rule.operation).toStdString() << " '"
                                                  << rule.value.toStdString() << "', sorts " << sorts.size());
                // This runs before the read under test, so the derived texts are already prepared
                // when PassingRecordOrder is called.
                const QList<TableOrderedRecord> expected = statementOrder({ rule }, sorts);
                const std::optional<QList<TableOrderedRecord>> passing
                    = PassingRecordOrder::read(table, { rule }, sorts, byColumn, connection);
                // A fatal check in the test body itself, so the value is not used below when there
                // is none.
                ASSERT_TRUE(passing.has_value());
                expectSame(*passing, expected);
                // The general reader must give the same order, whichever way it takes to get
                // there.
                expectSame(TableRecordOrderReader::read(table, { rule }, sorts, connection).records, expected);
            }
        // Here declining is the required result, in every phase.
        for (const ViewFilterRule& rule : unindexed)
            EXPECT_FALSE(PassingRecordOrder::read(table, { rule }, {}, byColumn, connection).has_value());
        // Both rules are answered when they stand alone, but two filters together must be
        // declined.
        EXPECT_FALSE(PassingRecordOrder::read(table, indexed.mid(0, 2), {}, byColumn, connection).has_value());
    }
}

TEST_F(RecordOrderHeadTest, AHeadReadAfterAnEditHoldsTheRecordInItsNewPlace)
{
    const QList<ViewSortRule> sorts { sort(2, descending) };
    const std::optional<TableRecordOrderHead> before
        = TableRecordOrderHeadReader::read(table, {}, sorts, 2, project.connection());
    ASSERT_TRUE(before.has_value());
    // The deleted record's 999999 would come before this one if it were still counted.
    EXPECT_EQ(before->order.records.first().id, records[10]); // 1e3
    project.setCell(records[2], amount, QStringLiteral("5000"));
    // The former first record keeps its cell but no longer reads as a number, so it must drop out
    // of the top, while record 2 rises from -3 to 5000.
    project.setCell(records[10], amount, QStringLiteral("not a number"));
    const std::optional<TableRecordOrderHead> after
        = TableRecordOrderHeadReader::read(table, {}, sorts, 2, project.connection());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->order.records.first().id, records[2]);
    EXPECT_FALSE(ids(after->order.records).contains(records[10]));
    // Besides the two edited places, the rest of the head is compared with a freshly read whole
    // order.
    expectHeadOfWholeOrder({}, sorts, 2, true);
    // A record deleted between reads leaves the head and the count.
    project.connection().execute(
        QStringLiteral("UPDATE records SET deleted_at = 7 WHERE id = ?"), { SqlValue::uuid(records[2]) });
    const std::optional<TableRecordOrderHead> deleted
        = TableRecordOrderHeadReader::read(table, {}, sorts, 2, project.connection());
    ASSERT_TRUE(deleted.has_value());
    EXPECT_FALSE(ids(deleted->order.records).contains(records[2]));
    // The edits changed no count, so it goes from 17 to 16 with this deletion.
    EXPECT_EQ(deleted->totalCount, after->totalCount - 1);
    // Two records are now marked deleted, and the head is still demanded. With few records passing
    // the filter, a deletion mark is no reason to decline.
    expectHeadOfWholeOrder({ filter(2, ViewFilterOperation::greaterThan, QStringLiteral("2")) }, sorts, 2, true);
}

TEST_F(RecordOrderHeadTest, AStretchFarDownAViewIsTheSameStretchOfItsWholeOrder)
{
    // Names and numbers repeat in groups, so ties run across the entries stepped over; every
    // fifth record has no amount, and two records share a place in the table's order.
    QList<TableCellValueWrite> writes;
    QList<QUuid> added;
    for (int i = 0; i < 300; ++i) {
        const QUuid record = project.addRecord(table);
        added.append(record);
        // The 300 records fall into 12 names of 25 records each, so sorting by name puts a tie
        // around most starting points.
        writes.append(TableCellValueWrite { record, name, QStringLiteral("Group %1").arg((i * 7) % 12) });
        if (i % 5)
            writes.append(TableCellValueWrite { record, amount, QString::number((i * 13) % 9) });
        // Only four ranks for 300 records, 75 for each, to which the fixture's own ranks add a
        // few.
        writes.append(TableCellValueWrite { record, rank, QString::number(i % 4) });
    }
    project.repository().applyCellValueWrites(
        writes, project.projectID(), project.connection(), QDateTime::currentDateTimeUtc());
    project.connection().execute(QStringLiteral("UPDATE records SET order_index = 100 WHERE id IN (?, ?)"),
        { SqlValue::uuid(added[90]), SqlValue::uuid(added[150]) });
    // While a record is marked deleted the indexes hold its cells among the live ones.
    EXPECT_FALSE(TableRecordOrderHeadReader::readSlice(table, {}, {}, 100, 140, project.connection()));
    // Removing the row itself, not just marking it, lifts the condition that made the slice above
    // unavailable. The table now has 17 + 300 = 317 records, none of them marked.
    project.connection().execute(QStringLiteral("DELETE FROM records WHERE id = ?"), { SqlValue::uuid(records[11]) });
    // Whether some slice past the entries a slice reads before its rows is given.
    enum class Applies { yes, no, somewhere };
    struct Case {
        const char* name;
        QList<ViewFilterRule> filters;
        QList<ViewSortRule> sorts;
        Applies applies;
    };
    const QList<Case> cases {
        { "the table's own order", {}, {}, Applies::yes },
        { "text ascending", {}, { sort(1, ascending) }, Applies::yes },
        { "text descending, ties by a number", {}, { sort(1, descending), sort(3, ascending) }, Applies::yes },
        { "number ascending, ties by text", {}, { sort(2, ascending), sort(1, descending) }, Applies::yes },
        { "number descending", {}, { sort(2, descending) }, Applies::yes },
        // Ties of about eighty records: only rows near the end of one are given.
        { "number with long ties", {}, { sort(3, ascending), sort(2, ascending) }, Applies::somewhere },
        { "linked record first", {}, { sort(4, ascending) }, Applies::no },
        { "filtered", { filter(2, ViewFilterOperation::greaterThan, QStringLiteral("2")) }, {}, Applies::no },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableRecordOrder whole = TableRecordOrderReader::read(table, c.filters, c.sorts, project.connection());
        qsizetype applied = 0;
        // The starts 63, 64 and 65 lie on both sides of the bound used for counting below. 316 is
        // the last record, so 7 rows from there give one, and 400 is past the end, where a slice
        // has to be empty.
        for (const qint64 from : { 0, 1, 63, 64, 65, 97, 120, 150, 200, 250, 300, 316, 400 }) {
            for (const qint64 size : { 1, 7, 40 }) {
                // The slice takes its end as a position, just past the last row, while mid() below
                // takes a length.
                const auto slice = TableRecordOrderHeadReader::readSlice(
                    table, c.filters, c.sorts, from, from + size, project.connection());
                // A declined slice is not a failure by itself; the count after the loops decides
                // whether too many were declined.
                if (!slice)
                    continue;
                SCOPED_TRACE(::testing::Message() << "rows " << from << " to " << from + size);
                EXPECT_EQ(slice->offset, from);
                // The count is that of the whole view, not of the slice, and has to hold even for
                // a slice past the end.
                EXPECT_EQ(slice->totalCount, whole.records.size());
                EXPECT_EQ(ids(slice->records), ids(whole.records.mid(from, size)));
                for (qsizetype i = 0; i < slice->records.size(); ++i)
                    EXPECT_EQ(slice->records[i].orderIndex, whole.records[from + i].orderIndex);
                // Slices that start at 64 or before are compared but not counted, since they do
                // not show that the reader can step over entries far down a view.
                applied += from > 64 ? 1 : 0;
            }
        }
        // For a yes, one given slice beyond row 64 is enough, and for a no there must be none.
        // With long ties the outcome is left open, so only the contents of the given slices are
        // checked.
        if (c.applies != Applies::somewhere) {
            EXPECT_EQ(applied > 0, c.applies == Applies::yes) << applied;
        }
    }
}

} // namespace
