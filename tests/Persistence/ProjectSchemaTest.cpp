/*
 * Runs the project schema's migration against real SQLite files in a temporary folder and compares
 * what the files hold before and after. The fixture opens connections on its current path and
 * turns schema and rows into text, so that a step which must change nothing can be tested by
 * comparing two strings. Some tests start from an empty file, others from a script of the
 * version-4 layout, which is upgraded by calling the migration directly or by opening the file
 * through the repository. Around these are tests of the foreign key check, of the query plans and
 * of dropping and rebuilding the cell indexes for bulk writes.
 */
#include "Persistence/Schema/ProjectSchema.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/DeferredCellIndexes.h"
#include "Persistence/Schema/ProjectSchemaScripts.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Sqlite/SqliteTransaction.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Window/RecordFilterClause.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QPair>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zavovoz;

namespace {

// GoogleTest builds a new fixture for each test, so the tests share no file. Connections are
// locals of the test bodies and are closed before the fixture's folder goes away.
class ProjectSchemaFile : public ::testing::Test {
protected:
    // Reads path at the time of the call: a test that assigns another path gets another file from
    // its next open().
    SqliteConnection open()
    {
        SqliteConnection c = SqliteConnection::open(path);
        ProjectRepository::applyConnectionPragmas(c);
        return c;
    }

    QStringList names(SqliteConnection& c, const char* type)
    {
        QStringList found;
        // Leaves out SQLite's own objects, among them the sqlite_autoindex_ indexes behind PRIMARY
        // KEY and UNIQUE. The index counts expected below therefore cover only indexes created by
        // a statement.
        c.query("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name",
            { QString(type) }, [&](const SqliteRow& row) { found.append(row.text(0)); });
        return found;
    }

    // The keys' table has no rowid; it is read in the order of its key.
    static QString rowOrder(const QString& table)
    {
        // ORDER BY rowid is an error on a table without a rowid, hence the empty clause. For the
        // other tables the fixed order keeps two dumps comparable even if a changed index would
        // lead SQLite to read the rows differently.
        return table == TextSortKeys::tableName() ? QString() : QStringLiteral(" ORDER BY rowid");
    }

    QString dump(SqliteConnection& c)
    {
        // Schema and every row of every table, to show that nothing changed.
        QString text;
        // This query does include the automatic indexes, whose sql is NULL; they add their name
        // and an empty definition. As the statement's text is part of the dump, an index rebuilt
        // from different wording counts as a change.
        c.query("SELECT type, name, sql FROM sqlite_master ORDER BY name", {}, [&](const SqliteRow& row) {
            text += row.text(1) + ":" + RowReaders::rowString(row, 2).value_or("") + "\n";
        });
        for (const QString& table : names(c, "table")) {
            // A table name cannot be bound as a parameter, so it is joined into the statement. The
            // names come from sqlite_master and not from outside the test.
            c.query("SELECT * FROM " + table + rowOrder(table), {}, [&](const SqliteRow& row) {
                for (int i = 0; i < row.columnCount(); ++i)
                    text += RowReaders::rowString(row, i).value_or("NULL") + "|";
                text += "\n";
            });
        }
        return text;
    }

    qint64 count(SqliteConnection& c, const QString& sql)
    {
        // Stays -1 when the query returns no row, which tells "no such row" from a real 0. The
        // check that schedule_id has notnull = 0 depends on this: a missing column would give -1
        // and fail.
        qint64 n = -1;
        c.queryFirst(sql, {}, [&](const SqliteRow& row) { n = RowReaders::rowInt(row, 0); });
        return n;
    }

    zavovoz::testing::TemporaryFolder folder;
    // The initializer uses folder, and members are initialized in the order of their declaration,
    // so folder has to stay above path.
    QString path = folder.filePath("project.db");
};

} // namespace

TEST_F(ProjectSchemaFile, NewFileGetsExactlyTheCurrentSchema)
{
    SqliteConnection c = open();
    ProjectSchema::migrateProjectSchema(c);
    // The twelve tables of the project, the three that hold the derived text sort keys and the
    // holders of the automation jobs' leases.
    QStringList tables { "app_tables", "automation_jobs", "automation_runs", "automation_schedules", "automations",
        "cells", "fields", "project_meta", "record_links", "records", "schema_migrations", "table_views",
        "text_sort_key_changes", "text_sort_key_fields", TextSortKeys::tableName(), "automation_lease_holders" };
    // names() returns its list sorted, while this one takes a name from TextSortKeys and ends with
    // the lease table, so it must be sorted before the two are compared. Equality also fails on a
    // table too many.
    tables.sort();
    EXPECT_EQ(names(c, "table"), tables);
    QStringList triggers = TextSortKeys::triggerNames();
    triggers.sort();
    EXPECT_EQ(names(c, "trigger"), triggers);
    const QStringList indexes = names(c, "index");
    EXPECT_EQ(indexes.size(), 24);
    for (const char* expected : { "idx_cells_typed_text", "idx_record_links_inverse_field",
             "idx_automation_runs_recent", "idx_automation_jobs_kind_status", "idx_app_tables_order" })
        EXPECT_TRUE(indexes.contains(expected)) << expected;
    // A new file goes straight to version 5, with no rows for the versions before it. The callback
    // would not run on an empty table, so the count below is what proves that there is a row to
    // look at.
    c.query("SELECT version, name, applied_at FROM schema_migrations", {}, [](const SqliteRow& row) {
        EXPECT_EQ(row.integer(0), 5);
        EXPECT_EQ(row.text(1), "initial_project_schema");
        EXPECT_GT(row.integer(2), 0);
    });
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM schema_migrations"), 1);
    EXPECT_TRUE(ProjectSchema::isProjectSchemaCurrent(c));

    // The dump includes schema_migrations with its applied_at, so a second run that merely wrote
    // its version row again with a new time would fail here too.
    const QString before = dump(c);
    ProjectSchema::migrateProjectSchema(c);
    EXPECT_EQ(dump(c), before);
}

// Announces row counts to DeferredCellIndexes and looks at how many of the four cell indexes it
// drops. No cell is written between expect() and rebuild(); only the counts, the index definitions
// and the cells already stored decide the outcome.
TEST_F(ProjectSchemaFile, BulkWritesDropTheSchemasCellIndexesUntilTheyBuildThemAgain)
{
    // Twenty thousand cell rows; what they belong to does not matter here.
    const char* const storedCells
        = "PRAGMA foreign_keys = OFF; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
          "INSERT INTO cells (id, table_id, record_id, field_id, created_at, updated_at) "
          "SELECT 'c' || i, 't', 'r' || i, 'f', 0, 0 FROM n;";
    using Rows = DeferredCellIndexes::Rows;
    // The threshold itself is enough: the first case passes exactly this number and loses all four
    // indexes, the second passes one fewer and keeps them.
    constexpr qint64 enough = DeferredCellIndexes::deferralThreshold;
    // One write on its own file. dropped counts the indexes that must be gone after the last
    // expect(), out of four; 0 means that nothing is deferred.
    struct Case {
        const char* name;
        QList<Rows> writes; // the rows of each table written, in turn
        const char* alteration; // run on the fresh file first
        qsizetype dropped;
    };
    // The rows of the last three cases are total, dated and flagged cells. In the last one each
    // write brings half the threshold in dated rows, which reaches it only when summed, so three
    // indexes go and the one for flagged cells stays. In the fair share case the division rounds
    // down and the + 1 makes up for it, so that written rows times storedRowsPerWrittenRow exceeds
    // the 20000 stored.
    const QList<Case> cases {
        { "the schema's own indexes", { Rows::ofAnyField(enough) }, "", 4 },
        { "too few rows", { Rows::ofAnyField(enough - 1) }, "", 0 },
        { "an index defined otherwise stays", { Rows::ofAnyField(1000000) },
            "DROP INDEX idx_cells_typed_date; CREATE INDEX idx_cells_typed_date ON cells(field_id);", 3 },
        // A thousand records put back into a table of a million cells: seven index rebuilds over
        // the whole table would cost far more than the rows' own index entries.
        { "a small share of a large table", { Rows::ofAnyField(enough) }, storedCells, 0 },
        { "a fair share of a large table",
            { Rows::ofAnyField(20000 / DeferredCellIndexes::storedRowsPerWrittenRow + 1) }, storedCells, 4 },
        // The indexes of dated and of flagged cells are dropped only for enough rows of their own,
        // counted over every table of the write.
        { "no dated or flagged rows", { { 1000000, 0, 0 } }, "", 2 },
        { "enough dated rows only", { { 1000000, enough, enough - 1 } }, "", 3 },
        { "dated rows in two tables", { { enough, enough / 2, 0 }, { 10, enough / 2, 1 } }, "", 3 },
    };
    // Counts by name alone, so an index defined otherwise counts as present. In that case three
    // are dropped and the altered idx_cells_typed_date is the one still found: 4 - 3 = 1.
    const auto cellIndexes = [&](SqliteConnection& c) {
        qsizetype found = 0;
        for (const ProjectSchemaScripts::IndexStatement& index : ProjectSchemaScripts::cellIndexStatements())
            found += names(c, "index").contains(index.name) ? 1 : 0;
        return found;
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A file for each case, as the alterations and the stored cells of one would change the
        // result of the next.
        path = folder.filePath(QString(testCase.name) + ".db");
        SqliteConnection c = open();
        ProjectSchema::migrateProjectSchema(c);
        c.executeScript(testCase.alteration);
        // The cells written outside a transaction have their keys derived as a commit would.
        TextSortKeys::applyChanges(c);
        // Taken after the alteration and the derived keys, so that it is the state both passes
        // below must return to.
        const QString before = dump(c);
        // Both passes use the same file, the committing one first. The second therefore also shows
        // that indexes which were rebuilt once can be recognized and dropped again.
        for (const bool commits : { true, false }) {
            // Declared before deferred, so it is destroyed after it: in the pass without a commit,
            // deferred goes first and the transaction then rolls the drops back.
            SqliteTransaction transaction(c);
            DeferredCellIndexes deferred(c);
            for (const Rows& rows : testCase.writes)
                deferred.expect(rows);
            EXPECT_EQ(deferred.isDeferring(), testCase.dropped > 0);
            // The indexes are gone as soon as the rows are announced, before any rebuild, and the
            // drops are visible on this connection inside the open transaction.
            EXPECT_EQ(cellIndexes(c), 4 - testCase.dropped);
            if (commits) {
                // A negative cache_size is in KiB, so this is 64 MiB. Setting a value of its own
                // here lets the check after rebuild() tell the caller's setting put back from a
                // mere return to a default.
                c.executeScript("PRAGMA cache_size = -65536");
                deferred.rebuild();
                // The builds' sort threads and their narrow page cache are the builds' alone.
                EXPECT_EQ(count(c, "PRAGMA threads"), 0);
                EXPECT_EQ(count(c, "PRAGMA cache_size"), -65536);
                transaction.commit();
            }
        }
        // Rebuilt before the commit, or taken back by the rollback: the file's schema as before.
        EXPECT_EQ(dump(c), before);
        // A sound file gives the single row 'ok' and a damaged one a row per problem, so 0 other
        // rows means that indexes and table agree. The integrity check does not look at foreign
        // keys, which is why the stored cells without a record or field do not disturb it.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
    }
}

TEST_F(ProjectSchemaFile, AKeyCheckOverTheWholeFileRefusesWhatRowByRowKeysWould)
{
    SqliteConnection c = open();
    ProjectSchema::migrateProjectSchema(c);
    // Parents come before children, as the keys are enforced at this point: the table first, then
    // the field and the record that name it.
    c.executeScript("INSERT INTO app_tables (id, name, created_at, updated_at) VALUES ('t', 'T', 0, 0);"
                    "INSERT INTO fields (id, table_id, name, field_type, created_at, updated_at) "
                    "VALUES ('f', 't', 'F', 'text', 0, 0);"
                    "INSERT INTO records (id, table_id, created_at, updated_at) VALUES ('r', 't', 0, 0);");
    // %1 is the cell's id and %2 its record. Table and field are fixed and exist, so the record is
    // the only reference that can be wrong.
    const char* const cell = "INSERT INTO cells (id, table_id, record_id, field_id, created_at, updated_at) "
                             "VALUES ('%1', 't', '%2', 'f', 0, 0)";
    c.executeScript(QString(cell).arg("held", "r"));
    EXPECT_NO_THROW(c.checkForeignKeys());
    // Refused at once while the keys are enforced; let in without them, and found by the check.
    EXPECT_THROW(c.executeScript(QString(cell).arg("stray", "gone")), DatabaseError);
    c.executeScript("PRAGMA foreign_keys = OFF");
    c.executeScript(QString(cell).arg("stray", "gone"));
    // Written as a try block because EXPECT_THROW would not give access to the error's result
    // code.
    try {
        c.checkForeignKeys();
        ADD_FAILURE() << "the stray cell passed";
    } catch (const DatabaseError& error) {
        // The low byte of an extended result code is its primary code:
        // SQLITE_CONSTRAINT_FOREIGNKEY is 787, and 787 & 0xff = 19, which is SQLITE_CONSTRAINT.
        // The comparison holds for the plain code as well.
        EXPECT_EQ(error.resultCode() & 0xff, SQLITE_CONSTRAINT);
    }
    c.executeScript("DELETE FROM cells WHERE id = 'stray'");
    EXPECT_NO_THROW(c.checkForeignKeys());
}

// The check reads a key's values from an index that begins with its column, walking them one
// by one when they are few beside the rows, or from a pass over the table: every way finds a
// row that refers to nothing, and a value that differs only in case refers to nothing either.
TEST_F(ProjectSchemaFile, AKeyCheckFindsAStrayReferenceWhicheverWayItReadsTheValues)
{
    struct Case {
        const char* name;
        const char* stray;
    };
    // Each statement breaks one reference and leaves the others valid. The cell with the missing
    // table uses field g because r0 already has a cell in f, and a second one for the same record
    // and field would collide with it.
    const Case cases[] = {
        { "cell of a missing record (a pass over an index)",
            "INSERT INTO cells (id, table_id, record_id, field_id, created_at, updated_at) "
            "VALUES ('stray', 't', 'gone', 'f', 0, 0)" },
        { "cell of a record named in another case",
            "INSERT INTO cells (id, table_id, record_id, field_id, created_at, updated_at) "
            "VALUES ('stray', 't', 'R0', 'f', 0, 0)" },
        { "cell of a missing field (a walk over an index)",
            "INSERT INTO cells (id, table_id, record_id, field_id, created_at, updated_at) "
            "VALUES ('stray', 't', 'r0', 'gone', 0, 0)" },
        { "cell of a missing table (a pass over the table)",
            "INSERT INTO cells (id, table_id, record_id, field_id, created_at, updated_at) "
            "VALUES ('stray', 'gone', 'r0', 'g', 0, 0)" },
        { "record of a missing table (a walk over an index)",
            "INSERT INTO records (id, table_id, created_at, updated_at) VALUES ('stray', 'gone', 0, 0)" },
        { "field of a missing table",
            "INSERT INTO fields (id, table_id, name, field_type, created_at, updated_at) "
            "VALUES ('stray', 'gone', 'G', 'text', 0, 0)" },
        { "view of a missing table",
            "INSERT INTO table_views (id, table_id, name, created_at, updated_at) VALUES ('stray', 'gone', 'V', 0, "
            "0)" },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The path stays the same, so the file of the previous case is removed; its connection was
        // closed at the end of the loop body. In the first round there is nothing to remove and
        // the false result is ignored.
        QFile::remove(path);
        SqliteConnection c = open();
        ProjectSchema::migrateProjectSchema(c);
        c.executeScript("INSERT INTO app_tables (id, name, created_at, updated_at) VALUES ('t', 'T', 0, 0);"
                        "INSERT INTO fields (id, table_id, name, field_type, created_at, updated_at) "
                        "VALUES ('f', 't', 'F', 'text', 0, 0), ('g', 't', 'G', 'text', 0, 0);"
                        "INSERT INTO automations (id, name, trigger_kind, action_kind, created_at, updated_at) "
                        "VALUES ('a', 'A', 'manual', 'notify', 0, 0);");
        // Many rows for each one they refer to, so that some keys are walked.
        for (int record = 0; record < 60; ++record) {
            // Gives records r0 to r59 with a cell each; arg() replaces every %1 in the text. The
            // cells then hold 60 different record ids but a single field id and a single table id,
            // which sets the keys with many values apart from those with few.
            c.executeScript(QString("INSERT INTO records (id, table_id, created_at, updated_at) "
                                    "VALUES ('r%1', 't', 0, 0);"
                                    "INSERT INTO cells (id, table_id, record_id, field_id, created_at, updated_at) "
                                    "VALUES ('c%1', 't', 'r%1', 'f', 0, 0);")
                                .arg(record));
        }
        // Shows that the data is valid before the stray row goes in, so that the later refusal can
        // only come from that row.
        EXPECT_NO_THROW(c.checkForeignKeys());
        c.executeScript("PRAGMA foreign_keys = OFF");
        c.executeScript(testCase.stray);
        // SQLite's own check acts as the reference: exactly one broken key, so a case cannot pass
        // because of a second, unintended violation.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 1);
        try {
            c.checkForeignKeys();
            ADD_FAILURE() << "the stray row passed";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.resultCode() & 0xff, SQLITE_CONSTRAINT);
        }
    }
}

// Compares plans, not results: the tables are empty and the parameters stay unbound, since EXPLAIN
// QUERY PLAN does not run the statement. Changing an index's columns or the SQL of a filter clause
// can fail this test although the queries still return the right records.
TEST_F(ProjectSchemaFile, CellAndRecordQueriesSearchAnIndexWithoutTheRetiredOnes)
{
    SqliteConnection c = open();
    ProjectSchema::migrateProjectSchema(c);
    StoredField number;
    number.id = QUuid::createUuid();
    number.type = SheetColumnType::number;
    ViewFilterRule above;
    above.operation = ViewFilterOperation::greaterThan;
    above.value = "5";
    const auto passing = RecordFilterClause::passingCellRecords(above, number, TextEquality::wholeText);
    // Copies the id as well. That does no harm, as only the text of the two clauses is used and
    // they are never run against each other's cells.
    StoredField flag = number;
    flag.type = SheetColumnType::boolean;
    ViewFilterRule checked;
    checked.operation = ViewFilterOperation::equals;
    checked.value = "true";
    const auto passingFlags = RecordFilterClause::passingCellRecords(checked, flag, TextEquality::wholeText);
    // Both results are dereferenced in the cases below, so the test has to stop here if either is
    // empty; an EXPECT would go on.
    ASSERT_TRUE(passing && passingFlags);
    struct Case {
        QString sql;
        QStringList indexes; // each searched, in any order
    };
    // The expected strings are pieces of SQLite's plan text, where an IS NULL condition is also
    // printed as "=?", hence deleted_at=? for deleted_at IS NULL. In the last query CROSS JOIN
    // keeps SQLite from reordering the tables, so the id list is the outer loop and records is
    // searched by id.
    const QList<Case> cases {
        // The copy's range from the index of the cells with one, the cells without it as a
        // range of the number index.
        { passing->sql,
            { "idx_cells_typed_number (field_id=? AND deleted_at=? AND typed_number>?)",
                "idx_cells_typed_number (field_id=? AND deleted_at=? AND typed_number=?)" } },
        { passingFlags->sql,
            { "idx_cells_typed_bool (field_id=? AND deleted_at=? AND typed_bool=?)",
                "idx_cells_typed_number (field_id=? AND deleted_at=? AND typed_number=? AND typed_bool=?)",
                "idx_cells_typed_number (field_id=? AND deleted_at=? AND typed_number>?)" } },
        { "SELECT record_id FROM cells WHERE field_id = ? AND deleted_at IS NULL AND typed_bool = 1",
            { "idx_cells_typed_bool" } },
        { "SELECT record_id FROM cells WHERE field_id = ? AND deleted_at IS NULL AND typed_date_ms >= ?",
            { "idx_cells_typed_date" } },
        { "SELECT record_id, typed_text FROM cells WHERE field_id = ? AND deleted_at IS NULL",
            { "idx_cells_typed_text" } },
        // Any index that leads with the field serves.
        { "DELETE FROM cells WHERE field_id = ?", { "(field_id=?)" } },
        { "SELECT raw_value FROM cells WHERE record_id = ? AND deleted_at IS NULL", { "sqlite_autoindex_cells_2" } },
        { "SELECT id FROM cells WHERE record_id IN (?, ?) AND field_id = ?", { "sqlite_autoindex_cells_2" } },
        // The condition query's lookup of the records that passed, by id, from the index alone.
        { "SELECT r.id FROM json_each(?) AS p CROSS JOIN records r ON r.id = p.value WHERE r.table_id = ? AND "
          "r.deleted_at IS NULL ORDER BY r.order_index ASC, r.id ASC",
            { "COVERING INDEX idx_records_id_order (id=? AND table_id=? AND deleted_at=?)" } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.sql.toStdString());
        QStringList plan;
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail; the columns before it only number
        // and nest the steps.
        c.query("EXPLAIN QUERY PLAN " + testCase.sql, {}, [&](const SqliteRow& row) { plan.append(row.text(3)); });
        // The list of records passed in is read whole, as it must be.
        for (const QString& step : std::as_const(plan))
            if (step.startsWith("SCAN") && !step.startsWith("SCAN p VIRTUAL TABLE"))
                ADD_FAILURE() << "scans: " << step.toStdString();
        // The leading space makes the text match from the start of an index name or of its
        // parenthesis. Where one index is listed twice with different conditions, each needs a
        // SEARCH step that shows its own, so one step cannot satisfy both.
        for (const QString& index : testCase.indexes)
            EXPECT_TRUE(std::any_of(plan.cbegin(), plan.cend(),
                [&](const QString& step) { return step.startsWith("SEARCH") && step.contains(" " + index); }))
                << index.toStdString() << " in " << plan.join(" | ").toStdString();
    }
}

TEST_F(ProjectSchemaFile, CurrentMeansAVersionAboveFour)
{
    SqliteConnection c = open();
    // The file has no schema_migrations table yet, which must give false and not an error.
    EXPECT_FALSE(ProjectSchema::isProjectSchemaCurrent(c));
    c.executeScript("CREATE TABLE schema_migrations(version INTEGER PRIMARY KEY)");
    // A table without rows, and so without a highest version, is not current either.
    EXPECT_FALSE(ProjectSchema::isProjectSchemaCurrent(c));
    c.executeScript("INSERT INTO schema_migrations VALUES (4)");
    EXPECT_FALSE(ProjectSchema::isProjectSchemaCurrent(c));
    // The row for version 4 stays, so an old version in the history does not hold back a newer
    // one. 6 is not a version this schema writes, which shows that newer files count as current
    // too.
    c.executeScript("INSERT INTO schema_migrations VALUES (6)");
    EXPECT_TRUE(ProjectSchema::isProjectSchemaCurrent(c));
}

TEST_F(ProjectSchemaFile, AddColumnComparesNamesExactly)
{
    SqliteConnection c = open();
    c.executeScript("CREATE TABLE t(width REAL)");
    // The column is there under this very name, so nothing is added and nothing thrown; height is
    // then really added.
    ProjectSchema::addColumnIfMissing(c, "t", "width", "REAL");
    ProjectSchema::addColumnIfMissing(c, "t", "height", "REAL");
    // An exact comparison does not find WIDTH, so the column is added, and SQLite, which ignores
    // case in column names, refuses it as a duplicate. The table is left with width and height,
    // the 2 counted below.
    EXPECT_THROW(ProjectSchema::addColumnIfMissing(c, "t", "WIDTH", "REAL"), DatabaseError);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM pragma_table_info('t')"), 2);
}

namespace {

// A file of the version-4 layout: columns added later are missing, cells lack table_id and
// typed values, automation_jobs requires a schedule and has a nullable kind.
const char* const legacyScript = R"SQL(
CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY);
INSERT INTO schema_migrations VALUES (4);
CREATE TABLE project_meta (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, schema_version INTEGER);
INSERT INTO project_meta VALUES ('11111111-1111-1111-1111-111111111111', 'Old', 1, 2, 4);
CREATE TABLE app_tables (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
INSERT INTO app_tables VALUES ('22222222-2222-2222-2222-222222222222', 'People', 1, 2);
CREATE TABLE fields (id TEXT PRIMARY KEY, table_id TEXT NOT NULL, name TEXT NOT NULL, field_type TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
INSERT INTO fields VALUES ('33333333-3333-3333-3333-333333333333', '22222222-2222-2222-2222-222222222222', 'Age', 'number', 1, 2);
CREATE TABLE records (id TEXT PRIMARY KEY, table_id TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
INSERT INTO records VALUES ('44444444-4444-4444-4444-444444444444', '22222222-2222-2222-2222-222222222222', 1, 2);
CREATE TABLE cells (id TEXT PRIMARY KEY, record_id TEXT NOT NULL, field_id TEXT NOT NULL, raw_value TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
INSERT INTO cells VALUES ('55555555-5555-5555-5555-555555555555', '44444444-4444-4444-4444-444444444444', '33333333-3333-3333-3333-333333333333', '1e3', 1, 2);
CREATE TABLE automations (id TEXT PRIMARY KEY, name TEXT NOT NULL);
INSERT INTO automations VALUES ('66666666-6666-6666-6666-666666666666', 'Nightly');
CREATE TABLE automation_schedules (id TEXT PRIMARY KEY, automation_id TEXT NOT NULL);
INSERT INTO automation_schedules VALUES ('77777777-7777-7777-7777-777777777777', '66666666-6666-6666-6666-666666666666');
CREATE TABLE automation_jobs (id TEXT PRIMARY KEY, automation_id TEXT NOT NULL, schedule_id TEXT NOT NULL, trigger_table_id TEXT NOT NULL, scheduled_for INTEGER NOT NULL, unique_key TEXT NOT NULL UNIQUE, status TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, kind TEXT);
INSERT INTO automation_jobs VALUES ('88888888-8888-8888-8888-888888888888', '66666666-6666-6666-6666-666666666666', '77777777-7777-7777-7777-777777777777', '22222222-2222-2222-2222-222222222222', 10, 'job-1', 'pending', 1, 2, NULL);
INSERT INTO automation_jobs VALUES ('99999999-9999-9999-9999-999999999999', '66666666-6666-6666-6666-666666666666', '77777777-7777-7777-7777-777777777777', '22222222-2222-2222-2222-222222222222', 20, 'job-2', 'done', 1, 2, 'recordCreated');
)SQL";

} // namespace

// Covers the whole way a user's old file takes: written as version 4, closed, opened through the
// repository, which migrates it, and then opened once more.
TEST_F(ProjectSchemaFile, LegacyFileUpgradesKeepingItsData)
{
    {
        // The inner scope closes this connection, so the repository opens a finished file that
        // nobody else holds.
        SqliteConnection c = SqliteConnection::open(path);
        c.executeScript(legacyScript);
    }
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    {
        ProjectDatabase database = repository.openProjectDatabase(path);
        // A reference into database, valid only as long as that object lives, so the checks stay
        // in the same scope.
        SqliteConnection& c = database.connection();
        EXPECT_TRUE(ProjectSchema::isProjectSchemaCurrent(c));
        // The legacy table has no name column. The upgrade adds it, names the row for version 4
        // and adds a row for 5 beside it, so the history has two rows where a new file has one.
        c.query("SELECT version, name FROM schema_migrations ORDER BY version", {}, [](const SqliteRow& row) {
            EXPECT_EQ(row.text(1), row.integer(0) == 4 ? "legacy_project_schema" : "initial_project_schema");
        });
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM schema_migrations"), 2);
        EXPECT_EQ(count(c, "SELECT schema_version FROM project_meta"), 5);
        // Legacy cells have no table_id; the expected value is the table to which both the cell's
        // record and its field belong.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM cells WHERE table_id = '22222222-2222-2222-2222-222222222222'"), 1);
        // The raw value '1e3' belongs to a number field: the text is kept as written and the
        // number is parsed from it, 1e3 = 1000.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM cells WHERE typed_text = '1e3' AND typed_number = 1000"), 1);
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM pragma_table_info('table_views') WHERE name = 'row_density'"), 1);
        // notnull is a keyword in SQLite and must be quoted to be read as a column. The legacy
        // column is NOT NULL, and 0 means that a job may now exist without a schedule.
        EXPECT_EQ(
            count(c, "SELECT \"notnull\" FROM pragma_table_info('automation_jobs') WHERE name = 'schedule_id'"), 0);
        // job-1 had a NULL kind and becomes 'scheduled', while job-2 below keeps the kind and the
        // time it came with.
        EXPECT_EQ(
            count(c, "SELECT COUNT(*) FROM automation_jobs WHERE kind = 'scheduled' AND unique_key = 'job-1'"), 1);
        EXPECT_EQ(
            count(c, "SELECT COUNT(*) FROM automation_jobs WHERE kind = 'recordCreated' AND scheduled_for = 20"), 1);
        // Dropping a table drops its indexes with it, so the four on the jobs must be there again
        // after the table was rebuilt.
        EXPECT_EQ(count(c,
                      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'automation_jobs' "
                      "AND name LIKE 'idx_%'"),
            4);
        // In LIKE the underscore stands for exactly one character, so the pattern needs something
        // after automation_jobs and does not match the real table, only a helper table left
        // behind.
        EXPECT_EQ(
            count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'automation_jobs_%' AND type = 'table'"), 0);
        EXPECT_EQ(names(c, "index").size(), 24);
    }
    ProjectDatabase again = repository.openProjectDatabase(path);
    // Taken after the second open, so it compares against the explicit migration that follows and
    // leaves aside whatever opening itself may write.
    const QString before = dump(again.connection());
    ProjectSchema::migrateProjectSchema(again.connection());
    EXPECT_EQ(dump(again.connection()), before);
}

TEST_F(ProjectSchemaFile, FileWithTheNarrowerIndexesGetsTheWiderOnesAndKeepsItsData)
{
    // The forms in which the first files of this version hold the indexes since widened.
    const QList<QPair<QString, QString>> earlier {
        { "idx_cells_typed_text",
            "CREATE INDEX idx_cells_typed_text ON cells(field_id, deleted_at, typed_text COLLATE NOCASE)" },
        { "idx_cells_typed_number",
            "CREATE INDEX idx_cells_typed_number ON cells(field_id, deleted_at, typed_number)" },
        { "idx_cells_typed_bool", "CREATE INDEX idx_cells_typed_bool ON cells(field_id, deleted_at, typed_bool)" },
        { "idx_cells_typed_date", "CREATE INDEX idx_cells_typed_date ON cells(field_id, deleted_at, typed_date_ms)" },
        { "idx_cells_record", "CREATE INDEX idx_cells_record ON cells(record_id, deleted_at)" },
        { "idx_cells_field", "CREATE INDEX idx_cells_field ON cells(field_id, deleted_at)" },
        { "idx_automation_jobs_kind_status",
            "CREATE INDEX idx_automation_jobs_kind_status ON automation_jobs(kind, status, deleted_at)" },
        // The sort key index that stock SQLite could neither check nor write through.
        { "idx_cells_text_key_u24",
            "CREATE INDEX idx_cells_text_key_u24 ON cells(field_id, zavovoz_text_sort_key(typed_text)) "
            "WHERE typed_text IS NOT NULL AND deleted_at IS NULL" },
        // Files made before the records' id index have none.
        { "idx_records_id_order", "" },
    };
    {
        SqliteConnection c = SqliteConnection::open(path);
        c.executeScript(legacyScript);
    }
    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    // Like dump() but without the schema: here the index definitions are meant to change and only
    // the rows must stay the same.
    const auto rows = [&](SqliteConnection& c) {
        QString text;
        for (const QString& table : names(c, "table"))
            c.query("SELECT * FROM " + table + rowOrder(table), {}, [&](const SqliteRow& row) {
                for (int i = 0; i < row.columnCount(); ++i)
                    text += RowReaders::rowString(row, i).value_or("NULL") + "|";
                text += "\n";
            });
        return text;
    };
    // Returns an empty string if there is no such index, which is how the checks below test that
    // an index was removed.
    const auto definition = [&](SqliteConnection& c, const QString& index) {
        QString sql;
        c.queryFirst("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", { index },
            [&](const SqliteRow& row) { sql = row.text(0); });
        return sql;
    };
    QString stored;
    {
        // The first open brings the file to the current schema; its indexes are then swapped for
        // the earlier forms, and the second open has to notice that although the version is
        // already current.
        ProjectDatabase database = repository.openProjectDatabase(path);
        SqliteConnection& c = database.connection();
        // IF EXISTS is needed because idx_cells_text_key_u24 is not among the current indexes. For
        // idx_records_id_order the statement is empty, so only the drop remains and the index is
        // missing.
        for (const auto& [name, statement] : earlier)
            c.executeScript("DROP INDEX IF EXISTS " + name + "; " + statement + ";");
        // A text key index of another Unicode version's fold, whose order may differ.
        c.executeScript("CREATE INDEX idx_cells_text_key_u1 ON cells(field_id, zavovoz_text_sort_key(typed_text)) "
                        "WHERE typed_text IS NOT NULL AND deleted_at IS NULL;");
        stored = rows(c);
    }
    ProjectDatabase database = repository.openProjectDatabase(path);
    SqliteConnection& c = database.connection();
    // Compares the stored text of each index with the form the scripts expect, so one that kept
    // its name but not its columns is caught.
    for (const ProjectSchemaScripts::IndexStatement& index : ProjectSchemaScripts::indexStatementList())
        EXPECT_EQ(definition(c, index.name), ProjectSchemaScripts::storedForm(index)) << index.name.toStdString();
    EXPECT_TRUE(definition(c, "idx_cells_typed_number").contains("typed_number, typed_bool, record_id)"));
    EXPECT_TRUE(definition(c, "idx_automation_jobs_kind_status").contains("deleted_at, lease_expires_at)"));
    EXPECT_EQ(definition(c, "idx_cells_text_key_u1"), QString());
    EXPECT_EQ(definition(c, "idx_cells_text_key_u24"), QString());
    for (const QString& retired : ProjectSchemaScripts::retiredIndexNames())
        EXPECT_EQ(definition(c, retired), QString()) << retired.toStdString();
    EXPECT_TRUE(definition(c, "idx_cells_typed_date").endsWith("WHERE typed_date_ms IS NOT NULL"));
    EXPECT_EQ(names(c, "index").size(), 24);
    EXPECT_EQ(rows(c), stored);
    // INDEXED BY makes the statement fail if the index cannot serve it, so the 1 really comes from
    // the rebuilt index and not from a scan of the table.
    EXPECT_EQ(count(c,
                  "SELECT COUNT(*) FROM cells INDEXED BY idx_cells_typed_number WHERE field_id = "
                  "'33333333-3333-3333-3333-333333333333' AND deleted_at IS NULL AND typed_number = 1000 AND "
                  "record_id = '44444444-4444-4444-4444-444444444444'"),
        1);
    QString integrity;
    c.queryFirst("PRAGMA integrity_check", {}, [&](const SqliteRow& row) { integrity = row.text(0); });
    EXPECT_EQ(integrity, "ok");

    // Once widened, an index is left as it is.
    const QString before = dump(c);
    ProjectSchema::migrateProjectSchema(c);
    EXPECT_EQ(dump(c), before);
}

// The migration has to be all or nothing for the jobs: if the rebuild fails at its last step, the
// old table must be back with its rows, its definition and no helper table beside it.
TEST_F(ProjectSchemaFile, FailedJobRebuildLeavesTheOldRowsInPlace)
{
    SqliteConnection c = open();
    c.executeScript(legacyScript);
    // A view over a missing table makes the rename at the end of the rebuild fail.
    c.executeScript("CREATE VIEW broken_view AS SELECT * FROM no_such_table");
    EXPECT_THROW(ProjectSchema::migrateProjectSchema(c), DatabaseError);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM automation_jobs"), 2);
    EXPECT_EQ(count(c, "SELECT \"notnull\" FROM pragma_table_info('automation_jobs') WHERE name = 'schedule_id'"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'automation_jobs_%' AND type = 'table'"), 0);
    // The failed run must not count as done, or the next open would skip the upgrade.
    EXPECT_FALSE(ProjectSchema::isProjectSchemaCurrent(c));

    c.executeScript("DROP VIEW broken_view");
    // Runs on the same connection, so this also shows that the failure left no transaction open
    // that would block a second attempt.
    ProjectSchema::migrateProjectSchema(c);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM automation_jobs"), 2);
    EXPECT_TRUE(ProjectSchema::isProjectSchemaCurrent(c));
}

TEST_F(ProjectSchemaFile, JobsThatCannotRunAreLeftOutAndStrandedJobsRecovered)
{
    SqliteConnection c = open();
    c.executeScript(legacyScript);
    // The new job names an automation 'gone' that has no row, so the upgraded table's key on
    // automations could not accept it. Of the three jobs, job-1 and job-2 are carried over and
    // job-3 is left out, which gives the 2 below.
    c.executeScript("PRAGMA foreign_keys = OFF;"
                    "INSERT INTO automation_jobs VALUES ('AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA', 'gone', "
                    "'77777777-7777-7777-7777-777777777777', '22222222-2222-2222-2222-222222222222', 30, 'job-3', "
                    "'pending', 1, 2, NULL);"
                    "PRAGMA foreign_keys = ON;");
    ProjectSchema::migrateProjectSchema(c);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM automation_jobs"), 2);

    // Rows an interrupted earlier rebuild left aside are carried back on the next open.
    c.executeScript("CREATE TABLE automation_jobs_v3 AS SELECT * FROM automation_jobs WHERE unique_key = 'job-1';"
                    "UPDATE automation_jobs_v3 SET id = 'BBBBBBBB-BBBB-BBBB-BBBB-BBBBBBBBBBBB', unique_key = 'job-4';");
    // The file is already current here, so the recovery cannot depend on the stored version. The
    // row set aside has its own id and unique_key because job-1 is still in automation_jobs and
    // would clash with a plain copy.
    ProjectSchema::migrateProjectSchema(c);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM automation_jobs WHERE unique_key = 'job-4'"), 1);
    // The helper table goes once its rows are back, so a later open does not find them a second
    // time.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'automation_jobs_v3'"), 0);
}
