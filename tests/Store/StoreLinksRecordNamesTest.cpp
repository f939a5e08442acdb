// The linked-record picker and record names typed or pasted into link cells, on real project
// files: the picker's rows, ticks and unticks with their undo steps and status texts, names
// matched case- and diacritic-insensitively against every record of the target table, exactly
// the missing records made, single-record fields keeping the first name; each read back from
// the reopened project.
#include "StoreFixture.h"

#include "Links/RecordNameIndex.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinkText.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/LinkedTablesFixture.h"
#include "TestSupport/StoreContextAccess.h"

#include <QStringList>

namespace zavovoz::testing {
namespace {

using Tables = LinkedTablesFixture;

// Changes record links through the picker, the cell editor or pasted text, then compares the store
// with what a new repository reads from the library file. open() writes a workbook as a project,
// loads it and sets projectID, so it has to come before save(), reopened() and storedLinks().
// Links are compared by record ID and in order, while names serve to show which records were made.
// LinkedTablesFixture supplies the projects, people and teams, together with the IDs that the
// checks refer to.
class StoreLinksRecordNames : public StoreFixture {
protected:
    // The base set-up comes first because builder() needs its repository. Its store is then
    // replaced by one with long autosave waits, so that no timer saves in the middle of a test.
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }

    void open(const Workbook& workbook)
    {
        projectID = repository->createProject(workbook);
        openLoaded(projectID);
    }

    // Hides the fixture's save() and waits for the callback alone, not for bulk edits or the save
    // queue to settle. A test that starts a bulk edit must wait for it first.
    void save()
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }, 30000));
    }

    // The project as a new repository reads it from its file.
    Workbook reopened() const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID);
    }
    // Reads the file without saving, so a check right after an edit shows whether the links were
    // already written. The IDs come back in link order.
    QList<QUuid> storedLinks(const QUuid& recordID, const QUuid& fieldID) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadRecordLinks(projectID).targetIDs(recordID, fieldID);
    }

    // The non-blank names of a table's records, in record order.
    static QStringList names(const Workbook& workbook, const QUuid& tableID)
    {
        QStringList shown;
        const SpreadsheetSheet& table = workbook.sheets().at(*workbook.indexOfSheet(tableID));
        // Starts below the header row and takes one row per record: with a header and three
        // records these are rows 2, 3 and 4.
        for (qint64 row = table.firstRecordRow(); row < table.firstRecordRow() + table.recordIDs().size(); ++row) {
            if (const QString name = table.displayValue(row, 1); !name.trimmed().isEmpty())
                shown.append(name);
        }
        return shown;
    }
    // Matches the exact text, unlike the loose matching under test, and returns the first hit. A
    // name that is not there gives a null ID, so the comparison fails instead of the test
    // crashing.
    static QUuid recordNamed(const Workbook& workbook, const QUuid& tableID, const QString& name)
    {
        const SpreadsheetSheet& table = workbook.sheets().at(*workbook.indexOfSheet(tableID));
        for (qint64 row = table.firstRecordRow(); row < table.firstRecordRow() + table.recordIDs().size(); ++row) {
            if (table.displayValue(row, 1) == name)
                return *table.recordID(row);
        }
        return {};
    }
    // An empty result means that no undo step is on the stack, which the typed-name cases use to
    // expect none.
    QString lastUndoName() const
    {
        return store->undoStack().isEmpty() ? QString() : store->undoStack().last().actionName;
    }

    // The workbooks come from this object, so its record and field IDs stay valid for what is
    // later read from the store or the file.
    Tables tables;
    QUuid projectID;
};

TEST_F(StoreLinksRecordNames, PickerListsEveryNamedRecordInOrderWithItsRow)
{
    Workbook workbook = tables.workbook();
    // A blank name is no candidate even when the cell links its record.
    SpreadsheetSheet& people = workbook.mutableSheets()[1];
    // Rows 2 to 4 hold Ana, Bo and Cy, so this is a fourth record, with a name made of spaces.
    people.mutableCells().insert(CellAddress(5, Tables::personName), Cell::fromRawValue(QStringLiteral("   ")));
    const QUuid blank = *people.recordID(5);
    workbook.mutableRecordLinks()[0].targetRecordIDs.append(blank);
    open(workbook);

    // The place text gives the sheet row, header included, so the first record is at row 2. The
    // last value is the tick: the Owners cell of row 2 already links Ana.
    const QList<LinkedRecordCandidate> expected {
        { tables.ana, QStringLiteral("Ana"), QStringLiteral("People row 2"), true },
        { tables.bo, QStringLiteral("Bo"), QStringLiteral("People row 3"), false },
        { tables.cy, QStringLiteral("Cy"), QStringLiteral("People row 4"), false },
    };
    EXPECT_EQ(store->links().picker().linkedRecordCandidates(TableCell(TableRow(2), Tables::owners)), expected);
    // A display field the target table no longer holds names records by its first column.
    Workbook moved = store->workbook();
    // A new ID fits no field of People. The candidates must come out the same, as the first column
    // there is the name.
    moved.mutableSheets()[0].mutableFieldOptions()[Tables::owners].linkedRecord->displayFieldID = QUuid::createUuid();
    storeContext(*store).setWorkbook(moved);
    EXPECT_EQ(store->links().picker().linkedRecordCandidates(TableCell(TableRow(2), Tables::owners)), expected);
    // No candidates for the header row or a column that is no link.
    EXPECT_TRUE(store->links().picker().linkedRecordCandidates(TableCell(TableRow(1), Tables::owners)).isEmpty());
    EXPECT_TRUE(store->links().picker().linkedRecordCandidates(TableCell(TableRow(2), Tables::projectName)).isEmpty());
    EXPECT_EQ(store->links().picker().linkedTableName(Tables::owners), QStringLiteral("People"));
    // Columns that are no link get harmless answers instead of a failure: the word "records" as
    // the table name, and several links allowed.
    EXPECT_EQ(store->links().picker().linkedTableName(Tables::projectName), QStringLiteral("records"));
    EXPECT_TRUE(store->links().picker().linkedFieldAllowsMultiple(Tables::projectName));
    EXPECT_TRUE(store->links().picker().linkedRecordIDs(TableCell(TableRow(1), Tables::owners)).isEmpty());
}

TEST_F(StoreLinksRecordNames, PickerTicksAndUnticksWithTheirUndoStepsAndStatus)
{
    open(tables.workbook());
    // The steps build on one another, starting from a cell that links Ana. The IDs are the
    // complete new list and not a change to it, so "untick Ana" passes just Bo.
    const struct Step {
        const char* what;
        QList<QUuid> ids;
        QString status;
        QString undo;
        QString shown; // the Owners cell
        QString boProjects; // Bo's inverse cell
    } steps[] = {
        { "tick Bo", { tables.ana, tables.bo }, QStringLiteral("Updated linked records"),
            QStringLiteral("Link Records"), QStringLiteral("Ana, Bo"), QStringLiteral("Apollo") },
        { "untick Ana", { tables.bo }, QStringLiteral("Updated linked records"), QStringLiteral("Link Records"),
            QStringLiteral("Bo"), QStringLiteral("Apollo") },
        { "untick all", {}, QStringLiteral("Cleared linked records"), QStringLiteral("Clear Links"), QString(),
            QString() },
    };
    qsizetype undoSteps = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(store->links().picker().setLinkedRecords(step.ids, TableCell(TableRow(2), Tables::owners)));
        EXPECT_EQ(store->statusText(), step.status);
        EXPECT_EQ(lastUndoName(), step.undo);
        // Raised inside the comparison, so each pass must add exactly one undo step.
        EXPECT_EQ(store->undoStack().size(), ++undoSteps);
        EXPECT_EQ(store->links().picker().linkedRecordIDs(TableCell(TableRow(2), Tables::owners)), step.ids);
        EXPECT_EQ(Tables::text(store->workbook(), tables.projects.id(), tables.apollo, Tables::owners), step.shown);
        // The other side of the link has to follow without being set: Bo's Projects cell shows
        // Apollo while Bo is linked and is empty once he is not.
        EXPECT_EQ(
            Tables::text(store->workbook(), tables.people.id(), tables.bo, Tables::personProjects), step.boProjects);
        // Setting links also moves the selection to the cell that was changed.
        EXPECT_EQ(store->selectedCell(), CellAddress(2, Tables::owners));
        // No save() has run yet, so the links must reach the file with the edit itself.
        EXPECT_EQ(storedLinks(tables.apollo, tables.ownersField), step.ids);
    }
    // Undo puts back Bo, in the file too.
    storeAreas(*store).undoHistory().applySheetCommand(store->undoStack().last(), UndoDirection::undo);
    EXPECT_EQ(storedLinks(tables.apollo, tables.ownersField), QList<QUuid> { tables.bo });

    // No project, a position without a link field: the request is not taken.
    EXPECT_FALSE(store->links().picker().setLinkedRecords({ tables.ana }, TableCell(TableRow(2), Tables::projectName)));
    EXPECT_FALSE(store->links().picker().setLinkedRecords({ tables.ana }, TableCell(TableRow(1), Tables::owners)));
    save();
    const Workbook stored = reopened();
    // Both refused requests named Ana, so a cell with Bo alone shows that neither left anything
    // behind.
    EXPECT_EQ(Tables::text(stored, tables.projects.id(), tables.apollo, Tables::owners), QStringLiteral("Bo"));
    EXPECT_EQ(Tables::text(stored, tables.people.id(), tables.bo, Tables::personProjects), QStringLiteral("Apollo"));
}

TEST_F(StoreLinksRecordNames, TypedNamesLinkExistingRecordsAndMakeExactlyTheMissingOnes)
{
    // Typed text is split at commas, blank pieces are skipped, and names are compared without case
    // or accents. "ÁNA, , ana" therefore gives Ana once, which is already linked: the status is
    // still set but no undo step is made. "bo, Dee, DEE" links Bo and makes one record, named as
    // first typed. In a single-record field the names after the first are ignored altogether, so
    // "blue, Green" makes no Green.
    const struct Case {
        const char* what;
        qint64 row;
        qint64 column;
        QString typed;
        QStringList linked; // names of the linked records, in order
        // The complete list of names in record order, so a record made by mistake shows up as
        // well, and a new one is expected at the end.
        QStringList peopleAfter;
        QStringList teamsAfter;
        QString status;
        QString undo;
    } cases[] = {
        { "a name in other case and accents, repeated, with a blank piece", 2, Tables::owners,
            QStringLiteral("ÁNA, , ana"), { "Ana" }, { "Ana", "Bo", "Cy" }, { "Red", "Blue" },
            QStringLiteral("Updated linked records"), QString() },
        { "one new name, typed twice", 3, Tables::owners, QStringLiteral("bo, Dee, DEE"), { "Bo", "Dee" },
            { "Ana", "Bo", "Cy", "Dee" }, { "Red", "Blue" }, QStringLiteral("Updated linked records"),
            QStringLiteral("Link Records") },
        { "a single-record field keeps the first name", 3, Tables::team, QStringLiteral("blue, Green"), { "Blue" },
            { "Ana", "Bo", "Cy" }, { "Red", "Blue" }, QStringLiteral("Updated linked records"),
            QStringLiteral("Link Records") },
        { "a single-record field makes only the first name", 3, Tables::team, QStringLiteral("Green, red"), { "Green" },
            { "Ana", "Bo", "Cy" }, { "Red", "Blue", "Green" }, QStringLiteral("Updated linked records"),
            QStringLiteral("Link Records") },
        { "blank text clears", 2, Tables::owners, QStringLiteral(" , "), {}, { "Ana", "Bo", "Cy" }, { "Red", "Blue" },
            QStringLiteral("Cleared linked records"), QStringLiteral("Clear Links") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store per case starts with an empty undo stack, and open() gives it a project of
        // its own, so no case sees records made by an earlier one.
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        Workbook workbook = tables.workbook();
        // setCellValue edits the active table, and the Team field belongs to People, the second
        // sheet. The workbook is rebuilt with sheet index 1 active and the same links.
        if (c.column == Tables::team) // People's own link, People active
            workbook = Workbook(1, workbook.name(), workbook.sheets(), 1, {}, workbook.recordLinks());
        open(workbook);
        // Taken as a copy before the edit, so the IDs read from it do not depend on what the edit
        // does to the store's workbook.
        const SpreadsheetSheet active = store->workbook().activeSheet();
        const QUuid source = *active.recordID(c.row);
        const QUuid field = *active.fieldID(c.column);
        const QUuid target = active.fieldOptions().value(c.column).linkedRecord->targetTableID.value();

        store->editing().setCellValue(c.typed, ViewCell(c.row, c.column));

        EXPECT_EQ(store->statusText(), c.status);
        EXPECT_EQ(lastUndoName(), c.undo);
        save();
        const Workbook stored = reopened();
        EXPECT_EQ(names(stored, tables.people.id()), c.peopleAfter);
        EXPECT_EQ(names(stored, tables.teams.id()), c.teamsAfter);
        // A record made by the edit has an ID that cannot be known beforehand, so the expected IDs
        // are looked up by name in the reopened project.
        QList<QUuid> expected;
        for (const QString& name : c.linked)
            expected.append(recordNamed(stored, target, name));
        EXPECT_EQ(storedLinks(source, field), expected);
        // The cell shows the records' own names joined by ", " and not the typed text: after "ÁNA,
        // , ana" it reads "Ana".
        EXPECT_EQ(Tables::text(stored, active.id(), source, c.column), c.linked.join(QStringLiteral(", ")));
    }
}

TEST_F(StoreLinksRecordNames, NamesMatchEveryRecordOfALargeTargetTable)
{
    // Far more people than the grid's first window of rows holds.
    Workbook workbook = tables.workbook();
    SpreadsheetSheet& people = workbook.mutableSheets()[1];
    // Row 1 is the header, rows 2 to 4 are Ana, Bo and Cy, and rows 5 to 1202 add 1198 people. The
    // names carry their row number, so "Person 1100" is the record at row 1100.
    people.setRowCountHint(1202);
    for (qint64 row = 5; row <= 1202; ++row)
        people.mutableCells().insert(
            CellAddress(row, Tables::personName), Cell::fromRawValue(QStringLiteral("Person %1").arg(row)));
    // Has to follow the new rows, or row 1100 might have no record ID to take below.
    people.ensureStableIdentifiers();
    const QUuid person1100 = *people.recordID(1100);
    open(workbook);

    store->editing().setCellValue(QStringLiteral("person 1100, Nova"), ViewCell(2, Tables::owners));
    // Links keep the typed order, so Nova is at index 1. value() gives a null ID when the list is
    // shorter, which the assertion catches.
    const QUuid nova = store->links().picker().linkedRecordIDs(TableCell(TableRow(2), Tables::owners)).value(1);
    ASSERT_FALSE(nova.isNull());
    EXPECT_EQ(store->links().picker().linkedRecordIDs(TableCell(TableRow(2), Tables::owners)).first(), person1100);
    // The record made for Nova is found by the next commit, which makes none.
    store->editing().setCellValue(QStringLiteral("NOVA, Person 1100"), ViewCell(3, Tables::owners));
    // The typed order is reversed this time, and so is the expected list. Getting the same ID for
    // "NOVA" shows that the new record was found and not made again.
    EXPECT_EQ(store->links().picker().linkedRecordIDs(TableCell(TableRow(3), Tables::owners)),
        (QList<QUuid> { nova, person1100 }));

    // A name given to a record by an ordinary edit is matched from then on.
    Workbook renamed = store->workbook();
    // Changes a name without going through the link code, after the earlier commits have already
    // looked names up. The index must therefore reflect the workbook as it is now.
    renamed.mutableSheets()[1].mutableCells().insert(
        CellAddress(700, Tables::personName), Cell::fromRawValue(QStringLiteral("Zoë")));
    storeContext(*store).setWorkbook(renamed);
    const LinkedRecordFieldOptions options
        = *store->workbook().sheets().at(0).fieldOptions().value(Tables::owners).linkedRecord;
    // The index is keyed by folded names, so the key has to be folded as well: "zoe" and "Zoë"
    // give the same one.
    EXPECT_EQ(store->links()
                  .picker()
                  .recordNameIndex(tables.people.id(), options)
                  .value(RecordNameIndex::foldedName(QStringLiteral("zoe"))),
        *renamed.sheets().at(1).recordID(700));

    save();
    const Workbook stored = reopened();
    // Counts Nova in the file, where a second record with that name would show even if no cell
    // linked to it.
    EXPECT_EQ(names(stored, tables.people.id()).count(QStringLiteral("Nova")), 1);
    EXPECT_EQ(names(stored, tables.people.id()).size(), 3 + 1198 + 1); // Ana, Bo, Cy, the people and Nova
    EXPECT_EQ(storedLinks(tables.zephyr, tables.ownersField), (QList<QUuid> { nova, person1100 }));
}

TEST_F(StoreLinksRecordNames, PastedNamesLinkOneCellAtOnceAndSeveralThroughTheEngine)
{
    open(tables.workbook());
    // The sheet as it was before the paste, which applyLinkedRecordText takes along with the
    // entries.
    const SpreadsheetSheet before = store->workbook().activeSheet();
    store->links().text().applyLinkedRecordText(
        { { TableCell(TableRow(2), Tables::owners), QStringLiteral("cy, Gamma") } }, before);
    // The number counts the cells' own records and not the links: one cell gets Cy and the new
    // Gamma, yet the text says 1. The second paste makes three links in two cells and says 2.
    EXPECT_EQ(store->statusText(), QStringLiteral("Linked 1 record"));
    EXPECT_EQ(lastUndoName(), QStringLiteral("Link Records"));

    // Two cells that both name a new record make it once; an entry on a text column is dropped.
    store->links().text().applyLinkedRecordText(
        { { TableCell(TableRow(2), Tables::owners), QStringLiteral("Delta") },
            { TableCell(TableRow(3), Tables::projectName), QStringLiteral("Delta") },
            { TableCell(TableRow(3), Tables::owners), QStringLiteral("delta, gamma") } },
        store->workbook().activeSheet());
    // Several cells go through a bulk edit that ends later, so its state must be gone and the save
    // queue idle before the status is read. The save() of this class would not wait for that.
    ASSERT_TRUE(waitUntil(
        [&] { return !store->gridSession().bulkTableEditState() && !storeAreas(*store).localSaveQueue().isDraining(); },
        30000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Linked 2 records"));
    save();

    const Workbook stored = reopened();
    // Gamma comes from the first paste and Delta from the second, each appended once, although two
    // cells name Delta in different case.
    EXPECT_EQ(names(stored, tables.people.id()), (QStringList { "Ana", "Bo", "Cy", "Gamma", "Delta" }));
    const QUuid gamma = recordNamed(stored, tables.people.id(), QStringLiteral("Gamma"));
    const QUuid delta = recordNamed(stored, tables.people.id(), QStringLiteral("Delta"));
    // A paste replaces the cell's links: Cy and Gamma from the first one are gone.
    EXPECT_EQ(storedLinks(tables.apollo, tables.ownersField), QList<QUuid> { delta });
    // The order is that of the pasted text, "delta, gamma", and not the order in which the records
    // were made.
    EXPECT_EQ(storedLinks(tables.zephyr, tables.ownersField), (QList<QUuid> { delta, gamma }));
    // The entry for this text column was left out, so "Delta" has not overwritten the project's
    // name.
    EXPECT_EQ(Tables::text(stored, tables.projects.id(), tables.zephyr, Tables::projectName), QStringLiteral("Zephyr"));
}

} // namespace
} // namespace zavovoz::testing
