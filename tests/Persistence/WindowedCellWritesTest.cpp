/*
 * Checks what a batch of cell writes leaves in the project file: typed columns, stamps, versions,
 * appended records, and nothing at all when the batch fails, is cancelled or stays locked out.
 * Each test gets a new project with two tables and two records, sends batches through one helper
 * with a fixed time, and reads the stored rows back with plain queries. No cells exist at the
 * start, so cell counts show just what the test wrote.
 */
#include "WindowTestProject.h"

#include "Model/FieldOptions.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/UuidText.h"
#include "TestSupport/QtPrinters.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

// Holds one table with a field of each tested kind and a second, empty table for writes that
// belong elsewhere. The ids are shared by the tests, while the rows are built anew for each one.
class WindowedCellWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = project.addTable();
        other = project.addTable(QStringLiteral("Other"));
        text = project.addField(table, QStringLiteral("Text"), SheetColumnType::text);
        number = project.addField(table, QStringLiteral("Number"), SheetColumnType::number);
        date = project.addField(table, QStringLiteral("Date"), SheetColumnType::date);
        flag = project.addField(table, QStringLiteral("Flag"), SheetColumnType::boolean);
        // The option's id is kept so that a test can look for it in the stored value of the select
        // cell.
        option = QUuid::createUuid();
        const FieldOptions selectOptions(std::nullopt, std::nullopt, std::nullopt,
            SelectFieldOptions({ SelectOption(option, QStringLiteral("Red")) }), std::nullopt);
        select = project.addField(table, QStringLiteral("Select"), SheetColumnType::singleSelect,
            QString::fromUtf8(QJsonDocument(selectOptions.toJson()).toJson()));
        link = project.addField(table, QStringLiteral("Link"), SheetColumnType::linkedRecord);
        // These two take orders 0 and 1, so the next record appended to this table is expected at
        // 2.
        first = project.addRecord(table);
        second = project.addRecord(table);
    }

    void write(const QList<TableCellValueWrite>& writes, const std::function<bool()>& isCancelled = {})
    {
        // Passing `now` instead of the real time lets the tests compare stamps exactly. A test
        // that needs a later write moves `now` first.
        project.repository().applyCellValueWrites(writes, project.projectID(), project.connection(), now, isCancelled);
    }

    // One column of the cell row of (record, field) as text; "<none>" without a row.
    QString cellColumn(const QUuid& record, const QUuid& field, const QString& column)
    {
        QString value = QStringLiteral("<none>");
        project.connection().queryFirst(
            QStringLiteral("SELECT ") + column + QStringLiteral(" FROM cells WHERE record_id = ? AND field_id = ?"),
            { SqlValue::uuid(record), SqlValue::uuid(field) },
            [&](const SqliteRow& row) { value = RowReaders::rowString(row, 0).value_or(QStringLiteral("NULL")); });
        return value;
    }

    double recordOrder(const QUuid& record)
    {
        // Stored orders here start at 0, so -1 can only mean that the record does not exist.
        double order = -1;
        project.connection().queryFirst(QStringLiteral("SELECT order_index FROM records WHERE id = ?"),
            { SqlValue::uuid(record) }, [&](const SqliteRow& row) { order = RowReaders::rowDouble(row, 0); });
        return order;
    }

    // Soft-deleted cells count as well, so a leftover row cannot hide from these checks.
    qint64 cellCount() { return project.count(QStringLiteral("SELECT COUNT(*) FROM cells")); }

    WindowTestProject project;
    // The 123 milliseconds at the end would expose a stamp cut to whole seconds.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    QUuid table, other, text, number, date, flag, select, link, option, first, second;
};

TEST_F(WindowedCellWritesTest, EmptyBatchStampsNothing)
{
    write({});
    // SetUp inserts its rows without touching project_meta, so the 0 from the project's creation
    // is still there unless the empty batch stamped it.
    EXPECT_EQ(project.count(QStringLiteral("SELECT updated_at FROM project_meta")), 0);
}

TEST_F(WindowedCellWritesTest, UpsertsCellsWithTypedShadowsAndStampsRecordsAndProject)
{
    write({ { first, number, QStringLiteral("1e3") }, { first, date, QStringLiteral("2024-03-05") },
        { first, flag, QStringLiteral("Yes") }, { first, select, QStringLiteral("red") },
        { first, text, QStringLiteral("  padded ") } });
    // The number is compared inside SQL, so "1e3" has to be stored as the value 1000 and not
    // merely as similar text. The text as typed stays in typed_text.
    EXPECT_EQ(project.count(QStringLiteral("SELECT COUNT(*) FROM cells WHERE field_id = ? AND typed_number = 1000.0"),
                  { SqlValue::uuid(number) }),
        1);
    EXPECT_EQ(cellColumn(first, number, QStringLiteral("typed_text")), QStringLiteral("1e3"));
    // startOfDay without a zone means local midnight, so the expected value moves with the time
    // zone of the machine.
    EXPECT_EQ(cellColumn(first, date, QStringLiteral("typed_date_ms")),
        QString::number(QDate(2024, 3, 5).startOfDay().toMSecsSinceEpoch()));
    EXPECT_EQ(cellColumn(first, flag, QStringLiteral("typed_bool")), QStringLiteral("1"));
    // "red" finds the option labelled "Red" despite its case. The typed value names the option by
    // id, while raw_value keeps what was typed.
    EXPECT_TRUE(cellColumn(first, select, QStringLiteral("typed_value_json")).contains(UuidText::format(option)));
    EXPECT_EQ(cellColumn(first, select, QStringLiteral("raw_value")), QStringLiteral("red"));
    EXPECT_EQ(cellColumn(first, text, QStringLiteral("raw_value")), QStringLiteral("  padded "));
    EXPECT_EQ(project.count(QStringLiteral("SELECT updated_at FROM records WHERE id = ?"), { SqlValue::uuid(first) }),
        1700000000123);
    // The second record is not in the batch and keeps the 1000 that addRecord gave it.
    EXPECT_EQ(
        project.count(QStringLiteral("SELECT updated_at FROM records WHERE id = ?"), { SqlValue::uuid(second) }), 1000);
    EXPECT_EQ(project.count(QStringLiteral("SELECT updated_at FROM project_meta")), 1700000000123);

    // Rewriting keeps the row and its creation time, counts the version up and clears
    // what was derived from the old value.
    const QString rowID = cellColumn(first, text, QStringLiteral("id"));
    // Plants marks straight in the row: two derived values that must vanish and a creation time of
    // 5 that must survive. This statement leaves the version alone, so the next write is the one
    // that brings it from 1 to 2.
    project.connection().execute(QStringLiteral("UPDATE cells SET computed_value = 'x', ai_result_json = '{}', "
                                                "created_at = 5 WHERE record_id = ? AND field_id = ?"),
        { SqlValue::uuid(first), SqlValue::uuid(text) });
    now = now.addSecs(1);
    write({ { first, text, QStringLiteral("again") } });
    EXPECT_EQ(cellColumn(first, text, QStringLiteral("id")), rowID);
    EXPECT_EQ(cellColumn(first, text, QStringLiteral("created_at")), QStringLiteral("5"));
    EXPECT_EQ(cellColumn(first, text, QStringLiteral("version")), QStringLiteral("2"));
    EXPECT_EQ(cellColumn(first, text, QStringLiteral("computed_value")), QStringLiteral("NULL"));
    EXPECT_EQ(cellColumn(first, text, QStringLiteral("ai_result_json")), QStringLiteral("NULL"));

    // A blank text removes the row.
    write({ { first, text, QStringLiteral(" \n ") } });
    // Spaces and a line break alone count as blank, whereas "  padded " above was stored with its
    // spaces.
    EXPECT_EQ(cellColumn(first, text, QStringLiteral("id")), QStringLiteral("<none>"));
}

TEST_F(WindowedCellWritesTest, RewritesClearOldTypedShadowsAndReviveADeletedRow)
{
    // The first text reads as a number and the second does not, so the 5 must not linger in
    // typed_number beside the new text.
    write({ { first, number, QStringLiteral("5") } });
    write({ { first, number, QStringLiteral("five") } });
    EXPECT_EQ(cellColumn(first, number, QStringLiteral("typed_number")), QStringLiteral("NULL"));
    EXPECT_EQ(cellColumn(first, number, QStringLiteral("typed_text")), QStringLiteral("five"));

    // A soft-deleted row is not rewritten in place but taken back, live, with the new value.
    project.connection().execute(QStringLiteral("UPDATE cells SET deleted_at = 7 WHERE record_id = ? AND field_id = ?"),
        { SqlValue::uuid(first), SqlValue::uuid(number) });
    write({ { first, number, QStringLiteral("6") } });
    EXPECT_EQ(cellColumn(first, number, QStringLiteral("deleted_at")), QStringLiteral("NULL"));
    EXPECT_EQ(cellColumn(first, number, QStringLiteral("typed_number")), QStringLiteral("6.0"));
    // The version runs on through the deletion: "5" made it 1, "five" 2 and "6" 3. Together with
    // the single row counted below, this shows that the old row was reused and no second one
    // inserted.
    EXPECT_EQ(cellColumn(first, number, QStringLiteral("version")), QStringLiteral("3"));
    EXPECT_EQ(cellCount(), 1);
}

TEST_F(WindowedCellWritesTest, AppendsNewRecordsAtTheEndOfTheirTable)
{
    const QUuid fresh = QUuid::createUuid();
    const QUuid fresher = QUuid::createUuid();
    const QUuid linked = QUuid::createUuid();
    const QUuid elsewhere = QUuid::createUuid();
    const QUuid otherText = project.addField(other, QStringLiteral("Text"), SheetColumnType::text);
    // None of these four records exists yet. `fresh` comes twice but must be created once, and a
    // write names no table, so the field decides which table the new record joins.
    write({ { fresh, text, QStringLiteral("a") }, { fresh, number, QStringLiteral("1") },
        { fresher, text, QStringLiteral("b") }, { linked, link, QStringLiteral("ignored") },
        { elsewhere, otherText, QStringLiteral("c") } });
    // New records follow the two from SetUp in the order in which the batch first names them: 2,
    // 3, 4. The other table was empty, so its record starts at 0.
    EXPECT_EQ(recordOrder(fresh), 2.0);
    EXPECT_EQ(recordOrder(fresher), 3.0);
    EXPECT_EQ(recordOrder(linked), 4.0);
    EXPECT_EQ(recordOrder(elsewhere), 0.0);
    EXPECT_EQ(cellColumn(linked, link, QStringLiteral("id")), QStringLiteral("<none>"));
    // A write to a link field appends its record but stores no cell.
    EXPECT_EQ(project.count(QStringLiteral("SELECT COUNT(*) FROM cells")), 4);

    // A soft-deleted record comes back at the end with its creation time kept.
    project.connection().execute(
        QStringLiteral("UPDATE records SET deleted_at = 1 WHERE id = ?"), { SqlValue::uuid(first) });
    write({ { first, text, QStringLiteral("back") } });
    // The highest order was 4, so the record returns at 5 and not at its former 0.
    EXPECT_EQ(recordOrder(first), 5.0);
    EXPECT_EQ(project.count(QStringLiteral("SELECT COUNT(*) FROM records WHERE id = ? AND deleted_at IS NULL AND "
                                           "created_at = 1000"),
                  { SqlValue::uuid(first) }),
        1);
}

TEST_F(WindowedCellWritesTest, AFailingWriteLeavesNothingOfTheBatch)
{
    // The field is soft-deleted: its row still exists, yet a write to it must be refused as if it
    // did not.
    const QUuid deleted = project.addField(table, QStringLiteral("Gone"), SheetColumnType::text);
    project.connection().execute(
        QStringLiteral("UPDATE fields SET deleted_at = 1 WHERE id = ?"), { SqlValue::uuid(deleted) });
    const QUuid fresh = QUuid::createUuid();
    // This record does exist, but in the other table. Writing it through a field of the first
    // table must report it as not found.
    const QUuid otherRecord = project.addRecord(other);
    struct Case {
        TableCellValueWrite failing;
        ProjectRepositoryError::Kind kind;
    };
    for (const Case& c :
        { Case { { first, deleted, QStringLiteral("x") }, ProjectRepositoryError::Kind::fieldNotFound },
            Case { { otherRecord, text, QStringLiteral("x") }, ProjectRepositoryError::Kind::recordNotFound } }) {
        try {
            // The failing write stands last, behind one to an existing record and one that would
            // append a record, so both kinds of change have to be undone.
            write({ { first, text, QStringLiteral("kept?") }, { fresh, text, QStringLiteral("new") }, c.failing });
            ADD_FAILURE() << "the batch should fail";
        } catch (const ProjectRepositoryError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
        // The checks run after each case, so the second case also starts from an untouched project
        // and can use `fresh` again.
        EXPECT_EQ(cellCount(), 0);
        EXPECT_EQ(recordOrder(fresh), -1);
        EXPECT_EQ(project.count(QStringLiteral("SELECT updated_at FROM project_meta")), 0);
    }
}

TEST_F(WindowedCellWritesTest, CancellationBetweenWritesRollsTheBatchBack)
{
    std::atomic<int> checks { 0 };
    // Answers no twice and yes from the third call on, so the batch is under way when it is
    // cancelled. Using >= keeps the answer at yes if it is asked again.
    const auto cancelOnThirdCheck = [&checks] { return ++checks >= 3; };
    EXPECT_THROW(write({ { first, text, QStringLiteral("a") }, { second, text, QStringLiteral("b") },
                           { QUuid::createUuid(), text, QStringLiteral("c") } },
                     cancelOnThirdCheck),
        CancellationError);
    EXPECT_EQ(cellCount(), 0);
    // Only the two records of SetUp remain; the one the third write names was not left behind.
    EXPECT_EQ(project.count(QStringLiteral("SELECT COUNT(*) FROM records")), 2);
}

TEST_F(WindowedCellWritesTest, WaitsForABusySecondConnection)
{
    // Runs on its own thread with its own connection to the same file. BEGIN IMMEDIATE takes the
    // write lock at once without changing anything, and `locked` is set only when the lock is
    // held. ROLLBACK then frees it.
    const auto holdLock = [&](std::chrono::milliseconds duration, std::atomic<bool>& locked) {
        SqliteConnection holder = SqliteConnection::open(project.databasePath());
        holder.executeScript(QStringLiteral("BEGIN IMMEDIATE"));
        locked = true;
        std::this_thread::sleep_for(duration);
        holder.executeScript(QStringLiteral("ROLLBACK"));
    };
    {
        std::atomic<bool> locked { false };
        // 400 ms outlasts one busy timeout of 200 ms but stays well inside the 1500 ms deadline,
        // so the write must keep trying and then succeed.
        std::thread holder(holdLock, std::chrono::milliseconds(400), std::ref(locked));
        // Without this wait the write could run before the lock is taken, and the test would prove
        // nothing.
        while (!locked)
            std::this_thread::yield();
        write({ { first, text, QStringLiteral("after the lock") } });
        holder.join();
        EXPECT_EQ(cellColumn(first, text, QStringLiteral("raw_value")), QStringLiteral("after the lock"));
    }
    {
        // Longer than the (shortened) busy deadline: the write gives up and leaves nothing.
        std::atomic<bool> locked { false };
        // The lock is held a full second longer than the 1500 ms deadline, so the write runs out
        // of time first.
        std::thread holder(holdLock, std::chrono::milliseconds(2500), std::ref(locked));
        while (!locked)
            std::this_thread::yield();
        try {
            write({ { second, text, QStringLiteral("never") } });
            ADD_FAILURE() << "the write should give up";
        } catch (const std::exception& failure) {
            // Any standard exception lands here, so its text is checked to make sure that the lock
            // was the cause.
            EXPECT_TRUE(BusyRetryPolicy::isBusyFailure(BusyRetryPolicy::failureText(failure)));
        }
        // The thread refers to `locked` in this block, so it must end before the block does.
        // Joining first also means that the lock is gone when the cell is read.
        holder.join();
        EXPECT_EQ(cellColumn(second, text, QStringLiteral("id")), QStringLiteral("<none>"));
    }
}

} // namespace
