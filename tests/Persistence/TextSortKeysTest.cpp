// The cells' text sort keys kept in a project file: stock SQLite can check, vacuum and write a
// file the program wrote, and whatever writes the cells (the program's roads, a bulk write, a
// stock tool), the keys the program reads afterwards are those of the cells.

#include "ProjectContentFixture.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/TableRecordOrderHeadReader.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Schema/DeferredCellIndexes.h"
#include "Persistence/Schema/TextSortKeys.h"
#include "Persistence/Sqlite/SqliteTransaction.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zavovoz;
using zavovoz::testing::ProjectContentFixture;

namespace {

// The path is absolute, so PATH plays no part in which sqlite3 is run.
const QString stockShell = QStringLiteral("/usr/bin/sqlite3");

// The outcome of one run. exitCode keeps its -1 unless the program ended normally, so a check for
// 0 also catches a run that never started, hung or crashed.
struct ShellRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// The stock sqlite3 program, which knows none of this program's SQL functions.
ShellRun runStockShell(const QString& path, const QString& sql, const QStringList& more = {})
{
    QProcess shell;
    // The path and the statements go over as separate arguments with no command shell between, so
    // quotes inside the SQL need no escaping. Entries of more run after sql, within the same
    // invocation.
    shell.start(stockShell, QStringList { path, sql } + more);
    ShellRun run;
    // False after 60 seconds or when the program could not start. The result then has empty texts
    // and exit code -1.
    if (!shell.waitForFinished(60000))
        return run;
    // After a crash exitCode() means nothing, hence the -1.
    run.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    // Trimming drops the final newline, which lets callers compare with "ok" exactly.
    run.output = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    run.errors = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    return run;
}

// A table of text, number and date fields over enough records for the bulk road.
Workbook manyRecords(int records)
{
    // Row 1 holds the headers and record n sits in row n + 2. Columns count from 1.
    SpreadsheetSheet::CellMap cells;
    const QStringList headers = { "Name", "Amount", "Day" };
    for (int column = 1; column <= headers.size(); ++column)
        cells.insert(CellAddress(1, column), Cell::fromRawValue(headers.at(column - 1)));
    // 7919 shares no factor with 1000, so 1000 records in a row get 1000 different names and the
    // cycle then repeats: records 0, 1 and 2 become Name 0, Name 919 and Name 838, and record 1000
    // is Name 0 again.
    for (int record = 0; record < records; ++record) {
        const qint64 row = record + 2;
        // Scattered, with repeats, so that the key order is not the record order.
        cells.insert(CellAddress(row, 1), Cell::fromRawValue("Name " + QString::number((record * 7919) % 1000)));
        cells.insert(CellAddress(row, 2), Cell::fromRawValue(QString::number(record * 1.5)));
        // The day runs from 01 to 28 and starts over, so each text is a valid January date: record
        // 27 gives 2024-01-28 and record 28 gives 2024-01-01.
        cells.insert(
            CellAddress(row, 3), Cell::fromRawValue(QString("2024-01-%1").arg(record % 28 + 1, 2, 10, QChar('0'))));
    }
    // Only columns 2 and 3 get a type here; the names in column 1 have no entry.
    const QMap<qint64, SheetColumnType> types = { { 2, SheetColumnType::number }, { 3, SheetColumnType::date } };
    const SheetView view = SheetView::makeDefault();
    // The row count includes the header: 3000 records make 3001 rows.
    SpreadsheetSheet table(
        QUuid::createUuid(), "Many", cells, records + 1, 3, {}, types, {}, {}, {}, true, { view }, view.id);
    return Workbook(1, "Many", { table }, 0, {}, {});
}

// The checks take a connection rather than a project, so the same check can run on a connection
// that was open during a foreign write and on one opened after it.
class TextSortKeysTest : public ::testing::Test {
protected:
    QString pathOf(const QUuid& project) { return ProjectContentFixture::databasePath(repository, project); }

    // Every key the file holds is the key of a live text of a field that orders texts as
    // text, and every such text has its key; nothing waits to be derived.
    static void expectKeysFollowCells(SqliteConnection& connection)
    {
        // Both lists hold lines of the form field|KEY IN HEX|record. This one is computed afresh
        // from the cells, the other is read from the stored keys, and a missing, stale or surplus
        // key makes them differ.
        QStringList expected;
        connection.query("SELECT c.field_id, c.typed_text, c.record_id, f.field_type FROM cells c "
                         "JOIN fields f ON f.id = c.field_id WHERE c.deleted_at IS NULL AND c.typed_text IS NOT NULL",
            {}, [&](const SqliteRow& row) {
                const SheetColumnType type = sheetColumnTypeFromLenientRawValue(row.text(3));
                if (!ViewRowRules::keysAsText(type) || !capabilities(type).storedFromGrid)
                    return;
                // One ascending key is expected per text, whichever way a view may sort.
                const QByteArray key
                    = ViewRowRules::sortKey(SheetColumnType::text, ViewSortDirection::ascending, row.text(1));
                // SQLite's hex() writes capitals while toHex() writes small letters, so without
                // toUpper() equal keys would compare as different.
                expected.append(row.text(0) + "|" + QString::fromLatin1(key.toHex().toUpper()) + "|" + row.text(2));
            });
        // Each key row names its field by number and its record by the id's bytes.
        QStringList held;
        connection.query("SELECT m.field_id, hex(k.sort_key), k.record FROM " + TextSortKeys::tableName()
                + " k JOIN text_sort_key_fields m ON m.number = k.field",
            {}, [&](const SqliteRow& row) {
                // The 16 bytes are turned back into the text form of the id, since the expected
                // lines carry record_id as the cells store it.
                const QUuid record = QUuid::fromRfc4122(row.blob(2));
                held.append(row.text(0) + "|" + row.text(1) + "|" + UuidText::format(record));
            });
        // Neither query has an ORDER BY, so row order means nothing. Sorting keeps duplicates, and
        // a key held twice still fails the comparison.
        expected.sort();
        held.sort();
        // Without this, two empty lists would count as agreement.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(held, expected);
        EXPECT_TRUE(TextSortKeys::isCurrent(connection));
    }

    // The first rows of the table sorted by the field, as the head reader gives them where it
    // can, are the start of the view's whole order, which reads the cells themselves.
    static void expectSortedHeadOfWholeOrder(SqliteConnection& connection, const QUuid& table, qint64 column)
    {
        for (const ViewSortDirection direction : { ViewSortDirection::ascending, ViewSortDirection::descending }) {
            const QList<ViewSortRule> sorts { ViewSortRule { QUuid::createUuid(), column, direction } };
            const TableRecordOrder whole = TableRecordOrderReader::read(table, {}, sorts, connection);
            // Lengths of one, a few, and 40, which may exceed the table; the head may then be
            // shorter than asked, but not longer than the whole order.
            for (const qint64 rows : { 1, 2, 40 }) {
                const auto head = TableRecordOrderHeadReader::read(table, {}, sorts, rows, connection);
                // The reader may decline to give a head, and that passes here. A caller that needs
                // one to exist has to assert it separately.
                if (!head)
                    continue;
                // This has to stop the function, as the loop below indexes whole.records by the
                // head's positions.
                ASSERT_GE(whole.records.size(), head->order.records.size());
                for (qsizetype i = 0; i < head->order.records.size(); ++i)
                    EXPECT_EQ(head->order.records[i].id, whole.records[i].id) << "row " << i << " of " << rows;
            }
        }
    }

    // The table and the 1-based column of a cell's field.
    static std::pair<QUuid, qint64> placeOfField(SqliteConnection& connection, const QUuid& field)
    {
        // An unknown field leaves a null table and column 0, which is no valid column.
        QUuid table;
        qint64 column = 0;
        // The column is the number of live fields of the table at or before this one, ordered by
        // order_index and then by name. The field counts itself, which makes the result 1-based:
        // with order indexes 0, 1, 1 and names A, B, C, field C gets 2 + 1 = 3.
        connection.queryFirst(
            "SELECT f.table_id, (SELECT COUNT(*) FROM fields o WHERE o.table_id = f.table_id AND o.deleted_at IS "
            "NULL AND (o.order_index < f.order_index OR (o.order_index = f.order_index AND o.name <= f.name))) "
            "FROM fields f WHERE f.id = ?",
            { SqlValue::uuid(field) }, [&](const SqliteRow& row) {
                table = RowReaders::storedUUID(row, 0);
                column = row.integer(1);
            });
        return { table, column };
    }

    // GoogleTest builds a new fixture object for each test, so the two tests do not share a
    // repository.
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
};

} // namespace

TEST_F(TextSortKeysTest, StockSqliteChecksVacuumsAndWritesAProjectTheProgramWrote)
{
    // A missing tool fails the test instead of skipping it, so the checks below cannot drop out
    // unnoticed.
    if (!QFileInfo(stockShell).isExecutable())
        FAIL() << "the stock sqlite3 program is missing; scripts/install-deps.sh installs it";
    struct Case {
        const char* name;
        Workbook workbook;
    };
    // The second workbook has 3000 records of three fields, 9000 cells besides the headers.
    const QList<Case> cases { { "every field type", ProjectContentFixture::richWorkbook() },
        { "a bulk write", manyRecords(3000) } };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QUuid project = repository.createProject(testCase.workbook);
        const QString path = pathOf(project);
        // This connection stays open across the foreign edits and the VACUUM below. It must not be
        // inside a write transaction at that point, or the stock tool would find the file locked.
        ProjectDatabase held = repository.openProjectDatabase(path);
        expectKeysFollowCells(held.connection());

        const ShellRun check = runStockShell(path, "PRAGMA integrity_check;");
        EXPECT_EQ(check.exitCode, 0) << check.errors.toStdString();
        EXPECT_EQ(check.output, "ok");
        // No table, index, view or trigger names a function or collation of the program, and
        // the stock tool reads the schema and every row: its dump builds a file of its own.
        const ShellRun schema = runStockShell(path, ".schema");
        EXPECT_EQ(schema.exitCode, 0) << schema.errors.toStdString();
        EXPECT_EQ(schema.errors, QString());
        EXPECT_TRUE(schema.output.contains("CREATE TABLE cells")) << schema.output.toStdString();
        EXPECT_FALSE(schema.output.contains("zavovoz_", Qt::CaseInsensitive)) << schema.output.toStdString();
        const QString copy = QFileInfo(path).dir().filePath("stock-copy.sqlite");
        const ShellRun dump = runStockShell(path, ".dump");
        EXPECT_EQ(dump.exitCode, 0) << dump.errors.toStdString();
        EXPECT_EQ(dump.errors, QString());
        // A complete dump closes with COMMIT; whereas the shell ends one that met errors with a
        // ROLLBACK.
        EXPECT_TRUE(dump.output.endsWith("COMMIT;"));
        QFile script(copy + ".sql");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(dump.output.toUtf8());
        // Closing flushes the buffer; before that the shell could read a script with its end cut
        // off.
        script.close();
        // The shell creates the copy as it opens it. Reading the script prints nothing, so the
        // output is that of the integrity check alone.
        const ShellRun load = runStockShell(copy, ".read '" + script.fileName() + "'", { "PRAGMA integrity_check;" });
        EXPECT_EQ(load.exitCode, 0) << load.errors.toStdString();
        EXPECT_EQ(load.output, "ok");
        // Both counts come back as one text, such as 12/4, so a single comparison covers them.
        const QString counts = "SELECT (SELECT COUNT(*) FROM cells) || '/' || (SELECT COUNT(*) FROM records);";
        EXPECT_EQ(runStockShell(copy, counts).output, runStockShell(path, counts).output);
        // A support engineer's edits: a text changed, another cell removed, a cell added.
        const QString textCells = "SELECT c.id FROM cells c JOIN fields f ON f.id = c.field_id "
                                  "WHERE f.field_type = 'text' AND c.typed_text IS NOT NULL ORDER BY c.rowid";
        // textCells ends in its ORDER BY, so adding DESC LIMIT 1 picks the last text cell and
        // LIMIT 1 the first. The removal comes before the insert because it frees a place: the
        // insert needs a record that has no cell for some text field.
        const ShellRun write = runStockShell(path,
            "UPDATE cells SET raw_value = 'Aardvark', typed_text = 'Aardvark' WHERE id = (" + textCells
                + " DESC LIMIT 1);"
                  "DELETE FROM cells WHERE id = ("
                + textCells
                + " LIMIT 1);"
                  "INSERT INTO cells (id, table_id, record_id, field_id, raw_value, typed_text, created_at, "
                  "updated_at) SELECT 'outside-cell', r.table_id, r.id, f.id, 'Zebra', 'Zebra', 0, 0 FROM records r "
                  "JOIN fields f ON f.table_id = r.table_id AND f.field_type = 'text' WHERE NOT EXISTS (SELECT 1 "
                  "FROM cells c WHERE c.record_id = r.id AND c.field_id = f.id) LIMIT 1;");
        EXPECT_EQ(write.exitCode, 0) << write.errors.toStdString();
        EXPECT_EQ(write.errors, QString());
        // VACUUM rewrites the file and may renumber the rowids of tables without an integer
        // primary key. The keys name records by id, so they do not depend on those numbers.
        const ShellRun vacuum = runStockShell(path, "VACUUM;");
        EXPECT_EQ(vacuum.exitCode, 0) << vacuum.errors.toStdString();
        EXPECT_EQ(runStockShell(path, "PRAGMA integrity_check;").output, "ok");

        // A connection opened before the edits sees them at once, and no key it holds hides them.
        QUuid edited;
        held.connection().queryFirst("SELECT field_id FROM cells WHERE typed_text = 'Aardvark'", {},
            [&](const SqliteRow& row) { edited = RowReaders::storedUUID(row, 0); });
        // Without the edited cell's field there is no table or column to sort by below.
        ASSERT_FALSE(edited.isNull());
        const auto [table, column] = placeOfField(held.connection(), edited);
        expectSortedHeadOfWholeOrder(held.connection(), table, column);

        // The program derives what the stock tool changed when it next opens the file.
        ProjectDatabase reopened = repository.openProjectDatabase(path);
        expectKeysFollowCells(reopened.connection());
        expectSortedHeadOfWholeOrder(reopened.connection(), table, column);
        // The check above also accepts a reader that gives no head, so this asserts that one is
        // given once the keys are derived again.
        ASSERT_TRUE(TableRecordOrderHeadReader::read(table, {},
            { ViewSortRule { QUuid::createUuid(), column, ViewSortDirection::ascending } }, 1, reopened.connection()));
    }
}

// The cases run in order on one project, each starting from what the one before left. Moving a
// case changes what the later ones find.
TEST_F(TextSortKeysTest, TheKeysFollowEveryWriteOfTheCells)
{
    const Workbook workbook = ProjectContentFixture::richWorkbook();
    const QUuid project = repository.createProject(workbook);
    const QString path = pathOf(project);
    const QUuid name = ProjectContentFixture::peopleField(1);
    const SqlValue nameID = SqlValue::uuid(name);
    // Runs one statement in a transaction of its own. The explicit commit matters, because the
    // keys are expected to be right as soon as it returns.
    const auto inTransaction = [](SqliteConnection& c, const QString& sql, const QList<SqlValue>& values = {}) {
        SqliteTransaction transaction(c);
        c.execute(sql, values);
        transaction.commit();
    };
    // The program's own writes leave nothing for the next open to derive.
    enum class Writer { program, outside };
    struct Case {
        const char* name;
        Writer writer;
        std::function<void(SqliteConnection&)> write;
    };
    const QList<Case> cases {
        { "typed texts changed and cleared", Writer::program,
            [&](SqliteConnection& c) {
                repository.applyCellValueWrites({ { ProjectContentFixture::personRecord(0), name, "Zoe" },
                                                    { ProjectContentFixture::personRecord(1), name, "" },
                                                    { ProjectContentFixture::personRecord(2), name, "ada" } },
                    project, c, QDateTime::currentDateTimeUtc());
            } },
        { "a text changed and changed back in one transaction", Writer::program,
            [&](SqliteConnection& c) {
                // Each cell changes twice before a single commit, so only the last text may have a
                // key; one for 'Other' must not remain.
                SqliteTransaction transaction(c);
                c.execute("UPDATE cells SET typed_text = 'Other' WHERE field_id = ?", { nameID });
                c.execute("UPDATE cells SET typed_text = raw_value WHERE field_id = ?", { nameID });
                transaction.commit();
            } },
        { "a field turned into a number and back", Writer::program,
            [&](SqliteConnection& c) {
                // These are two separate commits. As a number the field has no text keys, and
                // turning it back must bring them all back although no cell was written.
                inTransaction(c, "UPDATE fields SET field_type = 'number' WHERE id = ?", { nameID });
                inTransaction(c, "UPDATE fields SET field_type = 'text' WHERE id = ?", { nameID });
            } },
        { "a cell marked deleted, another moved to another record", Writer::program,
            [&](SqliteConnection& c) {
                const SqlValue first = SqlValue::uuid(ProjectContentFixture::personRecord(0));
                const SqlValue second = SqlValue::uuid(ProjectContentFixture::personRecord(1));
                inTransaction(
                    c, "UPDATE cells SET deleted_at = 1 WHERE record_id = ? AND field_id = ?", { first, nameID });
                // The second record's cell goes first, so that the record ends with one cell for
                // the field. The move then changes only record_id: the text stays as it was, yet
                // its key must now name another record.
                SqliteTransaction transaction(c);
                c.execute("DELETE FROM cells WHERE record_id = ? AND field_id = ?", { second, nameID });
                c.execute("UPDATE cells SET record_id = ? WHERE record_id = ? AND field_id = ?",
                    { second, SqlValue::uuid(ProjectContentFixture::personRecord(2)), nameID });
                transaction.commit();
            } },
        { "a record deleted with its cells", Writer::program,
            [&](SqliteConnection& c) {
                inTransaction(
                    c, "DELETE FROM records WHERE id = ?", { SqlValue::uuid(ProjectContentFixture::personRecord(1)) });
            } },
        { "the whole project saved again", Writer::program,
            [&](SqliteConnection&) { repository.saveWorkbookFully(workbook, project, {}); } },
        { "a bulk write committed before the indexes were built again", Writer::program,
            [&](SqliteConnection& c) {
                // The deferral object is still alive at the commit, and being declared last it is
                // destroyed first. The commit therefore has to derive the keys while the indexes
                // are deferred; the large count is there to pass the threshold.
                SqliteTransaction transaction(c);
                DeferredCellIndexes deferred(c, DeferredCellIndexes::deferralThreshold * 1000);
                c.execute("UPDATE cells SET typed_text = 'Bulk ' || typed_text WHERE typed_text IS NOT NULL");
                transaction.commit();
            } },
        { "a field deleted with its cells", Writer::program,
            [&](SqliteConnection& c) { inTransaction(c, "DELETE FROM fields WHERE id = ?", { nameID }); } },
        { "keys of another Unicode version's fold", Writer::outside,
            [&](SqliteConnection& c) {
                // After the rename no key table has the current name. The next open has to fill
                // one from the cells and remove the renamed one, as the count at the end of the
                // loop allows only one.
                c.executeScript("ALTER TABLE " + TextSortKeys::tableName() + " RENAME TO text_sort_keys_2_u1;");
            } },
        { "keys of the first layout, with both ids as text", Writer::outside,
            [&](SqliteConnection& c) {
                // The old table appears beside the current one, whose keys are still right, so
                // here the open only has a leftover to remove.
                c.executeScript("CREATE TABLE text_sort_keys_u24 (field_id TEXT NOT NULL, sort_key BLOB NOT NULL, "
                                "record_id TEXT NOT NULL, PRIMARY KEY (field_id, sort_key, record_id)) WITHOUT ROWID;"
                                "INSERT INTO text_sort_keys_u24 VALUES ('field', x'00', 'record');");
            } },
        { "notes of the first layout, without the new texts", Writer::outside,
            [&](SqliteConnection& c) {
                // The keys are emptied and the notes table has no entry saying so, which means the
                // open cannot rely on the notes and has to go back to the cells.
                c.executeScript("DROP TABLE text_sort_key_changes; CREATE TABLE text_sort_key_changes (field_id TEXT, "
                                "record_id TEXT, old_text TEXT); DELETE FROM "
                    + TextSortKeys::tableName() + ";");
            } },
        { "a writer that knows no function of the program", Writer::outside,
            [&](SqliteConnection&) {
                // A plain connection with no functions registered: a trigger on cells that called
                // one of the program's own would make sqlite3_exec fail.
                sqlite3* stock = nullptr;
                // On failure this leaves only the lambda; the checks after the write still run.
                ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &stock), SQLITE_OK);
                char* error = nullptr;
                // SQLite enforces foreign keys per connection, so a foreign writer has to switch
                // them on itself.
                const int rc = sqlite3_exec(stock,
                    "PRAGMA foreign_keys = ON; UPDATE cells SET typed_text = upper(typed_text); "
                    "DELETE FROM cells WHERE rowid = (SELECT MIN(rowid) FROM cells);",
                    nullptr, nullptr, &error);
                EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
                // The message is null after a success, and sqlite3_free accepts null.
                sqlite3_free(error);
                sqlite3_close(stock);
            } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        {
            // The inner block ends this database's life before the file is opened again, so what
            // follows tests a new opening. Keys left by an outside writer are not checked inside
            // it, as they may be stale until then.
            ProjectDatabase database = repository.openProjectDatabase(path);
            testCase.write(database.connection());
            // The program's own commits derive the keys of what they wrote.
            if (testCase.writer == Writer::program)
                expectKeysFollowCells(database.connection());
        }
        // Opening the file derives whatever was left: a foreign write, another fold.
        ProjectDatabase reopened = repository.openProjectDatabase(path);
        expectKeysFollowCells(reopened.connection());
        // Column 1 is whichever live field comes first at this point; once the name field is
        // deleted, that may be one the reader gives no head for.
        expectSortedHeadOfWholeOrder(reopened.connection(), ProjectContentFixture::peopleID(), 1);
        // Exactly one key table may remain, whatever layout or fold the case left behind. The
        // pattern does not match text_sort_key_fields or text_sort_key_changes, which have no s
        // after key.
        EXPECT_EQ(ProjectContentFixture::count(
                      repository, project, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'text_sort_keys%'"),
            1);
    }
}
