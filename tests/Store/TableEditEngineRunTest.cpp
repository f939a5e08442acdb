// The bulk edit engine's whole run on real project files: what pastes and clears store, that
// edits made before a bulk edit reach the database with it, and that a failing or cancelled
// write leaves the database as it was.
#include "Formula/FormulaTestSheets.h"
#include "Persistence/ProjectContentFixture.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Store/EditEngine/TableEditEngine.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>
#include <atomic>

namespace zavovoz::testing {
namespace {

// The fixed revision 7 and status text have no effect on what is stored. They are there so the
// paste test can check that the result hands them back unchanged. Without a dirty set the command
// says that nothing else is waiting to be saved.
TableEditCommand commandFor(
    const QUuid& project, const Workbook& workbook, TableEditCommandKind kind, const ProjectDirtySet& dirtySet = {})
{
    TableEditCommand command;
    command.operationID = QUuid::createUuid();
    command.projectID = project;
    command.workbook = workbook;
    command.dirtySet = dirtySet;
    command.expectedWorkbookRevision = 7;
    command.kind = std::move(kind);
    command.statusText = QStringLiteral("Pasted 2 cells");
    return command;
}

// Makes the project file refuse one statement, the way a full disk or a broken file would.
void injectFailure(const ProjectRepository& repository, const QUuid& project, const QString& trigger)
{
    // The trigger becomes part of the project file's own schema, so it also holds for the
    // connection the engine writes through, not just for this one.
    ProjectDatabase database = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
    database.connection().execute(trigger, {});
}

// ABORT takes back only the statement that hit it and leaves the transaction open with its earlier
// rows. The cells written before 'boom' therefore disappear only if the writer rolls back.
const QString failOnBoom = QStringLiteral("CREATE TRIGGER refuse_boom BEFORE INSERT ON cells WHEN NEW.raw_value = "
                                          "'boom' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
// A value that replaces a stored row can arrive as an UPDATE. This trigger has its own name, so
// both can be installed in one project file.
const QString failOnBoomUpdate = QStringLiteral("CREATE TRIGGER refuse_boom_update BEFORE UPDATE ON cells WHEN "
                                                "NEW.raw_value = 'boom' BEGIN SELECT RAISE(ABORT, 'injected'); END");
// A delete has no NEW row, so the text is matched against the row about to go.
const QString failOnInkDelete = QStringLiteral("CREATE TRIGGER refuse_ink BEFORE DELETE ON cells WHEN OLD.raw_value "
                                               "= 'Ink' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");

// Items: Name, Count (number), Tags (multiple select: Red), Scan (file); Pen, Ink and Cap.
class EngineRun : public ::testing::Test {
protected:
    // Tests also call this by hand to start over. Each call creates another project and replaces
    // `workbook`, so descriptors must be built after it: they carry the record and field IDs of
    // the workbook they were made from.
    void SetUp() override
    {
        SpreadsheetSheet items
            = makeSheet({ { "A1", "Name" }, { "B1", "Count" }, { "C1", "Tags" }, { "D1", "Scan" }, { "A2", "Pen" },
                            { "B2", "1" }, { "C2", "Red" }, { "A3", "Ink" }, { "B3", "2" }, { "A4", "Cap" } },
                true);
        items.setName(QStringLiteral("Items"));
        // Columns count from 1, so 2 is Count, 3 is Tags and 4 is Scan. Name has no type and takes
        // any text.
        items.mutableColumnTypes().insert(2, SheetColumnType::number);
        items.mutableColumnTypes().insert(3, SheetColumnType::multiSelect);
        items.mutableColumnTypes().insert(4, SheetColumnType::file);
        FieldOptions tags;
        tags.select = SelectFieldOptions({ SelectOption(QUuid::createUuid(), QStringLiteral("Red")) });
        items.mutableFieldOptions().insert(3, tags);
        items.setRowCountHint(10);
        items.setColumnCountHint(4);
        items.ensureStableIdentifiers();
        project = repository.createProject(Workbook(1, QStringLiteral("Shop"), { items }, 0, {}, {}));
        // Read back from the file, so that every test starts from what is stored and not from the
        // sheet built above.
        workbook = reopened();
    }

    // Loads the project again on each call and leaves `workbook` alone, so a check made through it
    // sees the file and not the engine's result.
    Workbook reopened() const { return repository.loadWorkbook(project); }
    // A cell that is not stored reads as empty text, which is how the tests recognise refused
    // files and cleared cells.
    QString stored(const char* a1) const
    {
        const CellAddress address = at(a1);
        return reopened().activeSheet().rawValue(address.row, address.column);
    }
    // The IDs are looked up in the current `workbook`. The row and column must already have them
    // there, which is why tests paste within the ten rows set up above.
    CellValueEditDescriptor typed(const char* a1, const QString& text) const
    {
        const CellAddress address = at(a1);
        const SpreadsheetSheet& sheet = workbook.activeSheet();
        return { address, text, sheet.recordID(address.row), sheet.fieldID(address.column) };
    }
    CellClearDescriptor cleared(const char* a1) const
    {
        const CellAddress address = at(a1);
        const SpreadsheetSheet& sheet = workbook.activeSheet();
        return { address, sheet.recordID(address.row), sheet.fieldID(address.column) };
    }
    TableEditCellValues paste(QList<CellValueEditDescriptor> descriptors) const
    {
        // The selection is the same whatever the descriptors cover; the paste test looks for its
        // end, D4, in the result.
        return TableEditCellValues { std::move(descriptors), at("A2"), at("D4"), RegisterUndo::yes };
    }
    static TableEditClearCells clear(QList<CellClearDescriptor> descriptors)
    {
        // An empty list has no first descriptor to take the selection from, so A1 is used.
        const CellAddress first = descriptors.isEmpty() ? CellAddress(1, 1) : descriptors.first().address;
        return TableEditClearCells { std::move(descriptors), {}, first, first, RegisterUndo::yes };
    }
    // The command gets a copy of `workbook` and the result is not put back into it. Two calls in a
    // row therefore both start from the same open content, even though the file has moved on.
    TableEditResult apply(TableEditCommandKind kind, const ProjectDirtySet& dirtySet = {})
    {
        return engine.apply(commandFor(project, workbook, std::move(kind), dirtySet));
    }
    // The table's cells as stored: every cell of the reopened table by address and raw text.
    QHash<CellAddress, QString> storedCells() const
    {
        // Comparing two of these maps shows a cell that was added, removed or changed, so a
        // rollback test needs no list of addresses.
        QHash<CellAddress, QString> cells;
        const SpreadsheetSheet::CellMap map = reopened().activeSheet().cells();
        for (auto cell = map.cbegin(); cell != map.cend(); ++cell)
            cells.insert(cell.key(), cell->rawValue);
        return cells;
    }

    // Must stay above the engine: members are initialised in the order they are declared, and the
    // engine asks the repository for its library path.
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    TableEditEngine engine { repository.libraryPath() };
    QUuid project;
    Workbook workbook;
};

TEST_F(EngineRun, PastedValuesAreStoredAsTheirFieldsRulesGiveThem)
{
    struct Case {
        const char* a1;
        QString typed;
        QString stored; // in the result and in the project file
    };
    // The first paste adds a select option (a save carries it), the second writes cells only.
    const QList<QList<Case>> pastes {
        { { "B2", " 12 ", "12" }, { "B3", "abc", "2" }, { "D2", "scan.pdf", "" }, { "C2", "red, New", "Red, New" },
            { "A6", "Lid", "Lid" } },
        { { "B2", "\n7 ", "7" }, { "B3", "12,5", "2" }, { "D3", "x.png", "" }, { "C3", "RED", "Red" },
            { "A3", "Nib", "Nib" } },
    };
    for (const QList<Case>& cases : pastes) {
        // A new project for each paste, so that B3 holds 2 again and Red is the only option.
        SetUp();
        QList<CellValueEditDescriptor> descriptors;
        for (const Case& c : cases)
            descriptors.append(typed(c.a1, c.typed));
        const TableEditResult result = engine.run(commandFor(project, workbook, paste(descriptors))).result();
        const SpreadsheetSheet& shown = result.workbook.activeSheet();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.a1);
            EXPECT_EQ(shown.rawValue(at(c.a1).row, at(c.a1).column), c.stored);
            EXPECT_EQ(stored(c.a1), c.stored);
        }
        // Five values go in; B3 and the file cell are refused, which leaves three.
        EXPECT_EQ(result.newCells.size(), 3); // the refused values are not part of the edit
        EXPECT_EQ(result.expectedWorkbookRevision, 7);
        EXPECT_EQ(result.statusText, "Pasted 2 cells");
        EXPECT_EQ(result.selectionEnd, at("D4"));
        EXPECT_EQ(result.registerUndo, RegisterUndo::yes);
    }
    // The option the first paste added is in the project file.
    SetUp();
    // The project is new, so the "New" of the first paste is not among its options. "new" is added
    // as typed here, and both additions follow Red in the order they were typed.
    engine.apply(commandFor(project, workbook, paste({ typed("C4", "new, Blue") })));
    QStringList labels;
    const FieldOptions tags = reopened().activeSheet().fieldOptions().value(3);
    for (const SelectOption& option : tags.select->options)
        labels.append(option.label);
    EXPECT_EQ(labels, (QStringList { "Red", "new", "Blue" }));
}

TEST_F(EngineRun, ADirectPasteStillSavesTheFieldsItsCellStepAdded)
{
    // The column count ran ahead of the field list: the cell step gives the new column its field.
    SpreadsheetSheet items = workbook.activeSheet();
    // Five columns are now counted but only four have a field ID, so the cell step has to create
    // the fifth.
    items.setColumnCountHint(5);
    workbook.setActiveSheet(items);
    const TableEditResult result = apply(paste({ typed("A5", "Lid"), typed("B5", " 4 ") }));
    EXPECT_EQ(result.workbook.activeSheet().fieldIDs().size(), 5);
    // The IDs themselves are compared, not just their number: the field the result shows must be
    // the one that a later load finds.
    EXPECT_EQ(reopened().activeSheet().fieldIDs(), result.workbook.activeSheet().fieldIDs());
    EXPECT_EQ(stored("A5"), "Lid");
    EXPECT_EQ(stored("B5"), "4");
}

TEST_F(EngineRun, EditsMadeBeforeTheBulkEditReachTheDatabaseWithIt)
{
    // An edit of the open workbook that no save has written yet.
    SpreadsheetSheet edited = workbook.activeSheet();
    // Changed in memory only. The file still says "Cap", and the dirty set below is what tells the
    // engine about it.
    edited.mutableCells().insert(at("A4"), Cell::fromRawValue(QStringLiteral("Cup")));
    workbook.setActiveSheet(edited);
    ProjectDirtySet pending;
    pending.tableID = edited.id();
    pending.changedCells.insert(at("A4"));

    // Both edits are built from the same workbook. The clear runs second and has to remove the 5
    // and 6 that the paste has put in the file.
    const QList<std::pair<const char*, TableEditCommandKind>> kinds {
        { "paste", paste({ typed("B2", "5"), typed("B3", "6") }) },
        { "clear", clear({ cleared("B2"), cleared("B3") }) },
    };
    for (const auto& [name, kind] : kinds) {
        SCOPED_TRACE(name);
        const bool isPaste = std::holds_alternative<TableEditCellValues>(kind);
        apply(kind, pending);
        EXPECT_EQ(stored("A4"), "Cup");
        EXPECT_EQ(stored("B2"), isPaste ? "5" : "");
        EXPECT_EQ(stored("B3"), isPaste ? "6" : "");
    }

    // A pending edit of a cell the paste refuses is not covered by the paste's own write.
    SetUp();
    edited = workbook.activeSheet();
    edited.mutableCells().insert(at("B4"), Cell::fromRawValue(QStringLiteral("9")));
    workbook.setActiveSheet(edited);
    pending.changedCells = { at("B4") };
    // "nine" is refused, so the paste has no value of its own for B4. The 9 can reach the file
    // only through the pending set.
    apply(paste({ typed("B4", "nine"), typed("B2", "3") }), pending);
    EXPECT_EQ(stored("B4"), "9");
    EXPECT_EQ(stored("B2"), "3");
}

TEST_F(EngineRun, AnEmptyEditTouchesNothingAndACellWithoutItsFieldIsSavedWhole)
{
    const QHash<CellAddress, QString> before = storedCells();
    const TableEditResult empty = apply(paste({}));
    EXPECT_TRUE(empty.oldCells.isEmpty() && empty.newCells.isEmpty());
    EXPECT_EQ(storedCells(), before);
    apply(TableEditClearCells {});
    EXPECT_EQ(storedCells(), before);

    CellValueEditDescriptor unnamed = typed("B2", "40");
    // Without its field ID this cell cannot be named by record and field. It shares the paste with
    // a cell that has both, and both must be stored.
    unnamed.fieldID.reset();
    apply(paste({ unnamed, typed("B3", "41") }));
    EXPECT_EQ(stored("B2"), "40");
    EXPECT_EQ(stored("B3"), "41");

    CellClearDescriptor unnamedClear = cleared("A2");
    // The same for a clear, this time with the record ID left out.
    unnamedClear.recordID.reset();
    apply(clear({ unnamedClear, cleared("A3") }));
    EXPECT_EQ(stored("A2"), "");
    EXPECT_EQ(stored("A3"), "");
}

TEST_F(EngineRun, AWriteThatFailsHalfWayLeavesTheDatabaseAsItWas)
{
    struct Case {
        const char* name;
        QString trigger;
        QList<std::pair<const char*, QString>> pasted; // none: a clear of `cleared`
        QList<const char*> cleared;
        bool pendingEdit;
    };
    // Each case pairs the refused cell with others that the trigger lets through, such as "Lid" in
    // A5, so a partial write would show. A2 already holds "Pen", hence the update trigger; "Blue"
    // is a new option, so the field has to be saved too; A3 holds the "Ink" whose delete is
    // refused.
    const QList<Case> cases {
        { "direct paste", failOnBoom, { { "A5", "Lid" }, { "A6", "boom" } }, {}, false },
        { "direct paste over a cell", failOnBoomUpdate, { { "A5", "Lid" }, { "A2", "boom" } }, {}, false },
        { "paste saved with an option", failOnBoom, { { "C3", "Blue" }, { "A6", "boom" } }, {}, false },
        { "paste saved with an earlier edit", failOnBoom, { { "A5", "Lid" }, { "A6", "boom" } }, {}, true },
        { "clear", failOnInkDelete, {}, { "B2", "A2", "A3" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        injectFailure(repository, project, c.trigger);
        // Depending on how the cell is written, "boom" may come as an insert or an update, so
        // these cases refuse both.
        if (c.trigger == failOnBoom)
            injectFailure(repository, project, failOnBoomUpdate);
        const QHash<CellAddress, QString> before = storedCells();
        ProjectDirtySet pending;
        if (c.pendingEdit) {
            pending.tableID = workbook.activeSheet().id();
            // No row has this ID. It makes the dirty set non-empty without changing a cell, so
            // `before` is still the right thing to compare with.
            pending.changedRecords.insert(QUuid::createUuid());
        }
        // Made for the project of the case: each case starts from a new one.
        QList<CellValueEditDescriptor> pasted;
        for (const auto& [a1, text] : c.pasted)
            pasted.append(typed(a1, text));
        QList<CellClearDescriptor> clears;
        for (const char* a1 : c.cleared)
            clears.append(cleared(a1));
        // An empty paste list selects the clear. The cast gives both branches of the conditional
        // one common type.
        EXPECT_ANY_THROW(apply(pasted.isEmpty() ? TableEditCommandKind(clear(clears)) : paste(pasted), pending));
        EXPECT_EQ(storedCells(), before);
    }
}

TEST_F(EngineRun, ACancelledWriteIsRolledBackAndAWriteThatCommittedStays)
{
    // Asked on the database's own thread only while the write runs.
    const QThread* engineThread = QThread::currentThread();
    std::atomic<int> askedDuringWrite { 0 };
    // The thread test comes first, so questions asked on the calling thread are not counted. The
    // fourth one asked on another thread cancels, and the counter is atomic because it is shared
    // between the two.
    const auto cancelDuringWrite = [&] { return QThread::currentThread() != engineThread && ++askedDuringWrite > 3; };
    const QHash<CellAddress, QString> before = storedCells();
    const TableEditCommand command
        = commandFor(project, workbook, paste({ typed("A5", "Lid"), typed("A6", "Nib"), typed("A7", "Cup") }));
    EXPECT_THROW(engine.apply(command, cancelDuringWrite), CancellationError);
    // Shows that the cancel came from inside the write and not before it began.
    EXPECT_GT(askedDuringWrite.load(), 3);
    EXPECT_EQ(storedCells(), before);

    // Cancelled as soon as the write has committed: the run stops, the cells stay.
    const auto cancelOnceStored = [&] {
        return QThread::currentThread() == engineThread
            && ProjectContentFixture::count(
                   repository, project, QStringLiteral("SELECT COUNT(*) FROM cells WHERE raw_value = 'Cup'"))
            > 0;
    };
    EXPECT_THROW(engine.apply(command, cancelOnceStored), CancellationError);
    EXPECT_EQ(stored("A5"), "Lid");
    EXPECT_EQ(stored("A7"), "Cup");

    const TableEditCommand clearing
        = commandFor(project, workbook, clear({ cleared("A2"), cleared("A3"), cleared("A4"), cleared("B2") }));
    // The counter is already past 3; left there, it would cancel the clear at the first question
    // instead of part way through.
    askedDuringWrite = 0;
    EXPECT_THROW(engine.apply(clearing, cancelDuringWrite), CancellationError);
    EXPECT_EQ(stored("A2"), "Pen");
    EXPECT_EQ(stored("B2"), "1");
}

} // namespace
} // namespace zavovoz::testing
