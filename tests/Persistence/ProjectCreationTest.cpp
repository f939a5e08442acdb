// Creating projects in the library and opening them.

#include "LockHolder.h"
#include "ProjectContentFixture.h"

#include "Persistence/Repository/ProjectCreationMarks.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace zavovoz;
using namespace std::chrono_literals;
using zavovoz::testing::ProjectContentFixture;

namespace {

// GoogleTest makes a new object of this class for each test, so each starts with a repository of
// its own and may expect an empty project list. The helpers look at the results from beneath the
// repository's workbook calls: SQL on the library or project file, and the entries of the projects
// folder.
class ProjectCreation : public ::testing::Test {
protected:
    qint64 count(const QUuid& project, const QString& sql, const QList<SqlValue>& bindings = {})
    {
        return ProjectContentFixture::count(repository, project, sql, bindings);
    }

    // Also empty when the library has no row for the project, as the callback then never runs.
    std::optional<qint64> lastOpenedAt(const QUuid& project)
    {
        return repository.readLibrary([&](SqliteConnection& library) {
            std::optional<qint64> time;
            library.queryFirst("SELECT last_opened_at FROM projects WHERE id = ?", { SqlValue::uuid(project) },
                [&](const SqliteRow& row) { time = RowReaders::rowOptionalInt(row, 0); });
            return time;
        });
    }

    // The schema objects of the project's file, by name; index and table roots left out.
    QStringList schemaOf(const QUuid& project)
    {
        // Sorting by name makes the result independent of the order in which objects were created,
        // so a file whose indexes were dropped and built again can equal one that kept them. Root
        // pages would differ between such files. COALESCE covers the indexes SQLite makes itself
        // for keys, whose sql is NULL.
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        QStringList objects;
        database.connection().query("SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master ORDER BY name",
            {}, [&](const SqliteRow& row) {
                objects.append(row.text(0) + " " + row.text(1) + " " + row.text(2) + " " + row.text(3));
            });
        return objects;
    }

    // SQLite answers with the single row "ok" or with rows that describe problems, so the first
    // row is enough to tell the two apart. The check also compares indexes with their tables,
    // which matters after a bulk write.
    QString integrityOf(const QUuid& project)
    {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        QString result;
        database.connection().queryFirst(
            "PRAGMA integrity_check", {}, [&](const SqliteRow& row) { result = row.text(0); });
        return result;
    }

    // Enough filled cells for a bulk write: text, number and date fields under a header row.
    static Workbook largeWorkbook(int records)
    {
        // Yields 4 header cells, three cells for each record and a note for every third one: 900
        // records give 4 + 2700 + 300 = 3004 cells. The tests below calculate with these numbers,
        // so a change here changes their expected counts.
        SpreadsheetSheet::CellMap cells;
        const QStringList headers = { "Name", "Amount", "Day", "Note" };
        for (int column = 1; column <= headers.size(); ++column)
            cells.insert(CellAddress(1, column), Cell::fromRawValue(headers.at(column - 1)));
        for (int record = 0; record < records; ++record) {
            const qint64 row = record + 2;
            cells.insert(CellAddress(row, 1), Cell::fromRawValue("Name " + QString::number(record)));
            cells.insert(CellAddress(row, 2), Cell::fromRawValue(QString::number(record * 1.5)));
            // The remainder keeps the day between 1 and 28, which is a valid date in any month:
            // record 27 gives 2024-01-28 and record 28 starts again at 2024-01-01.
            cells.insert(
                CellAddress(row, 3), Cell::fromRawValue(QString("2024-01-%1").arg(record % 28 + 1, 2, 10, QChar('0'))));
            if (record % 3 == 0)
                cells.insert(CellAddress(row, 4), Cell::fromRawValue("note"));
        }
        const QMap<qint64, SheetColumnType> types = { { 2, SheetColumnType::number }, { 3, SheetColumnType::date } };
        const SheetView view = SheetView::makeDefault();
        // The row count includes the header. Field and record ids are left empty, so tests take
        // them from the project after opening it.
        SpreadsheetSheet table(
            QUuid::createUuid(), "Big", cells, records + 1, 4, {}, types, {}, {}, {}, true, { view }, view.id);
        return Workbook(1, "Big", { table }, 0, {}, {});
    }

    QStringList projectFolders() const
    {
        return QDir(repository.projectsDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Everything in the projects folder, marks of creations included.
    QStringList projectEntries() const
    {
        // QDir::Hidden brings in names that start with a dot, as the marks do, and QDir::System
        // brings in links whose target is gone, so a leftover of either sort shows up.
        return QDir(repository.projectsDirectory())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QString inProjects(const QString& name) const { return repository.projectsDirectory() + "/" + name; }
    static void writeFile(const QString& path, const QByteArray& bytes = "bytes")
    {
        // ASSERT_TRUE leaves just this helper on failure, not the test that called it, and it
        // needs a function that returns void.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    // The folder and mark a creation killed at some step leaves: the mark, and the folder with
    // the given files (none: no folder).
    void plantCreation(const QString& id, const QStringList& files, bool marked = true)
    {
        // The mark is an empty file named after the id, with a dot in front and ".creating"
        // behind. Passing false plants the folder alone, for a project without a mark or one whose
        // mark is made in another way.
        if (marked)
            writeFile(inProjects("." + id + ".creating"), {});
        if (files.isEmpty())
            return;
        ASSERT_TRUE(QDir().mkpath(inProjects(id)));
        // Each file holds only the default text, so project.db here is no readable database; the
        // tests that plant it are about names and marks.
        for (const QString& file : files)
            writeFile(inProjects(id + "/" + file));
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
};

TEST_F(ProjectCreation, aBlankProjectHoldsExactlyTheStarterTable)
{
    const QUuid project = repository.createBlankProject();
    const QString path = ProjectContentFixture::databasePath(repository, project);
    EXPECT_EQ(path, repository.projectsDirectory() + "/" + UuidText::format(project) + "/project.db");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(repository.listProjects().value(0).name, "Untitled");
    // Has to run before the project is opened further down, because opening fills last_opened_at,
    // which is expected to be NULL here.
    EXPECT_EQ(repository.readLibrary([&](SqliteConnection& library) {
        qint64 rows = 0;
        library.queryFirst("SELECT COUNT(*) FROM projects WHERE storage_mode = 'local_only' AND "
                           "sync_status = 'not_enabled' AND last_opened_at IS NULL AND created_at = updated_at",
            {}, [&](const SqliteRow& row) { rows = RowReaders::rowInt(row, 0); });
        return rows;
    }),
        1);

    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM project_meta WHERE schema_version = 5 AND name = 'Untitled'"), 1);
    EXPECT_EQ(count(project, "SELECT MAX(version) FROM schema_migrations"), 5);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM app_tables WHERE name = 'Table'"), 1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM records"), 31);
    // The four header texts are stored as field names, not as cells, so a table with no values has
    // 31 records and no cell rows.
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM cells"), 0);
    EXPECT_EQ(count(project,
                  "SELECT COUNT(*) FROM table_views WHERE name = 'All' AND is_default = 1 AND "
                  "view_type = 'grid'"),
        1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM table_views"), 1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM record_links"), 0);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM automations"), 0);

    const SpreadsheetSheet table = repository.openProject(project).sheets().at(0);
    EXPECT_EQ(table.name(), "Table");
    EXPECT_EQ(table.rawValue(1, 1), "Name");
    EXPECT_EQ(table.rawValue(1, 2), "Status");
    EXPECT_EQ(table.rawValue(1, 3), "Date");
    EXPECT_EQ(table.rawValue(1, 4), "Notes");
    // The outer parentheses keep the macro from taking the commas in the template arguments and
    // braces as separators of its own arguments.
    EXPECT_EQ(table.columnTypes(),
        (QMap<qint64, SheetColumnType> { { 1, SheetColumnType::text }, { 2, SheetColumnType::singleSelect },
            { 3, SheetColumnType::date }, { 4, SheetColumnType::text } }));
    EXPECT_EQ(table.recordIDs().size(), 31);
    EXPECT_EQ(table.activeView().name, "All");
    // The counterpart to the NULL check above: openProject has run by now and has stamped the
    // time.
    EXPECT_TRUE(lastOpenedAt(project));
}

TEST_F(ProjectCreation, namesAreMadeUniqueInTheLibrary)
{
    const QUuid first = repository.createStarterProject("Plan");
    // The name is trimmed to "plan" and then clashes with "Plan", since letter case does not
    // count. The result, "plan 2", keeps the case that was typed.
    const QUuid second
        = repository.createProject(Workbook(1, "  plan ", { ProjectRepository::makeStarterTable() }, 0, {}, {}));
    const QUuid blank = repository.createStarterProject("   ");
    EXPECT_EQ(repository.projectLocation(first).name, "Plan");
    EXPECT_EQ(repository.projectLocation(second).name, "plan 2");
    EXPECT_EQ(repository.projectLocation(blank).name, "Untitled");
    // The number is added to the name inside the project's file too, so the file and the library
    // agree.
    EXPECT_EQ(count(second, "SELECT COUNT(*) FROM project_meta WHERE name = 'plan 2'"), 1);
}

TEST_F(ProjectCreation, openingStillGivesTheWorkbookWhenTheLibraryStaysLocked)
{
    const QUuid project = repository.createProject(ProjectContentFixture::richWorkbook());
    // Set once the project exists, so its creation still runs under the default policy and only
    // the opening meets the changed one.
    repository.setBusyRetryPolicy(BusyRetryPolicy { 300ms, 50ms, 0 });
    ::testing::internal::CaptureStderr();
    Workbook workbook;
    {
        // The lock is held across the whole openProject call and released before lastOpenedAt
        // reads the library. The workbook is declared outside the block so that it can be checked
        // afterwards.
        zavovoz::testing::LockHolder library(repository.libraryPath(), 3s);
        workbook = repository.openProject(project);
        library.release();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(workbook.name(), "Lab notes");
    // The time could not be written, and that failure reaches the log checked below instead of the
    // caller.
    EXPECT_FALSE(lastOpenedAt(project));
    // Matches up to the quote that opens the error text, leaving the wording of the error itself
    // open.
    EXPECT_NE(log.find("[Zavovoz][ProjectRepository] Project recently-opened update failed project_id="
                  + UuidText::format(project).toStdString() + " error=\""),
        std::string::npos)
        << log;
}

TEST_F(ProjectCreation, aLargeWriteEndsWithTheSchemaAndIndexesOfAnOrdinaryFile)
{
    const QUuid ordinary = repository.createBlankProject();
    const QUuid large = repository.createProject(largeWorkbook(900));
    // Each file is left as a project file stays, before anything opens it again: in write-ahead
    // log mode (the header's read and write versions 2), with no rollback journal beside it.
    for (const QUuid& project : { ordinary, large }) {
        const QString path = ProjectContentFixture::databasePath(repository, project);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Twenty bytes cover offsets 0 to 19, just enough for the two version bytes. Reading them
        // as plain bytes avoids a connection, which could itself change the state being checked.
        const QByteArray header = file.read(20);
        ASSERT_EQ(header.size(), 20);
        EXPECT_EQ(int(header.at(18)), 2);
        EXPECT_EQ(int(header.at(19)), 2);
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
    // Three cells for each record, and notes for records 0, 3, up to 897, which makes 300. The
    // header cells are not among them.
    EXPECT_EQ(count(large, "SELECT COUNT(*) FROM cells"), 900 * 3 + 300);
    EXPECT_EQ(schemaOf(large), schemaOf(ordinary));
    EXPECT_EQ(integrityOf(large), "ok");
    // INDEXED BY makes SQLite refuse the statement if it cannot use that index, so the number
    // really comes from the rebuilt index. The amount is record * 1.5: record 666 gives 999 and
    // record 667 gives 1000.5, so records 667 to 899 match, 233 in all.
    EXPECT_EQ(count(large,
                  "SELECT COUNT(*) FROM cells INDEXED BY idx_cells_typed_number WHERE field_id = ? AND "
                  "deleted_at IS NULL AND typed_number > 1000",
                  { SqlValue::uuid(repository.openProject(large).sheets().at(0).fieldIDs().at(1)) }),
        900 - 667);

    // A full save that changes enough rows to build the indexes again: every name, amount and
    // day, updated in place.
    Workbook loaded = repository.openProject(large);
    // A reference into the loaded workbook, so the edits below are part of what is saved, with no
    // need to put the table back.
    SpreadsheetSheet& table = loaded.mutableSheets()[0];
    for (int record = 0; record < 900; ++record) {
        table.mutableCells()[CellAddress(record + 2, 1)] = Cell::fromRawValue("Renamed " + QString::number(record));
        // No new amount equals the old one, as record * 3 + 1 and record * 1.5 never meet for
        // records from 0 up. Names and days differ from the old ones as well, so every one of
        // these cells counts as changed.
        table.mutableCells()[CellAddress(record + 2, 2)] = Cell::fromRawValue(QString::number(record * 3 + 1));
        table.mutableCells()[CellAddress(record + 2, 3)] = Cell::fromRawValue("2024-02-01");
    }
    repository.saveWorkbookFully(loaded, large, {});
    EXPECT_EQ(schemaOf(large), schemaOf(ordinary));
    EXPECT_EQ(integrityOf(large), "ok");
    EXPECT_EQ(count(large, "SELECT COUNT(*) FROM cells"), 900 * 3 + 300);
    // Exactly the 2700 rewritten cells have version 2, so the 300 untouched notes must have kept
    // another version.
    EXPECT_EQ(count(large, "SELECT COUNT(*) FROM cells WHERE version = 2"), 900 * 3);
    // With the new amounts, record 333 gives exactly 1000 and does not match, while record 334
    // gives 1003. That leaves 900 - 334 = 566, and an index still holding the old amounts would
    // give 233.
    EXPECT_EQ(count(large,
                  "SELECT COUNT(*) FROM cells INDEXED BY idx_cells_typed_number WHERE field_id = ? AND "
                  "deleted_at IS NULL AND typed_number > 1000",
                  { SqlValue::uuid(table.fieldIDs().at(1)) }),
        900 - 334);
    EXPECT_EQ(repository.openProject(large).sheets().at(0).rawValue(2, 1), "Renamed 0");
}

TEST_F(ProjectCreation, aBulkWriteStoresEveryFieldTypeAsAWriteWithTheIndexesInPlace)
{
    // The rich workbook alone is written with every index in place. Behind a large table of one
    // field written first, the same cells go in while the cell indexes that table's rows enter
    // are dropped, to be built after the rows; the indexes of dated and of flagged cells stay
    // unless the large table brings enough rows of their own.
    const auto content = [&](const QUuid& project) {
        // Leaves out the rows of the filler table and selects no id columns, so projects can be
        // compared cell by cell. Ids inside options_json do appear, but the fixture gives the same
        // ones each time. The order by table, record and field makes the lists line up however the
        // rows were written.
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        QStringList rows;
        database.connection().query(
            "SELECT t.name, r.order_index, f.order_index, f.name, f.field_type, f.options_json, c.raw_value, "
            "c.typed_value_json, c.computed_value, c.ai_result_json, c.error_value, c.version, c.typed_text, "
            "c.typed_number, c.typed_date_ms, c.typed_bool, c.deleted_at FROM cells c JOIN app_tables t ON t.id = "
            "c.table_id JOIN records r ON r.id = c.record_id JOIN fields f ON f.id = c.field_id WHERE t.name <> "
            "'Filler' ORDER BY 1, 2, 3",
            {}, [&](const SqliteRow& row) {
                QString text;
                // A NULL is written out as a word, so it differs from an empty text, and the bar
                // keeps neighbouring columns from running together.
                for (int i = 0; i < row.columnCount(); ++i)
                    text += RowReaders::rowString(row, i).value_or("NULL") + "|";
                rows.append(text);
            });
        return rows;
    };
    const QUuid alone = repository.createProject(ProjectContentFixture::richWorkbook());
    const QStringList expected = content(alone);
    // Keeps the comparisons below from passing on nearly empty lists. The fixture places 23 cells
    // below its header rows: 10 for Ada, 8 for Grace, 3 for Linus and 2 project titles.
    ASSERT_GT(expected.size(), 20);

    // The value member is a plain function pointer, so the lambdas given for it may not capture
    // anything.
    struct Case {
        const char* filler;
        SheetColumnType type;
        QString (*value)(int record);
        const char* typedIndex; // the index that holds the filler's typed copies
        const char* typedColumn;
    };
    const QList<Case> cases {
        { "text", SheetColumnType::text, [](int record) { return "Filler " + QString::number(record); },
            "idx_cells_typed_text", "typed_text" },
        { "dates", SheetColumnType::date,
            [](int record) { return QString("2024-03-%1").arg(record % 28 + 1, 2, 10, QChar('0')); },
            "idx_cells_typed_date", "typed_date_ms" },
        { "flags", SheetColumnType::boolean, [](int record) { return QString(record % 2 ? "true" : "false"); },
            "idx_cells_typed_bool", "typed_bool" },
    };
    constexpr int fillerRecords = 2500;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.filler);
        SpreadsheetSheet::CellMap cells;
        cells.insert(CellAddress(1, 1), Cell::fromRawValue("Value"));
        for (int record = 0; record < fillerRecords; ++record)
            cells.insert(CellAddress(record + 2, 1), Cell::fromRawValue(test.value(record)));
        const SheetView view = SheetView::makeDefault();
        const SpreadsheetSheet filler(QUuid::createUuid(), "Filler", cells, fillerRecords + 1, 1, {},
            { { 1, test.type } }, {}, {}, {}, true, { view }, view.id);
        // Built anew for each case with the same fixed ids, which do not collide because each
        // project has a file of its own.
        Workbook workbook = ProjectContentFixture::richWorkbook();
        // The filler goes in front so that its rows are written before those of the rich tables.
        // Placed last, it would no longer set the state in which the compared cells go in.
        workbook.mutableSheets().prepend(filler);
        // Every table has moved one place on, so the index moves with them to stay on the same
        // table.
        workbook.setActiveSheetIndex(workbook.activeSheetIndex() + 1);
        const QUuid bulk = repository.createProject(workbook);

        EXPECT_EQ(content(bulk), expected);
        EXPECT_EQ(schemaOf(bulk), schemaOf(alone));
        EXPECT_EQ(integrityOf(bulk), "ok");
        // The filler was made without field ids, so the id is read from the opened project, where
        // the filler is table 0.
        const QUuid fillerField = repository.openProject(bulk).sheets().at(0).fieldIDs().at(0);
        // Index and column names cannot be bound as SQL values and are put into the text, while
        // the field id is bound. All 2500 filler cells have to be found, "false" included, since a
        // false flag is still a value and not NULL.
        EXPECT_EQ(count(bulk,
                      QString("SELECT COUNT(*) FROM cells INDEXED BY %1 WHERE field_id = ? AND deleted_at IS NULL "
                              "AND %2 IS NOT NULL")
                          .arg(test.typedIndex, test.typedColumn),
                      { SqlValue::uuid(fillerField) }),
            fillerRecords);
    }
}

TEST_F(ProjectCreation, progressRisesToTheTotalAndTheLibraryStaysFreeDuringTheWrite)
{
    QList<qint64> written;
    qint64 total = 0;
    std::optional<QUuid> meanwhile;
    // The listener starts the second creation on its first report only. That inner call has no
    // listener, so it does not come back here.
    const QUuid project = repository.createProject(largeWorkbook(900), [&](qint64 done, qint64 of) {
        written.append(done);
        total = of;
        // Another creation under the same name while the file is being written: the library
        // is not held, and the later one to finish takes the next name.
        if (!meanwhile)
            meanwhile = repository.createStarterProject("Big");
    });
    ASSERT_GE(written.size(), 2);
    // Equal neighbours pass as well; only a step backwards fails.
    EXPECT_TRUE(std::is_sorted(written.cbegin(), written.cend()));
    EXPECT_EQ(written.last(), total);
    // The cell rows, and twice as much for the indexes, the key check and the journal after them.
    const qint64 cellRows = 4 + 900 * 3 + 300;
    // For 900 records cellRows is 3004 and the total 9012. Unlike the count of stored cells,
    // progress includes the 4 header cells.
    EXPECT_EQ(total, 3 * cellRows);
    // The bar moves on after the rows: steps between the last row and the whole total.
    EXPECT_GE(
        std::count_if(written.cbegin(), written.cend(), [&](qint64 done) { return done > cellRows && done < total; }),
        2);
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(repository.projectLocation(*meanwhile).name, "Big");
    // The project that started first gets the number, because the name is settled at the end of a
    // creation and "Big" is taken by then.
    EXPECT_EQ(repository.projectLocation(project).name, "Big 2");
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM project_meta WHERE name = 'Big 2'"), 1);
}

TEST_F(ProjectCreation, aFailureMidwayLeavesNoLibraryRowAndNoFolder)
{
    int calls = 0;
    EXPECT_THROW(repository.createProject(largeWorkbook(900),
                     [&](qint64, qint64) {
                         if (++calls == 3)
                             throw std::runtime_error("disk gone");
                     }),
        std::runtime_error);
    // The throw ends the reports at once: a fourth call would mean the write went on after the
    // failure.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(repository.listProjects().isEmpty());
    EXPECT_TRUE(projectFolders().isEmpty()) << projectFolders().join(", ").toStdString();
    // Nor a mark for the next start to settle; a creation that ends well leaves none either.
    EXPECT_TRUE(projectEntries().isEmpty()) << projectEntries().join(", ").toStdString();
    const QUuid created = repository.createBlankProject();
    // An exact comparison: the folder named after the project is there, and nothing else, hidden
    // entries included.
    EXPECT_EQ(projectEntries(), QStringList { UuidText::format(created) });
}

TEST_F(ProjectCreation, aCancelFromAnyProgressReportUpToTheLastLeavesNothing)
{
    // A cancel is a throw from the listener; every report, the one of the whole total too,
    // comes while the write can still be taken back, before the library lists the project.
    const qint64 cellRows = 4 + 900 * 3 + 300;
    // The predicate gets the running number of the report, counted from 1, and the two progress
    // values, so a case can choose its moment by either.
    struct Case {
        const char* moment;
        std::function<bool(int report, qint64 done, qint64 total)> stops;
    };
    // The three moments fall into different phases: during the 3004 cell rows, between 3004 and
    // 9012 while the follow-up work runs, and at 9012 itself.
    const Case cases[] = {
        { "midway through the rows", [](int report, qint64, qint64) { return report == 3; } },
        { "after the last row, while the indexes are built",
            [&](int, qint64 done, qint64 total) { return done > cellRows && done < total; } },
        { "at the whole total", [](int, qint64 done, qint64 total) { return done == total; } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.moment);
        int reports = 0;
        // Shows that the listener's own throw took place. Without it, a CancellationError from
        // elsewhere would satisfy EXPECT_THROW although the chosen moment never came.
        bool thrown = false;
        EXPECT_THROW(repository.createProject(largeWorkbook(900),
                         [&](qint64 done, qint64 total) {
                             if (test.stops(++reports, done, total)) {
                                 thrown = true;
                                 throw CancellationError();
                             }
                         }),
            CancellationError);
        EXPECT_TRUE(thrown);
        // The cases share one repository, so this also gives the next case its empty start.
        EXPECT_TRUE(repository.listProjects().isEmpty());
        EXPECT_TRUE(projectEntries().isEmpty()) << projectEntries().join(", ").toStdString();
    }
}

TEST_F(ProjectCreation, theStarterStatusFieldIsStoredWithoutOptionsAndTheEmptyFormStillReads)
{
    const QUuid project = repository.createBlankProject();
    const QList<SqlValue> status { SqlValue(QStringLiteral("Status")) };
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM fields WHERE name = ? AND field_type = 'singleSelect'", status), 1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM fields WHERE options_json IS NOT NULL"), 0);

    // Files written before kept an empty option list there; they open and save as before.
    {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        // Writes the older form straight into the file, as a new project has NULL there. The block
        // ends the use of this connection before the project is loaded.
        database.connection().execute(
            "UPDATE fields SET options_json = '{\"select\":{\"options\":[]}}' WHERE name = ?", status);
    }
    Workbook workbook = repository.loadWorkbook(project);
    SpreadsheetSheet table = workbook.activeSheet();
    ASSERT_EQ(table.columnType(2), SheetColumnType::singleSelect);
    const auto options = table.fieldOptions().constFind(2);
    // Tells an empty option list, which has to survive loading, from a field that has no options
    // at all.
    ASSERT_NE(options, table.fieldOptions().cend());
    ASSERT_TRUE(options->select);
    EXPECT_TRUE(options->select->options.isEmpty());
    table.mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue("Done"));
    // The table is a copy of the active sheet, so without this call the save would not see the new
    // cell.
    workbook.setActiveSheet(table);
    repository.saveWorkbookFully(workbook, project, {});
    const SpreadsheetSheet saved = repository.loadWorkbook(project).activeSheet();
    EXPECT_EQ(saved.rawValue(2, 2), "Done");
    ASSERT_TRUE(saved.fieldOptions().value(2).select);
    // Saving a value that no option carries adds an option with that label. value(0) gives a
    // default option on an empty list, so a missing one shows as a failed comparison, not a crash.
    EXPECT_EQ(saved.fieldOptions().value(2).select->options.value(0).label, "Done");
}

TEST_F(ProjectCreation, startingSettlesOnlyTheMarkedFoldersOfEndedCreationsThatNoRowNames)
{
    const QString dead = UuidText::format(QUuid::createUuid());
    // The write-ahead log and shared-memory files belong to a database, so they do not make the
    // folder a foreign one; notes.txt further down does.
    plantCreation(dead, { "project.db", "project.db-wal", "project.db-shm" });

    // Killed after its row went in, before the mark went: the project stays whole.
    const QUuid listed = repository.createBlankProject();
    // No files are passed because the real project folder is already there; only the mark is added
    // beside it.
    plantCreation(UuidText::format(listed), {});
    // A soft-deleted project keeps its files too.
    const QUuid deleted = repository.createBlankProject();
    repository.deleteProject(deleted);
    plantCreation(UuidText::format(deleted), {});

    // Still running (its lock is held): neither folder nor mark is touched.
    const QUuid runningID = QUuid::createUuid();
    const QString running = UuidText::format(runningID);
    // This object supplies the mark of the running creation and keeps it locked, so the folder
    // below is planted without one.
    ProjectCreationMark held(repository.projectsDirectory(), runningID);
    plantCreation(running, { "project.db" }, false);

    // Not provably a creation's: no mark, something else in the folder, a link, no UUID name.
    const QString unmarked = UuidText::format(QUuid::createUuid());
    plantCreation(unmarked, { "project.db" }, false);
    const QString foreign = UuidText::format(QUuid::createUuid());
    plantCreation(foreign, { "project.db", "notes.txt" });
    const QString linked = UuidText::format(QUuid::createUuid());
    // Plants the mark alone; the link made below then stands where the project folder would be.
    // Following it would delete the files in "elsewhere".
    plantCreation(linked, {});
    ASSERT_TRUE(QDir().mkpath(inProjects("elsewhere")));
    writeFile(inProjects("elsewhere/project.db"));
    ASSERT_TRUE(QFile::link(inProjects("elsewhere"), inProjects(linked)));
    plantCreation("not-a-project", { "project.db" });

    // Killed before its folder existed: only the mark.
    const QString early = UuidText::format(QUuid::createUuid());
    plantCreation(early, {});

    // Counts folders removed, not marks: only the first project's folder goes. The marks of the
    // listed, the deleted and the early project disappear as well but add nothing to the number.
    EXPECT_EQ(ProjectCreationMarks::settleUnfinishedCreations(repository), 1);
    const QStringList expected = {
        "." + running + ".creating",
        "." + foreign + ".creating",
        "." + linked + ".creating",
        ".not-a-project.creating",
        UuidText::format(deleted),
        UuidText::format(listed),
        foreign,
        linked,
        running,
        unmarked,
        "elsewhere",
        "not-a-project",
    };
    // Most names are random UUIDs and the directory listing has a sort order of its own, so both
    // lists are sorted the same way before they are compared.
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    QStringList found = projectEntries();
    found.sort();
    EXPECT_EQ(found, sortedExpected);
    EXPECT_TRUE(QFileInfo::exists(inProjects("elsewhere/project.db")));
    EXPECT_TRUE(QFileInfo::exists(inProjects(foreign + "/notes.txt")));
    EXPECT_EQ(repository.loadWorkbook(listed).activeSheet().rawValue(1, 2), "Status");

    // Once the running creation has ended, the next start settles it as well.
    held.finish();
    // The folder from above is still there, so planting the mark again without files recreates a
    // creation that ended before its row went in. No lock is held now, and the folder can go.
    plantCreation(running, {});
    EXPECT_EQ(ProjectCreationMarks::settleUnfinishedCreations(repository), 1);
    EXPECT_FALSE(QFileInfo::exists(inProjects(running)));
}

} // namespace
