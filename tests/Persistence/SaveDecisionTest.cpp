// The save decision between the incremental save of one table and the full rewrite, and what
// the incremental save writes.

#include "LockHolder.h"
#include "ProjectContentFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zavovoz;
using namespace std::chrono_literals;
using zavovoz::testing::ProjectContentFixture;

namespace {

// Stamps are whole milliseconds: a stamp made after this differs from one made before it.
void waitForTheClockToMove()
{
    // Spins until the millisecond value changes, giving up the processor between looks.
    const qint64 start = TimeStamps::nowMilliseconds();
    while (TimeStamps::nowMilliseconds() == start)
        std::this_thread::yield();
}

class SaveDecision : public ::testing::Test {
protected:
    void SetUp() override
    {
        workbook = ProjectContentFixture::richWorkbook();
        // The file is written from the same workbook the tests go on to edit, so the two agree
        // until a test changes one of them.
        project = repository.createProject(workbook);
    }

    struct CellRow {
        QString id;
        qint64 version = 0;
        qint64 createdAt = 0;
        QString raw;
    };

    // Reads the stored row straight from the project file, past the workbook in memory. No value
    // means the file holds no cell for that record and field.
    std::optional<CellRow> cellRow(const QUuid& record, const QUuid& field)
    {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        std::optional<CellRow> row;
        database.connection().queryFirst(
            "SELECT id, version, created_at, raw_value FROM cells WHERE record_id = ? AND field_id = ?",
            { SqlValue::uuid(record), SqlValue::uuid(field) }, [&](const SqliteRow& r) {
                row = CellRow { r.text(0), RowReaders::rowInt(r, 1), RowReaders::rowInt(r, 2), r.text(3) };
            });
        return row;
    }

    qint64 count(const QString& sql, const QList<SqlValue>& bindings = {})
    {
        return ProjectContentFixture::count(repository, project, sql, bindings);
    }

    // The counting helper returns the query's single integer, so it serves for a time stamp as
    // well.
    qint64 recordUpdatedAt(const QUuid& record)
    {
        return count("SELECT updated_at FROM records WHERE id = ?", { SqlValue::uuid(record) });
    }

    qint64 libraryUpdatedAt()
    {
        return repository.readLibrary([&](SqliteConnection& library) {
            // Stays 0 if the library has no row for the project.
            qint64 time = 0;
            library.queryFirst("SELECT updated_at FROM projects WHERE id = ?", { SqlValue::uuid(project) },
                [&](const SqliteRow& row) { time = RowReaders::rowInt(row, 0); });
            return time;
        });
    }

    // Edits made through this reference stay in memory until a save is called with a dirty set
    // that covers them.
    SpreadsheetSheet& people() { return workbook.mutableSheets()[0]; }

    // Names the table but no change; each test adds the cells, fields or views it has edited.
    ProjectDirtySet peopleDirty() const
    {
        ProjectDirtySet dirty;
        dirty.tableID = ProjectContentFixture::peopleID();
        return dirty;
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    Workbook workbook;
    QUuid project;
};

// The kind of save is not asked for but read from the file. Before each save one row is spoiled
// behind the workbook's back: if it still reads "stale" afterwards the save was incremental, and
// if the workbook's text is back the project was rewritten in full.
TEST_F(SaveDecision, onlyASingleTableEditWithoutRecordChangesSavesIncrementally)
{
    struct Case {
        const char* name;
        ProjectDirtySet dirty;
        bool incremental;
    };
    // Row 1 is the header, so sheet row r holds record r - 2: address (2, 1) is personRecord(0) in
    // peopleField(1).
    const CellAddress edited(2, 1);
    // Starts from a dirty set that saves incrementally and alters one thing, so a case that ends
    // in a full rewrite does so because of that one change.
    const auto with = [&](auto change) {
        ProjectDirtySet dirty = peopleDirty();
        dirty.changedCells = { edited };
        change(dirty);
        return dirty;
    };
    const QList<Case> cases {
        { "one table, changed cells", with([](ProjectDirtySet&) {}), true },
        { "empty dirty set", ProjectDirtySet(), false },
        { "full save asked for", with([](ProjectDirtySet& d) { d.requiresFullSave = true; }), false },
        { "no table named", with([](ProjectDirtySet& d) { d.tableID.reset(); }), false },
        { "changed records", with([](ProjectDirtySet& d) { d.changedRecords = { QUuid::createUuid() }; }), false },
        { "table not in the workbook", with([](ProjectDirtySet& d) { d.tableID = QUuid::createUuid(); }), false },
        { "address below the last record", with([](ProjectDirtySet& d) { d.changedCells.insert(CellAddress(33, 1)); }),
            false },
        { "changed field not in the table", with([](ProjectDirtySet& d) { d.changedFields = { QUuid::createUuid() }; }),
            false },
    };
    const QUuid untouchedRecord = ProjectContentFixture::personRecord(1);
    const QUuid untouchedField = ProjectContentFixture::peopleField(1);
    const QString untouchedRaw = cellRow(untouchedRecord, untouchedField)->raw;
    // If the fixture's own text were "stale", both kinds of save would leave the same value and
    // the cases would prove nothing.
    ASSERT_NE(untouchedRaw, "stale");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text differs from case to case, so finding it in the file shows that this save wrote
        // the cell and not an earlier one.
        people().mutableCells()[edited] = Cell::fromRawValue(QString("Ada ") + c.name);
        // A row the file holds apart from the workbook: the full rewrite brings it back in line
        // with the workbook; the incremental save leaves every row it was not asked about.
        {
            ProjectDatabase database
                = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
            // Spoiled anew in every round, because a full rewrite in the round before has put the
            // workbook's text back.
            database.connection().execute("UPDATE cells SET raw_value = 'stale' WHERE record_id = ? AND field_id = ?",
                { SqlValue::uuid(untouchedRecord), SqlValue::uuid(untouchedField) });
        }
        repository.saveWorkbook(workbook, project, c.dirty);
        // The edited cell reaches the file by either path; only the spoiled row tells them apart.
        EXPECT_EQ(cellRow(ProjectContentFixture::personRecord(0), untouchedField)->raw, QString("Ada ") + c.name);
        EXPECT_EQ(cellRow(untouchedRecord, untouchedField)->raw, c.incremental ? QString("stale") : untouchedRaw);
    }
}

TEST_F(SaveDecision, anEmptyDirtySetRewritesTheProjectWithoutStampingRecords)
{
    const qint64 recordTime = recordUpdatedAt(ProjectContentFixture::personRecord(0));
    const qint64 libraryTime = libraryUpdatedAt();
    // Without the wait the library's new stamp could equal the old one, and an unchanged record
    // stamp would not show that the record was left alone.
    waitForTheClockToMove();
    repository.saveWorkbook(workbook, project, ProjectDirtySet());
    EXPECT_EQ(recordUpdatedAt(ProjectContentFixture::personRecord(0)), recordTime);
    EXPECT_GT(libraryUpdatedAt(), libraryTime);
}

TEST_F(SaveDecision, changedCellsAreUpsertedOrDeletedAndStampTheirRecords)
{
    const QUuid ada = ProjectContentFixture::personRecord(0);
    const QUuid linus = ProjectContentFixture::personRecord(2);
    const QUuid nameField = ProjectContentFixture::peopleField(1);
    const QUuid siteField = ProjectContentFixture::peopleField(5);
    // Kept to show that the later save updates this row in place instead of deleting it and
    // inserting a new one.
    const CellRow first = *cellRow(ada, nameField);
    const qint64 linusTime = recordUpdatedAt(linus);
    waitForTheClockToMove();

    ProjectDirtySet dirty = peopleDirty();
    people().mutableCells()[CellAddress(2, 1)] = Cell::fromRawValue("Augusta");
    // The address stays in the dirty set while the workbook has no cell there, which is what makes
    // the save delete the stored row.
    people().mutableCells().remove(CellAddress(3, 1));
    people().mutableCells()[CellAddress(4, 5)] = Cell::fromRawValue("https://linus.example");
    // A derived field's cell and the header row are not stored and stamp nothing.
    people().mutableCells()[CellAddress(4, 12)] = Cell::fromRawValue("typed over");
    // By the row rule these are the records 0, 1 and 2, and then a header cell, which belongs to
    // no record.
    dirty.changedCells = { CellAddress(2, 1), CellAddress(3, 1), CellAddress(4, 5), CellAddress(1, 2) };
    // Calls the incremental save directly, so the choice made in saveWorkbook plays no part here.
    repository.saveDirtyTable(workbook, project, dirty, ProjectRepository::LibraryUpdate::refresh);

    const CellRow second = *cellRow(ada, nameField);
    EXPECT_EQ(second.raw, "Augusta");
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.createdAt, first.createdAt);
    // The fixture's row had version 1 and the update adds one. The third person's site cell below
    // is stored with version 1.
    EXPECT_EQ(second.version, 2);
    EXPECT_FALSE(cellRow(ProjectContentFixture::personRecord(1), nameField));
    EXPECT_EQ(cellRow(linus, siteField)->version, 1);
    EXPECT_GT(recordUpdatedAt(linus), linusTime);

    // A second save lists nothing but a cell of the derived field 12, so the record it belongs to
    // must keep its stamp. The row count for that field then covers both saves.
    ProjectDirtySet derivedOnly = peopleDirty();
    derivedOnly.changedCells = { CellAddress(2, 12) };
    const qint64 adaTime = recordUpdatedAt(ada);
    waitForTheClockToMove();
    repository.saveDirtyTable(workbook, project, derivedOnly, ProjectRepository::LibraryUpdate::refresh);
    EXPECT_EQ(recordUpdatedAt(ada), adaTime);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cells WHERE field_id = ?",
                  { SqlValue::uuid(ProjectContentFixture::peopleField(12)) }),
        0);
}

// A stored cell rewritten in place gets every column the new cell gives, typed columns that
// empty out included, and loses an AI result the new cell no longer has.
TEST_F(SaveDecision, cellsRewrittenInPlaceStoreEveryColumnOfTheNewCell)
{
    // Takes the record's index and the field's number, so stored(0, 1) is the cell at address (2,
    // 1). Numbers are cast to text, which makes a real 12 read as "12.0".
    const auto stored = [&](qint64 record, qint64 field) {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        QStringList row;
        database.connection().queryFirst(
            "SELECT raw_value, CAST(typed_number AS TEXT), computed_value, ai_result_json, CAST(version AS TEXT) "
            "FROM cells "
            "WHERE record_id = ? AND field_id = ?",
            { SqlValue::uuid(ProjectContentFixture::personRecord(record)),
                SqlValue::uuid(ProjectContentFixture::peopleField(field)) },
            [&](const SqliteRow& r) {
                for (int column = 0; column < 5; ++column)
                    row.append(r.columnType(column) == SqlValue::Type::null ? QStringLiteral("null") : r.text(column));
            });
        return row;
    };
    // These two cells must start with an AI result and a typed number; otherwise the nulls
    // expected after the save would already have been there.
    ASSERT_NE(stored(0, 1).at(3), "null");
    ASSERT_NE(stored(0, 2).at(1), "null");

    ProjectDirtySet dirty = peopleDirty();
    people().mutableCells()[CellAddress(2, 1)] = Cell::fromRawValue("Augusta");
    // Text that is not a number has to clear the typed number stored for the old value, while "12"
    // in the next row has to fill it.
    people().mutableCells()[CellAddress(2, 2)] = Cell::fromRawValue("n/a");
    people().mutableCells()[CellAddress(3, 2)] = Cell::fromRawValue("12");
    // The formula goes to raw_value and the shown text to computed_value; with no number to store,
    // typed_number stays null.
    people().mutableCells()[CellAddress(2, 9)] = Cell("=B2*3", QStringLiteral("shown"));
    dirty.changedCells = { CellAddress(2, 1), CellAddress(2, 2), CellAddress(3, 2), CellAddress(2, 9) };
    repository.saveDirtyTable(workbook, project, dirty, ProjectRepository::LibraryUpdate::refresh);

    EXPECT_EQ(stored(0, 1), QStringList({ "Augusta", "null", "null", "null", "2" }));
    EXPECT_EQ(stored(0, 2), QStringList({ "n/a", "null", "null", "null", "2" }));
    // Only the columns this edit is about are compared; the rest of the row is left out.
    EXPECT_EQ(stored(1, 2).mid(0, 2), QStringList({ "12", "12.0" }));
    EXPECT_EQ(stored(0, 9).mid(0, 3), QStringList({ "=B2*3", "null", "shown" }));
}

TEST_F(SaveDecision, changedLinkFieldsKeepOrDropTheirLinks)
{
    const auto links = [&] { return count("SELECT COUNT(*) FROM record_links"); };
    SpreadsheetSheet& projects = workbook.mutableSheets()[1];
    ProjectDirtySet dirty;
    dirty.tableID = ProjectContentFixture::projectsID();
    dirty.changedFields = { ProjectContentFixture::projectsField(2) };
    // The fixture's links are the baseline: the first save below has to keep all 3, the second has
    // to leave none.
    ASSERT_EQ(links(), 3);

    // Another display field keeps the links; a blank header gives the default name.
    projects.mutableFieldOptions()[2].linkedRecord->displayFieldID = ProjectContentFixture::peopleField(4);
    // A header of spaces alone counts as blank, and column 2 then gets the name "Field 2".
    projects.mutableCells()[CellAddress(1, 2)] = Cell::fromRawValue("   ");
    repository.saveDirtyTable(workbook, project, dirty, ProjectRepository::LibraryUpdate::refresh);
    EXPECT_EQ(links(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fields WHERE name = 'Field 2'"), 1);

    // Another inverse field drops every link of the field, both directions.
    projects.mutableFieldOptions()[2].linkedRecord->inverseFieldID.reset();
    repository.saveWorkbook(workbook, project, dirty);
    EXPECT_EQ(links(), 0);

    // A field that stops being a link field drops its links too.
    repository.replaceLinkedRecords(
        { { ProjectContentFixture::projectRecord(0), ProjectContentFixture::projectsField(2),
            { ProjectContentFixture::personRecord(2) } } },
        project);
    // One link is put back first, since a table that was already empty could not show that the
    // next save drops anything.
    ASSERT_EQ(links(), 1);
    // Only the type changes between this save and the one before, so the loss of the link comes
    // from the type alone.
    projects.mutableColumnTypes()[2] = SheetColumnType::text;
    repository.saveDirtyTable(workbook, project, dirty, ProjectRepository::LibraryUpdate::refresh);
    EXPECT_EQ(links(), 0);
}

TEST_F(SaveDecision, viewsAreWrittenOnlyWhenAViewChanged)
{
    const auto views = [&] {
        return count("SELECT COUNT(*) FROM table_views WHERE table_id = ?",
            { SqlValue::uuid(ProjectContentFixture::peopleID()) });
    };
    // Removed from the workbook only; the file holds both views until a save writes views.
    people().mutableViews().removeLast();
    for (qint64 column : { qint64(0), qint64(40) }) {
        // The rule is built with column 1 and then moved to column 0 or 40, both outside the
        // table's columns.
        ViewFilterRule outside(QUuid::createUuid(), 1, ViewFilterOperation::contains, "x");
        outside.column = column;
        people().mutableViews()[0].filters.append(outside);
    }
    ProjectDirtySet dirty = peopleDirty();
    // The dirty set names a cell and no view, so the file must still have 2 views although the
    // workbook has 1.
    dirty.changedCells = { CellAddress(2, 2) };
    repository.saveWorkbook(workbook, project, dirty);
    EXPECT_EQ(views(), 2);

    // Naming the one view that remains is enough for the removed one to leave the file too.
    dirty.changedViews = { people().views().at(0).id };
    repository.saveWorkbook(workbook, project, dirty);
    EXPECT_EQ(views(), 1);
    const SheetView stored = repository.loadWorkbook(project).sheets().at(0).views().at(0);
    // The two added rules do not come back from the file, so the filters equal those of an
    // unedited fixture.
    EXPECT_EQ(stored.filters, ProjectContentFixture::richWorkbook().sheets().at(0).views().at(0).filters);
}

TEST_F(SaveDecision, aLibraryThatCannotBeUpdatedAfterTheCommitIsLoggedNotThrown)
{
    // A short retry policy keeps the save from waiting long for the locked library.
    repository.setBusyRetryPolicy(BusyRetryPolicy { 300ms, 50ms, 0 });
    people().mutableCells()[CellAddress(2, 1)] = Cell::fromRawValue("Committed");
    ProjectDirtySet dirty = peopleDirty();
    dirty.changedCells = { CellAddress(2, 1) };
    ::testing::internal::CaptureStderr();
    {
        // The lock is on the library file and not on the project's own, so the cell can be
        // committed and only the refresh after it fails.
        zavovoz::testing::LockHolder library(repository.libraryPath(), 3s);
        EXPECT_NO_THROW(repository.saveWorkbook(workbook, project, dirty));
        library.release();
    }
    // Ends the capture started above; the log line is searched for the project's id as well as the
    // message.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        log.find("Project library refresh after save failed project_id=" + UuidText::format(project).toStdString()),
        std::string::npos)
        << log;
    // The cell read back from the project file shows that the failed refresh did not undo the
    // commit.
    EXPECT_EQ(cellRow(ProjectContentFixture::personRecord(0), ProjectContentFixture::peopleField(1))->raw, "Committed");
}

} // namespace
