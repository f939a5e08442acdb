/*
 * Runs the repository's asynchronous cell and link writes against a test project and checks what
 * is stored after success, failure and cancellation. The writes return futures, and errors come
 * out when a future is waited for, so the tests wait before they look at the database. To catch a
 * write at a known point, the cancellation test holds the project's write gate itself and polls
 * until the write is queued behind it. Counting rows afterwards shows whether a write took effect
 * as a whole.
 */
#include "WindowTestProject.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "TestSupport/QtPrinters.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

// GoogleTest constructs a new fixture object for each test, so the project, its table and its text
// field are not shared between tests.
class AsyncProjectWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = project.addTable();
        text = project.addField(table, QStringLiteral("Text"), SheetColumnType::text);
    }

    qint64 cellCount() { return project.count(QStringLiteral("SELECT COUNT(*) FROM cells")); }

    // The record identifiers are new and not added beforehand; writing the cells brings the
    // records into being. The call blocks until the write is done, adds to cells already there,
    // and returns the keys in the form that clearing takes.
    QList<TableCellKey> fillCells(int records)
    {
        QList<TableCellValueWrite> writes;
        QList<TableCellKey> keys;
        for (int i = 0; i < records; ++i) {
            const QUuid record = QUuid::createUuid();
            writes.append({ record, text, QString::number(i) });
            keys.append({ record, text });
        }
        project.repository().applyCellValueWritesAsync(writes, project.projectID()).waitForFinished();
        return keys;
    }

    // Until a write stands waiting for the gate; false if none came within a generous limit.
    static bool aWriteWaitsFor(const ProjectWriteGate& gate)
    {
        // The limit matters only when something is broken; normally the loop ends as soon as a
        // waiter appears. A steady clock is not moved by changes to the system time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gate.waiters() == 0) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    WindowTestProject project;
    QUuid table, text;
};

TEST_F(AsyncProjectWritesTest, EmptyInputsFinishAtOnceEvenForAMissingProject)
{
    const QUuid missing = QUuid::createUuid();
    // Both traps are set: looking up the project would fail as not found, and asking this callback
    // would cancel. Finishing without an exception shows that empty input ends before either has
    // an effect.
    const auto cancelled = [] { return true; };
    EXPECT_NO_THROW(project.repository().applyCellValueWritesAsync({}, missing, cancelled).waitForFinished());
    EXPECT_NO_THROW(project.repository().clearCellsAsync({}, missing, cancelled).waitForFinished());
    EXPECT_NO_THROW(project.repository().replaceLinkedRecordsAsync({}, missing).waitForFinished());
}

TEST_F(AsyncProjectWritesTest, AMissingProjectFailsBeforeAnyWork)
{
    // The call itself returns a future normally, which is why it stands outside the try block; the
    // error is rethrown by the wait. The field is real, and the project is what cannot be found.
    QFuture<void> future = project.repository().applyCellValueWritesAsync(
        { { QUuid::createUuid(), text, QStringLiteral("x") } }, QUuid::createUuid());
    try {
        future.waitForFinished();
        ADD_FAILURE() << "the write should fail";
    } catch (const ProjectRepositoryError& error) {
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::projectNotFound);
    }
    EXPECT_EQ(cellCount(), 0);
}

TEST_F(AsyncProjectWritesTest, WritesCellsAndLinksAndRefreshesTheLibraryRow)
{
    fillCells(3);
    EXPECT_EQ(cellCount(), 3);
    const qint64 libraryTime = project.repository().readLibrary([&](SqliteConnection& library) {
        // Starts at 0 so that a missing library row fails the check below, just as an unset time
        // would.
        qint64 time = 0;
        library.queryFirst(QStringLiteral("SELECT updated_at FROM projects WHERE id = ?"),
            { SqlValue::uuid(project.projectID()) }, [&](const SqliteRow& row) { time = RowReaders::rowInt(row, 0); });
        return time;
    });
    EXPECT_GT(libraryTime, 0);

    const QUuid link = project.addField(table, QStringLiteral("Link"), SheetColumnType::linkedRecord);
    const QUuid a = project.addRecord(table);
    const QUuid b = project.addRecord(table);
    // The targets are given as b before a, and the record also links to itself. Reading back must
    // keep that order and not sort the identifiers.
    project.repository().replaceLinkedRecordsAsync({ { a, link, { b, a } } }, project.projectID()).waitForFinished();
    EXPECT_EQ(RecordLinkStore::linkedRecordIDs(a, link, project.connection()), (QList<QUuid> { b, a }));
}

TEST_F(AsyncProjectWritesTest, ClearingIsAllOrNothingWhereverItIsCancelled)
{
    // 1,001 records are deleted in three statements; cancelling at every possible check
    // must leave either every cell or none, never a part.
    bool sawCancellation = false;
    bool sawCompletion = false;
    // A threshold of n lets n checks pass and cancels at the next one. Raising it by one each
    // round visits the checks in turn until a run gets through uncancelled. The bound of 14 must
    // stay above the number of checks in one clearing, or completion is never seen.
    for (int threshold = 0; threshold < 14 && !(sawCancellation && sawCompletion); ++threshold) {
        // A cancelled round leaves its 1,001 cells behind, so they are removed before the next
        // round counts again.
        project.connection().execute(QStringLiteral("DELETE FROM cells"));
        const QList<TableCellKey> keys = fillCells(1001);
        // Shared ownership lets copies of the callback count together, and the atomic allows the
        // checks to run on another thread. fetch_add returns the earlier value, so threshold 2
        // passes on 0 and 1 and cancels on the third check.
        auto checks = std::make_shared<std::atomic<int>>(0);
        const auto cancel = [checks, threshold] { return checks->fetch_add(1) >= threshold; };
        try {
            project.repository().clearCellsAsync(keys, project.projectID(), cancel).waitForFinished();
            sawCompletion = true;
            EXPECT_EQ(cellCount(), 0) << threshold;
        } catch (const CancellationError&) {
            sawCancellation = true;
            EXPECT_EQ(cellCount(), 1001) << threshold;
        }
    }
    // Both outcomes must have occurred; otherwise the loop could pass without having tested one of
    // them.
    EXPECT_TRUE(sawCancellation);
    EXPECT_TRUE(sawCompletion);
}

TEST_F(AsyncProjectWritesTest, CancellingAWriteThatWaitsForTheGateLeavesTheGateUsable)
{
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(project.databasePath());
    std::atomic<bool> cancelled { false };
    QFuture<void> waiting;
    {
        // Held before the write is issued, so the write cannot get past the gate while the test
        // prepares to cancel it.
        std::lock_guard<ProjectWriteGate> held(gate);
        waiting = project.repository().applyCellValueWritesAsync({ { QUuid::createUuid(), text, QStringLiteral("x") } },
            project.projectID(), [&cancelled] { return cancelled.load(); });
        // The flag may be set only once the write is queued; set earlier, it could cancel the
        // write before it ever waited.
        ASSERT_TRUE(aWriteWaitsFor(gate));
        cancelled = true;
        // The gate is still held here, so the wait can end only if a queued write notices the
        // cancellation without first getting the gate.
        EXPECT_THROW(waiting.waitForFinished(), CancellationError);
    }
    EXPECT_EQ(cellCount(), 0);
    // The actor and the gate still serve the next write.
    fillCells(2);
    EXPECT_EQ(cellCount(), 2);

    // Cancelling the future itself ends the wait the same way.
    {
        std::lock_guard<ProjectWriteGate> held(gate);
        QFuture<void> future = project.repository().applyCellValueWritesAsync(
            { { QUuid::createUuid(), text, QStringLiteral("y") } }, project.projectID());
        ASSERT_TRUE(aWriteWaitsFor(gate));
        future.cancel();
        // Unlike the callback, cancelling the future makes the wait return without an exception,
        // and the outcome is read from isCanceled.
        future.waitForFinished();
        EXPECT_TRUE(future.isCanceled());
    }
    fillCells(1);
    // Two cells from before and one from now: neither cancelled write left anything behind.
    EXPECT_EQ(cellCount(), 3);
}

TEST_F(AsyncProjectWritesTest, WritesIssuedTogetherRunOneAfterTheOther)
{
    QList<QFuture<void>> futures;
    for (int batch = 0; batch < 4; ++batch) {
        QList<TableCellValueWrite> writes;
        for (int i = 0; i < 200; ++i)
            writes.append({ QUuid::createUuid(), text, QString::number(batch) });
        // Issued without waiting for the one before, so up to four writes are outstanding at once.
        futures.append(project.repository().applyCellValueWritesAsync(writes, project.projectID()));
    }
    for (QFuture<void>& future : futures)
        EXPECT_NO_THROW(future.waitForFinished());
    // Four batches of 200 records, with none lost.
    EXPECT_EQ(cellCount(), 800);
    // Each batch appended its records after the previous one's: order indexes are unique.
    EXPECT_EQ(project.count(QStringLiteral("SELECT COUNT(DISTINCT order_index) FROM records")), 800);
}

} // namespace
