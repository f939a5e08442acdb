#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteInterruptScope.h"
#include "Persistence/Sqlite/SqlitePageCacheScope.h"
#include "Persistence/Sqlite/SqliteSavepoint.h"
#include "Persistence/Sqlite/SqliteTransaction.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/TextServices.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

class SqliteAccess : public ::testing::Test {
protected:
    void SetUp() override { connection.executeScript("CREATE TABLE v(x); CREATE TABLE t(a INTEGER);"); }

    // Stores one value exactly as bound (the column has no type affinity) and reads it back.
    template <class Read> auto read(const SqlValue& value, Read reader)
    {
        connection.execute("DELETE FROM v");
        connection.execute("INSERT INTO v(x) VALUES (?)", { value });
        std::optional<decltype(reader(std::declval<const SqliteRow&>()))> result;
        connection.queryFirst("SELECT x FROM v", {}, [&](const SqliteRow& row) { result = reader(row); });
        return *result;
    }

    zavovoz::testing::TemporaryFolder folder;
    SqliteConnection connection = SqliteConnection::open(folder.filePath("access.db"));
};

} // namespace

TEST_F(SqliteAccess, IntegerReadersFollowTheStoredKind)
{
    struct Case {
        SqlValue stored;
        qint64 asInt;
        std::optional<qint64> asOptional;
    };
    const Case cases[] = {
        { SqlValue(QString("42")), 42, 42 },
        { SqlValue(QString(" 42")), 0, std::nullopt },
        { SqlValue(QString("4.2")), 0, std::nullopt },
        { SqlValue(QString("-9223372036854775808")), std::numeric_limits<qint64>::min(),
            std::numeric_limits<qint64>::min() },
        { SqlValue(QString("9223372036854775808")), 0, std::nullopt },
        { SqlValue(4.9), 4, 4 },
        { SqlValue(-4.9), -4, -4 },
        { SqlValue(1e300), std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() },
        { SqlValue(), 0, std::nullopt },
        { SqlValue::blob("7"), 0, std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.stored, [](const SqliteRow& r) { return RowReaders::rowInt(r, 0); }), c.asInt);
        EXPECT_EQ(read(c.stored, [](const SqliteRow& r) { return RowReaders::rowOptionalInt(r, 0); }), c.asOptional);
    }
}

TEST_F(SqliteAccess, TextRealAndUuidReaders)
{
    auto asString = [](const SqliteRow& r) { return RowReaders::rowString(r, 0); };
    EXPECT_EQ(read(SqlValue(7), asString), QString("7"));
    EXPECT_EQ(read(SqlValue(2.0), asString), QString("2.0"));
    EXPECT_EQ(read(SqlValue::blob(QByteArray("\xff\xfe", 2)), asString), std::nullopt);
    EXPECT_EQ(read(SqlValue::blob("h\xc3\xa9"), asString), QString::fromUtf8("h\xc3\xa9"));
    EXPECT_EQ(read(SqlValue(), asString), std::nullopt);

    auto asDouble = [](const SqliteRow& r) { return RowReaders::rowOptionalDouble(r, 0); };
    EXPECT_EQ(read(SqlValue(QString("1e3")), asDouble), 1000.0);
    EXPECT_EQ(read(SqlValue(QString(" 1")), asDouble), std::nullopt);
    EXPECT_EQ(read(SqlValue(3), asDouble), 3.0);

    auto asUuid = [](const SqliteRow& r) { return RowReaders::rowUUID(r, 0); };
    const QUuid id("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    EXPECT_EQ(read(SqlValue(QString("0f8fad5b-d9cb-469f-a165-70867728950e")), asUuid), id);
    EXPECT_EQ(read(SqlValue::blob("0F8FAD5B-D9CB-469F-A165-70867728950E"), asUuid), id);
    EXPECT_EQ(read(SqlValue(QString("")), asUuid), std::nullopt);
    EXPECT_EQ(read(SqlValue(QString("{0f8fad5b-d9cb-469f-a165-70867728950e}")), asUuid), std::nullopt);
}

TEST_F(SqliteAccess, StrictReadsFailOnAnotherKind)
{
    connection.execute("INSERT INTO v(x) VALUES (?)", { SqlValue(5) });
    connection.queryFirst("SELECT x FROM v", {}, [](const SqliteRow& row) {
        EXPECT_EQ(row.integer(0), 5);
        try {
            row.text(0);
            FAIL() << "strict text read of an integer";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.kind(), DatabaseError::Kind::typeMismatch);
        }
    });
}

TEST(RowDates, MillisecondsRoundHalvesAwayFromZero)
{
    EXPECT_EQ(RowReaders::millisecondsSince1970(1.0005), 1001);
    EXPECT_EQ(RowReaders::millisecondsSince1970(-0.0005), -1);
    EXPECT_EQ(RowReaders::millisecondsSince1970(QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC)), 1500);
}

TEST_F(SqliteAccess, DatesReadFromMilliseconds)
{
    auto asDate = [](const SqliteRow& r) { return RowReaders::rowDate(r, 0); };
    EXPECT_EQ(read(SqlValue(1500), asDate).toMSecsSinceEpoch(), 1500);
    EXPECT_EQ(read(SqlValue(), asDate).toMSecsSinceEpoch(), 0);
    EXPECT_EQ(read(SqlValue(), [](const SqliteRow& r) { return RowReaders::rowOptionalDate(r, 0); }), std::nullopt);
}

TEST_F(SqliteAccess, FoldFunctionMatchesTheInMemoryFold)
{
    const QString stored = QString::fromUtf8("\xc3\x84pfel Stra\xc3\x9f"
                                             "e");
    connection.execute("INSERT INTO v(x) VALUES (?)", { stored });
    std::optional<QString> folded;
    connection.queryFirst("SELECT zavovoz_fold(x), zavovoz_fold(NULL) IS NULL FROM v", {}, [&](const SqliteRow& row) {
        folded = row.text(0);
        EXPECT_EQ(row.integer(1), 1);
    });
    EXPECT_EQ(folded, TextServices::folded(stored));

    // A filter value with its own % and _ escaped matches only literally.
    connection.execute("INSERT INTO v(x) VALUES ('5_0'), ('510')");
    qint64 matches = 0;
    connection.query("SELECT COUNT(*) FROM v WHERE zavovoz_fold(x) LIKE ? ESCAPE '\\'", { QString("%5\\_0%") },
        [&](const SqliteRow& row) { matches = row.integer(0); });
    EXPECT_EQ(matches, 1);
    connection.query("SELECT COUNT(*) FROM v WHERE zavovoz_fold(x) LIKE ? ESCAPE '\\'",
        { "%" + TextServices::folded(QString::fromUtf8("\xc3\xa4")) + "%" },
        [&](const SqliteRow& row) { matches = row.integer(0); });
    EXPECT_EQ(matches, 1);
}

TEST_F(SqliteAccess, GuardsRollBackUnlessFinished)
{
    auto count = [&] {
        qint64 n = -1;
        connection.queryFirst("SELECT COUNT(*) FROM t", {}, [&](const SqliteRow& row) { n = row.integer(0); });
        return n;
    };
    {
        SqliteTransaction transaction(connection);
        connection.execute("INSERT INTO t(a) VALUES (1)");
    }
    EXPECT_EQ(count(), 0);
    {
        SqliteTransaction transaction(connection);
        connection.execute("INSERT INTO t(a) VALUES (1)");
        {
            SqliteSavepoint savepoint(connection, "inner_step");
            connection.execute("INSERT INTO t(a) VALUES (2)");
        }
        transaction.commit();
    }
    EXPECT_EQ(count(), 1);
    {
        SqliteSavepoint savepoint(connection, "outer_step");
        connection.execute("INSERT INTO t(a) VALUES (3)");
        savepoint.release();
    }
    EXPECT_EQ(count(), 2);
}

TEST_F(SqliteAccess, EngineErrorsCarryTheEngineText)
{
    try {
        connection.execute("INSERT INTO missing_table VALUES (?)", { SqlValue(1) });
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::engine);
        EXPECT_TRUE(error.description().contains("no such table: missing_table")) << error.description().toStdString();
    }
}

TEST_F(SqliteAccess, PageCacheScopeWidensForLargeWritesOnlyAndPutsTheSettingBack)
{
    const auto cacheSize = [&] {
        qint64 size = 0;
        connection.queryFirst("PRAGMA cache_size", {}, [&](const SqliteRow& row) { size = row.integer(0); });
        return size;
    };
    const qint64 original = cacheSize();
    {
        const SqlitePageCacheScope scope(connection, 100000);
        EXPECT_EQ(cacheSize(), -SqlitePageCacheScope::kibibytesFor(100000));
        EXPECT_GT(SqlitePageCacheScope::kibibytesFor(100000), 2048);
    }
    EXPECT_EQ(cacheSize(), original);

    // A connection already set wider than the write needs keeps its own setting.
    connection.executeScript("PRAGMA cache_size = -1048576");
    {
        const SqlitePageCacheScope scope(connection, 10);
        EXPECT_EQ(cacheSize(), -1048576);
    }
    EXPECT_EQ(cacheSize(), -1048576);
}

TEST_F(SqliteAccess, InterruptScopeStopsARunningStatementWhenAskedAndOnlyThen)
{
    // Counts without end: only a stop ends it.
    const QString endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n";
    const QString bounded
        = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) SELECT COUNT(*) FROM n";
    const auto count = [&](const QString& sql) {
        qint64 value = 0;
        connection.queryFirst(sql, {}, [&](const SqliteRow& row) { value = row.integer(0); });
        return value;
    };
    int checks = 0;
    const auto afterThreeChecks = [&] { return ++checks > 3; };
    EXPECT_THROW(
        SqliteInterruptScope::run(connection, afterThreeChecks, [&] { return count(endless); }), CancellationError);
    EXPECT_EQ(checks, 4);

    // Work that nobody stops gives its value, checked as it runs; the connection is whole
    // after a stop, and no stop is asked for once the scope has closed.
    checks = 0;
    EXPECT_EQ(SqliteInterruptScope::run(
                  connection, [&] { return ++checks < 0; }, [&] { return count(bounded); }),
        100000);
    EXPECT_GT(checks, 1);
    const int checksBefore = checks;
    EXPECT_EQ(count(bounded), 100000);
    EXPECT_EQ(checks, checksBefore);

    // A failure of the work itself is passed on as it is.
    EXPECT_THROW(SqliteInterruptScope::run(
                     connection, [] { return false; }, [&] { return count("SELECT * FROM nothing"); }),
        DatabaseError);
}

TEST_F(SqliteAccess, AKeptValueIsWorkedOutAgainOnlyAfterTheFileChanged)
{
    SqliteConnection other = SqliteConnection::open(folder.filePath("access.db"));
    int workedOut = 0;
    const auto count = [&] {
        return connection.valueWhileUnchanged(QStringLiteral("rows of t"), [&] {
            ++workedOut;
            qint64 rows = 0;
            connection.queryFirst("SELECT COUNT(*) FROM t", {}, [&](const SqliteRow& row) { rows = row.integer(0); });
            return rows;
        });
    };
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(workedOut, 1);

    // A change through this connection, then a commit of another one.
    connection.execute("INSERT INTO t(a) VALUES (1)");
    EXPECT_EQ(count(), 1);
    other.execute("INSERT INTO t(a) VALUES (2)");
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(workedOut, 3);
    // Reading through the other connection changes nothing.
    other.queryFirst("SELECT COUNT(*) FROM t", {}, [](const SqliteRow&) {});
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(workedOut, 3);

    // A change inside a transaction of this connection counts before its commit, and nothing
    // worked out inside one is kept: a rollback takes the change back without a trace.
    connection.executeScript("BEGIN");
    connection.execute("DELETE FROM t WHERE a = 1");
    EXPECT_EQ(count(), 1);
    connection.executeScript("ROLLBACK");
    EXPECT_EQ(count(), 2);

    // Work that fails keeps nothing.
    EXPECT_THROW(connection.valueWhileUnchanged(QStringLiteral("failing"),
                     []() -> qint64 { throw DatabaseError::engine(1, QStringLiteral("x")); }),
        DatabaseError);
    EXPECT_EQ(connection.valueWhileUnchanged(QStringLiteral("failing"), [] { return qint64(7); }), 7);
}
