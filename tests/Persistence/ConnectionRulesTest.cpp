/*
 * Runs project database rules against real SQLite files in temporary folders: how writes wait,
 * retry and roll back, how write gates serialise threads, and how one actor per database runs work
 * on its own thread. The retry tests let a second connection hold the write lock for a set time,
 * then compare elapsed time, attempts and committed rows with the policy. The gate and actor tests
 * coordinate threads through atomics, joins and futures. The checkpoint tests watch the size of
 * the main database file, reading it through the actor's queue so that each reading has a known
 * place among the writes.
 */
#include "LockHolder.h"

#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/ProjectSchema.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace zavovoz;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Members initialise in declaration order, so the folder must come before the path and the path
// before the connection. Destruction runs backwards, which closes the connection before the folder
// object goes.
class ConnectionRules : public ::testing::Test {
protected:
    void SetUp() override { connection.executeScript("CREATE TABLE t(a INTEGER)"); }

    // Counts through a fresh connection, so only committed rows are seen; an insert still pending
    // on the fixture's connection would not show up.
    qint64 rowCount()
    {
        // The lock holder's rollback may still be running after release().
        SqliteConnection reader = SqliteConnection::open(path);
        ProjectRepository::applyConnectionPragmas(reader);
        // Starts at -1 so that a query that delivers no row cannot pass for an empty table.
        qint64 n = -1;
        reader.queryFirst("SELECT COUNT(*) FROM t", {}, [&](const SqliteRow& row) { n = row.integer(0); });
        return n;
    }

    zavovoz::testing::TemporaryFolder folder;
    QString path = folder.filePath("rules.db");
    SqliteConnection connection = [this] {
        SqliteConnection c = SqliteConnection::open(path);
        ProjectRepository::applyConnectionPragmas(c);
        return c;
    }();
};

// Keeps both waits short: the engine gives up after 50 ms and attempts are 20 ms apart, leaving
// the deadline as the limit that a test varies.
BusyRetryPolicy quickPolicy(std::chrono::milliseconds deadline)
{
    BusyRetryPolicy policy;
    policy.deadline = deadline;
    policy.pause = 20ms;
    policy.busyTimeoutMilliseconds = 50;
    return policy;
}

} // namespace

TEST(BusyRule, RecognisesBusyTextsOnly)
{
    EXPECT_TRUE(BusyRetryPolicy::isBusyFailure("SQLITE_BUSY: try later"));
    // Upper case here and lower case below: the match must ignore case.
    EXPECT_TRUE(BusyRetryPolicy::isBusyFailure("DATABASE IS LOCKED"));
    EXPECT_TRUE(BusyRetryPolicy::isBusyFailure("database table is locked (SQLITE_LOCKED)"));
    EXPECT_FALSE(BusyRetryPolicy::isBusyFailure("no such table: projects (SQLITE_ERROR)"));
}

TEST_F(ConnectionRules, PragmasAreSetOnTheConnection)
{
    connection.queryFirst("PRAGMA journal_mode", {}, [](const SqliteRow& row) { EXPECT_EQ(row.text(0), "wal"); });
    connection.queryFirst("PRAGMA foreign_keys", {}, [](const SqliteRow& row) { EXPECT_EQ(row.integer(0), 1); });
    // The fixture passes no timeout of its own, so 15000 ms is what applyConnectionPragmas sets by
    // default.
    connection.queryFirst("PRAGMA busy_timeout", {}, [](const SqliteRow& row) { EXPECT_EQ(row.integer(0), 15000); });
    connection.queryFirst("PRAGMA synchronous", {}, [](const SqliteRow& row) { EXPECT_EQ(row.integer(0), 1); });
}

// The first insert succeeds and the second fails on a table that does not exist. One run shows
// there was no retry, and zero rows show that the good insert was undone with the bad one.
TEST_F(ConnectionRules, NonBusyFailureRunsOnceAndRollsBack)
{
    int runs = 0;
    EXPECT_THROW(ProjectRepository::withImmediateTransaction(connection,
                     [&](SqliteConnection& c) {
                         ++runs;
                         c.execute("INSERT INTO t(a) VALUES (1)");
                         c.execute("INSERT INTO missing VALUES (1)");
                     }),
        DatabaseError);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ConnectionRules, BusyFailureRepeatsTheWholeAttempt)
{
    int runs = 0;
    const auto start = Clock::now();
    const int value = ProjectRepository::withImmediateTransaction(connection, [&](SqliteConnection& c) {
        c.execute("INSERT INTO t(a) VALUES (1)");
        // Throws only on the first attempt, and after the insert, so there is a row to undo. Had
        // that row survived, the count below would be 2.
        if (++runs == 1)
            throw DatabaseError::engine(5, "SQLITE_BUSY while writing");
        return 7;
    });
    EXPECT_EQ(value, 7);
    EXPECT_EQ(runs, 2);
    // No other connection holds a lock here, so the elapsed time comes from the default policy's
    // pause between the two attempts.
    EXPECT_GE(Clock::now() - start, 100ms);
    EXPECT_EQ(rowCount(), 1); // the first attempt's insert was rolled back

    runs = 0;
    const auto quickStart = Clock::now();
    EXPECT_THROW(ProjectRepository::withImmediateTransaction(
                     connection,
                     [&](SqliteConnection&) {
                         ++runs;
                         throw DatabaseError::engine(6, "database table is locked");
                     },
                     quickPolicy(200ms)),
        DatabaseError);
    // Pauses of 20 ms within 200 ms leave room for about ten attempts; asking for at least four
    // tolerates a slow machine.
    EXPECT_GT(runs, 3);
    EXPECT_GE(Clock::now() - quickStart, 200ms);
}

TEST_F(ConnectionRules, WriteWaitsForAnotherConnectionThatReleasesInTime)
{
    zavovoz::testing::LockHolder holder(path, 800ms);
    const auto start = Clock::now();
    ProjectRepository::withImmediateTransaction(
        connection, [](SqliteConnection& c) { c.execute("INSERT INTO t(a) VALUES (1)"); });
    // The bound stays below the 800 ms hold because part of the hold may have passed before the
    // clock was read.
    EXPECT_GE(Clock::now() - start, 500ms);
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(ConnectionRules, WriteRetriesEngineTimeoutsUntilTheDeadline)
{
    // A short engine busy timeout lets the outer rule retry several whole attempts.
    SqliteConnection quick = SqliteConnection::open(path);
    ProjectRepository::applyConnectionPragmas(quick, 50);
    // Held far longer than the 400 ms deadline, so the write cannot succeed by outlasting the
    // lock.
    zavovoz::testing::LockHolder holder(path, 10s);
    int runs = 0;
    try {
        ProjectRepository::withImmediateTransaction(
            quick,
            [&](SqliteConnection& c) {
                ++runs;
                c.execute("INSERT INTO t(a) VALUES (1)");
            },
            quickPolicy(400ms));
        FAIL() << "write succeeded under a held lock";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.description().contains("database is locked")) << error.description().toStdString();
    }
    EXPECT_EQ(runs, 0); // BEGIN IMMEDIATE never got through
    holder.release();
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ConnectionRules, WriteFailsAfterFifteenSecondsWhenTheLockIsHeld)
{
    // The hold outlasts the 20 s upper bound below, so a lock that simply expired cannot satisfy
    // the test.
    zavovoz::testing::LockHolder holder(path, 25s);
    const auto start = Clock::now();
    try {
        ProjectRepository::withImmediateTransaction(
            connection, [](SqliteConnection& c) { c.execute("INSERT INTO t(a) VALUES (1)"); });
        FAIL() << "write succeeded under a held lock";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.description().contains("database is locked")) << error.description().toStdString();
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 14900ms);
    // The engine's 15 s wait must use up the retry deadline as well: a second full wait would end
    // near 30 s and break this bound.
    EXPECT_LT(waited, 20s);
    holder.release();
    EXPECT_EQ(rowCount(), 0);
}

TEST(WriteGates, OneGatePerStandardizedPath)
{
    zavovoz::testing::TemporaryFolder folder;
    QDir().mkpath(folder.filePath("p"));
    // Creates an empty file so that the link made below has an existing target.
    QFile(folder.filePath("p/project.db")).open(QIODevice::WriteOnly);
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(folder.filePath("p/project.db"));
    EXPECT_EQ(&gate, &ProjectWriteGateRegistry::gate(folder.filePath("p/./project.db")));
    EXPECT_EQ(&gate, &ProjectWriteGateRegistry::gate(folder.filePath("p/../p/project.db")));
    QFile::link(folder.filePath("p/project.db"), folder.filePath("link.db"));
    // Only "." and ".." are folded away. A symbolic link is not resolved, so it gets a gate of its
    // own although it leads to the same file.
    EXPECT_NE(&gate, &ProjectWriteGateRegistry::gate(folder.filePath("link.db")));

    // Recursive: a holder may take it again.
    WriteGateLock outer(gate);
    WriteGateLock inner(gate);
}

TEST(WriteGates, CancellableLockGivesUpWhenCancelled)
{
    zavovoz::testing::TemporaryFolder folder;
    ProjectWriteGate& gate = ProjectWriteGateRegistry::gate(folder.filePath("held.db"));
    std::atomic<bool> held = false;
    std::atomic<bool> done = false;
    // The gate has to be held by another thread: it is recursive, so a lock taken on this one
    // would not make the next attempt wait.
    std::thread holder([&] {
        WriteGateLock lock(gate);
        held = true;
        while (!done)
            std::this_thread::sleep_for(5ms);
    });
    // Without this wait the main thread might reach the gate first and never be refused.
    while (!held)
        std::this_thread::sleep_for(1ms);
    std::atomic<int> polls = 0;
    // The first three polls answer false and the fourth true. A count of exactly 4 shows that
    // waiting stops at the first true answer.
    EXPECT_THROW(WriteGateLock(gate, [&] { return ++polls > 3; }), CancellationError);
    EXPECT_EQ(polls, 4);
    // Must precede the join, since the holder keeps looping until it sees this flag.
    done = true;
    holder.join();
    WriteGateLock free(gate, [] { return false; });
}

TEST(ConnectionActors, RacingCallersShareOneActorThatRunsWorkOnItsThread)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    const QString path = repository.projectsDirectory() + "/NEW/project.db";
    std::shared_ptr<ProjectConnectionActor> first;
    std::shared_ptr<ProjectConnectionActor> second;
    // Each thread writes a pointer of its own, and both are read only after the joins, so the
    // pointers need no lock.
    std::thread a([&] { first = ProjectConnectionRegistry::actor(path, repository); });
    std::thread b([&] { second = ProjectConnectionRegistry::actor(path, repository); });
    a.join();
    b.join();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(
        first, ProjectConnectionRegistry::actor(repository.projectsDirectory() + "/NEW/./project.db", repository));

    // Appended to without a lock of its own: the actor's single thread does the appending, and
    // this thread reads the list only after every future has delivered.
    QList<int> order;
    QList<QFuture<bool>> futures;
    for (int i = 0; i < 5; ++i) {
        // The index is captured by value because the loop moves on before the work runs; the list
        // is captured by reference and outlives the work.
        futures.append(first->submit([&order, i](ProjectConnectionActor::Context& context) {
            auto lock = context.lockWriteGate();
            order.append(i);
            return ProjectSchema::isProjectSchemaCurrent(context.writeConnection())
                && QThread::currentThread() != QCoreApplication::instance()->thread();
        }));
    }
    for (QFuture<bool>& future : futures)
        EXPECT_TRUE(future.result());
    EXPECT_EQ(order, (QList<int> { 0, 1, 2, 3, 4 }));

    QFuture<void> failing = first->submit([](ProjectConnectionActor::Context& context) {
        context.writeConnection().execute("INSERT INTO missing VALUES (1)");
    });
    // The exception thrown on the actor's thread is stored in the future and rethrown here by the
    // wait.
    EXPECT_THROW(failing.waitForFinished(), DatabaseError);
}

TEST(ConnectionActors, RunWaitsForTheWorkAndRunsAtOnceFromTheActorsOwnWork)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    const auto actor = ProjectConnectionRegistry::actor(repository.projectsDirectory() + "/RUN/project.db", repository);
    // The test thread blocks in result() while the actor's thread calls run() on its own actor,
    // which therefore has to execute the inner work directly.
    const int nested = actor
                           ->submit([&actor](ProjectConnectionActor::Context&) {
                               // Queued behind itself this would never finish.
                               return actor->run([](ProjectConnectionActor::Context&) { return 7; });
                           })
                           .result();
    EXPECT_EQ(nested, 7);
    EXPECT_TRUE(actor->run([](ProjectConnectionActor::Context&) {
        return QThread::currentThread() != QCoreApplication::instance()->thread();
    }));
    EXPECT_THROW(actor->run([](ProjectConnectionActor::Context& context) {
        context.writeConnection().execute("INSERT INTO missing VALUES (1)");
    }),
        DatabaseError);
}

TEST(ConnectionActors, TheWalIsCheckpointedAfterTheWorkNotInsideItsCommit)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    const QString path = repository.projectsDirectory() + "/WAL/project.db";
    const auto actor = ProjectConnectionRegistry::actor(path, repository);
    // The pages of a commit reach the database file only when they are checkpointed.
    constexpr qint64 written = 1200 * 4096;
    // With 4096-byte pages two 4000-byte blobs cannot share a page, so 1200 rows need at least
    // 1200 × 4096 = 4,915,200 bytes. The size is read inside the same work, right after COMMIT.
    const qint64 sizeAfterCommit = actor->run([&](ProjectConnectionActor::Context& context) {
        SqliteConnection& connection = context.writeConnection();
        connection.executeScript("CREATE TABLE filler(b BLOB); BEGIN IMMEDIATE;");
        for (int i = 0; i < 1200; ++i)
            connection.execute("INSERT INTO filler VALUES (zeroblob(4000))");
        // 1200 pages exceed SQLite's default automatic checkpoint threshold of 1000, so with that
        // default this commit would already grow the file.
        connection.executeScript("COMMIT");
        return QFileInfo(path).size();
    });
    EXPECT_LT(sizeAfterCommit, written);
    // A separate piece of work, so it runs after the checkpoint that follows the previous one.
    const qint64 sizeLater = actor->run([&](ProjectConnectionActor::Context&) { return QFileInfo(path).size(); });
    EXPECT_GE(sizeLater, written);
}

TEST(ConnectionActors, AHeldCheckpointWaitsForTheLastHoldAndThenRuns)
{
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    const QString path = repository.projectsDirectory() + "/HELD/project.db";
    const auto actor = ProjectConnectionRegistry::actor(path, repository);
    constexpr qint64 written = 1200 * 4096;
    // Reads the size as work on the actor, so whatever was queued earlier, a checkpoint included,
    // has finished first.
    const auto fileSize
        = [&] { return actor->run([&](ProjectConnectionActor::Context&) { return QFileInfo(path).size(); }); };
    // Each call needs a new table name, because CREATE TABLE fails on an existing one. It commits
    // at least 1200 pages.
    const auto write = [&](const char* table) {
        actor->run([&](ProjectConnectionActor::Context& context) {
            SqliteConnection& connection = context.writeConnection();
            connection.executeScript(QStringLiteral("CREATE TABLE %1(b BLOB); BEGIN IMMEDIATE;").arg(table));
            for (int i = 0; i < 1200; ++i)
                connection.execute(QStringLiteral("INSERT INTO %1 VALUES (zeroblob(4000))").arg(table));
            connection.executeScript("COMMIT");
        });
    };
    std::shared_ptr<void> first = ProjectConnectionActor::holdCheckpoints(actor);
    std::shared_ptr<void> second = ProjectConnectionActor::holdCheckpoints(actor);
    ASSERT_TRUE(first);
    write("held");
    EXPECT_LT(fileSize(), written);
    // One of two holds is gone, and the remaining one must still keep the pages out of the main
    // file.
    first.reset();
    EXPECT_LT(fileSize(), written);
    // The last hold let go: the checkpoint is queued on the actor, ahead of the next work.
    second.reset();
    EXPECT_GE(fileSize(), written);

    // A WAL grown far past the threshold is checkpointed although held.
    const std::shared_ptr<void> held = ProjectConnectionActor::holdCheckpoints(actor);
    // The baseline already includes the first table, so the checks below measure growth from here.
    const qint64 before = fileSize();
    for (const char* table : { "a", "b", "c", "d", "e", "f" })
        write(table);
    EXPECT_LT(fileSize(), before + written);
    // Six tables stay in the WAL and the seventh forces the checkpoint while the hold is still
    // alive. The file must then have grown by at least six tables' worth, 6 × 4,915,200 =
    // 29,491,200 bytes.
    write("g");
    EXPECT_GE(fileSize(), before + 6 * written);
}
