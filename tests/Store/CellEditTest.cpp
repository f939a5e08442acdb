// The typed edit of one cell over every field type, on real project files: what the table
// holds, what the saved file holds after reopening it, what is refused and why, the status
// text and the undo step; edits made while the whole workbook loads; the loaded rows.
#include "CellRunFakes.h"
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/FieldOptions.h"
#include "Store/Data/TableDataSource.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"

#include <QRegularExpression>
#include <QSemaphore>

namespace zavovoz::testing {
namespace {

// The columns of Tasks, one per field type; People is the link target.
enum Column : qint64 {
    // Sheet columns count from one and name the letters in the status texts: total is 15, so its
    // cell in row 2 is O2, and check is 17, column Q. The enumerators follow the order of the
    // field list in tasksTable, so a field added in one place has to be added at the same position
    // in the other.
    name = 1,
    amount,
    status,
    tags,
    due,
    done,
    site,
    mail,
    owner,
    ownerName,
    go,
    created,
    updated,
    files,
    total,
    prompt,
    check
};

// Takes People as an argument because the link and the lookup store its table id and the id of its
// first field; those identifiers must exist before this runs.
SpreadsheetSheet tasksTable(const SpreadsheetSheet& people)
{
    // Position in this list decides the column number, so it has to stay in step with the Column
    // enum.
    const QList<QPair<QString, SheetColumnType>> fields = {
        { QStringLiteral("Name"), SheetColumnType::text },
        { QStringLiteral("Amount"), SheetColumnType::number },
        { QStringLiteral("Status"), SheetColumnType::singleSelect },
        { QStringLiteral("Tags"), SheetColumnType::multiSelect },
        { QStringLiteral("Due"), SheetColumnType::date },
        { QStringLiteral("Done"), SheetColumnType::boolean },
        { QStringLiteral("Site"), SheetColumnType::url },
        { QStringLiteral("Mail"), SheetColumnType::email },
        { QStringLiteral("Owner"), SheetColumnType::linkedRecord },
        { QStringLiteral("Owner name"), SheetColumnType::lookup },
        { QStringLiteral("Go"), SheetColumnType::button },
        { QStringLiteral("Created"), SheetColumnType::createdAt },
        { QStringLiteral("Updated"), SheetColumnType::updatedAt },
        { QStringLiteral("Files"), SheetColumnType::file },
        { QStringLiteral("Total"), SheetColumnType::formula },
        { QStringLiteral("Prompt"), SheetColumnType::text },
        { QStringLiteral("Check"), SheetColumnType::text },
    };
    SpreadsheetSheet table = StoreFixture::typedTable(QStringLiteral("Tasks"), fields);
    // Has to come before the lookup options below, which refer to the owner field by its
    // identifier and not by its column number.
    table.ensureStableIdentifiers();
    // Row 1 is the header, so row 2 is the first record. Its amount of 3 is what the formula case
    // =B2*2 turns into 6, and what refused number edits must leave behind.
    table.mutableCells().insert(CellAddress(2, name), Cell::fromRawValue(QStringLiteral("Pen")));
    table.mutableCells().insert(CellAddress(2, amount), Cell::fromRawValue(QStringLiteral("3")));

    // The option lists are kept short on purpose of the cases: " open " has to fold onto Open,
    // while Blocked is in neither list and has to be added.
    table.mutableFieldOptions().insert(
        status, StoreFixture::selectOptions({ QStringLiteral("Open"), QStringLiteral("Done") }));
    table.mutableFieldOptions().insert(tags, StoreFixture::selectOptions({ QStringLiteral("Red") }));
    FieldOptions link;
    link.linkedRecord = LinkedRecordFieldOptions(people.id(), std::nullopt, true, people.fieldID(1));
    table.mutableFieldOptions().insert(owner, link);
    FieldOptions lookup;
    // The lookup goes through this table's own owner field to the name field of People, so it
    // shows something only in rows where a link is set.
    lookup.lookup = LookupFieldOptions(table.fieldID(owner), people.fieldID(1));
    table.mutableFieldOptions().insert(ownerName, lookup);
    return table;
}

// One header and one record, Ana in row 2, so a record made by a link edit is expected in row 3.
SpreadsheetSheet peopleTable()
{
    SpreadsheetSheet table;
    table.setName(QStringLiteral("People"));
    table.setUsesHeaderRow(true);
    table.setColumnCountHint(1);
    table.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    table.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ana")));
    // Gives the table the field identifier that tasksTable reads through fieldID(1).
    table.ensureStableIdentifiers();
    return table;
}

// Lets the test decide when the whole workbook arrives, and tells it when the load is read.
struct GatedLoad {
    // Both semaphores start without permits: the load blocks on gate until the test releases it,
    // and the test blocks on read until the load has finished.
    QSemaphore gate;
    QSemaphore read;
    // Blocks the thread that calls it, so the load must run on another thread than the test;
    // otherwise the test could not reach its release of gate.
    Workbook operator()(const QString& libraryPath, const QUuid& projectID)
    {
        gate.acquire();
        const ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath);
        Workbook loaded = repository.loadWorkbook(projectID);
        // Released after the workbook has been read but before it is returned, so a successful
        // acquire in the test means the file is read, not that the store has taken the workbook
        // over.
        read.release();
        return loaded;
    }
};

// Each test starts with a fresh store but no project: it calls createProject, then open, and reads
// Tasks as the active sheet.
class CellEdit : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The tests look at the dirty set and the undo stack straight after an edit, so autosave
        // is set to long waits to keep its timed saves out of the way.
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }

    // Writes the project through the fixture's repository, not through the store, so the file
    // exists before the store opens it. Keeps the id of Tasks for later comparisons and returns
    // the id of the project.
    QUuid createProject()
    {
        const SpreadsheetSheet people = peopleTable();
        const SpreadsheetSheet tasks = tasksTable(people);
        tasksID = tasks.id();
        return repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks, people }, 0, {}, {}));
    }

    // Opening finishes in steps, so this waits until the project is active, the full workbook load
    // has ended and the records of the active sheet are there. An edit made earlier would take the
    // waiting path that AnEditWhileTheWorkbookLoadsWaitsAndIsKept covers. The function returns
    // void because ASSERT_TRUE needs that.
    void open(const QUuid& projectID)
    {
        store->openProject(projectID, QStringLiteral("Opened"));
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            30000));
    }

    // Saving reports its end through a callback, so the event loop has to turn until the callback
    // has run; reading the file before that could find the old contents.
    void save()
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }, 30000));
    }

    // The reference returned points into the workbook passed in. With a temporary workbook, read
    // the value in the same expression or copy the sheet, as the callers here do.
    static const SpreadsheetSheet& tableNamed(const Workbook& workbook, const QString& tableName)
    {
        for (const SpreadsheetSheet& sheet : workbook.sheets()) {
            if (sheet.name() == tableName)
                return sheet;
        }
        // A missing table fails the running test with this message instead of handing back an
        // empty sheet whose blank cells could match an expectation.
        throw std::runtime_error("no such table");
    }

    // Opens a second repository on the same path, so what it returns was read from the file and
    // owes nothing to the store's workbook in memory.
    Workbook reopened(const QUuid& projectID) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID);
    }

    // Null until createProject has run.
    QUuid tasksID;
};

// Runs each row of the table against its own store and project: one edit, then the status, the
// shown text, the undo step or the lack of one, and last the same cell read back from the saved
// file.
TEST_F(CellEdit, EveryFieldTypeStoresOrRefusesWithItsText)
{
    const QString numbers = QStringLiteral("Number fields only accept numbers");
    const QString automatic = QStringLiteral("This field is set automatically");
    // An empty undo name is what marks a case as refused; the loop then ignores shown and compares
    // with the text the cell had before the edit.
    const struct Case {
        const char* what;
        qint64 row;
        qint64 column;
        QString typed;
        QString shown; // the cell's display text, in the store and in the reopened file, unless refused
        QString status;
        QString undo; // empty: refused, nothing recorded
    } cases[] = {
        { "text", 2, name, QStringLiteral("Notebook"), QStringLiteral("Notebook"), QStringLiteral("Edited A2"),
            QStringLiteral("Edit") },
        { "number trimmed", 2, amount, QStringLiteral(" 42 "), QStringLiteral("42"), QStringLiteral("Edited B2"),
            QStringLiteral("Edit") },
        { "number cleared", 2, amount, QString(), QString(), QStringLiteral("Edited B2"), QStringLiteral("Edit") },
        { "number with a comma", 2, amount, QStringLiteral("1,5"), QStringLiteral("3"), numbers, {} },
        { "number with letters", 2, amount, QStringLiteral("12abc"), QStringLiteral("3"), numbers, {} },
        { "formula in a number field", 2, amount, QStringLiteral("=1+1"), QStringLiteral("3"), numbers, {} },
        { "select, folded match", 2, status, QStringLiteral(" open "), QStringLiteral("Open"),
            QStringLiteral("Edited C2"), QStringLiteral("Edit") },
        { "select, new option", 2, status, QStringLiteral("Blocked"), QStringLiteral("Blocked"),
            QStringLiteral("Edited C2"), QStringLiteral("Edit") },
        { "select cleared", 2, status, QStringLiteral("  "), QString(), QStringLiteral("Cleared C2"),
            QStringLiteral("Clear") },
        { "multi-select", 2, tags, QStringLiteral("red, Blue,, red"), QStringLiteral("Red, Blue"),
            QStringLiteral("Edited D2"), QStringLiteral("Edit") },
        { "date", 2, due, QStringLiteral("2025-01-31"), QStringLiteral("2025-01-31"), QStringLiteral("Edited E2"),
            QStringLiteral("Edit") },
        { "checkbox", 2, done, QStringLiteral("true"), QStringLiteral("true"), QStringLiteral("Edited F2"),
            QStringLiteral("Edit") },
        { "URL", 2, site, QStringLiteral("example.com"), QStringLiteral("example.com"), QStringLiteral("Edited G2"),
            QStringLiteral("Edit") },
        { "e-mail", 2, mail, QStringLiteral("ana@example.com"), QStringLiteral("ana@example.com"),
            QStringLiteral("Edited H2"), QStringLiteral("Edit") },
        { "link to an existing record", 2, owner, QStringLiteral("ana"), QStringLiteral("Ana"),
            QStringLiteral("Updated linked records"), QStringLiteral("Link Records") },
        { "link that makes a record", 2, owner, QStringLiteral("Ana, Bo"), QStringLiteral("Ana, Bo"),
            QStringLiteral("Updated linked records"), QStringLiteral("Link Records") },
        { "lookup", 2, ownerName, QStringLiteral("x"), QString(), QStringLiteral("Lookup fields are read only"), {} },
        { "button", 2, go, QStringLiteral("x"), QString(), QStringLiteral("Button fields are actions"), {} },
        { "created time", 2, created, QStringLiteral("x"), QString(), automatic, {} },
        { "updated time", 2, updated, QStringLiteral("x"), QString(), automatic, {} },
        { "file", 2, files, QStringLiteral("a.pdf"), QString(), QStringLiteral("Use the file picker to attach files"),
            {} },
        { "formula", 2, total, QStringLiteral("=B2*2"), QStringLiteral("6"), QStringLiteral("Edited O2"),
            QStringLiteral("Edit") },
        { "AI prompt", 2, prompt, QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"),
            QStringLiteral("=AI.PROMPT(\"Sum up\", A2)"), QStringLiteral("Set up Local AI to run this cell"),
            QStringLiteral("Edit") },
        { "unfinished AI prompt, lower case", 2, prompt, QStringLiteral("=ai.prompt(\"Sum up\""),
            QStringLiteral("=ai.prompt(\"Sum up\""), QStringLiteral("Finish AI.PROMPT before running Local AI"),
            QStringLiteral("Edit") },
        { "URL check", 2, check, QStringLiteral("=CHECKURL(\"example.com\")"),
            QStringLiteral("=CHECKURL(\"example.com\")"), QStringLiteral("Checking URLs 0 of 1"),
            QStringLiteral("Edit") },
        { "unfinished URL check", 2, check, QStringLiteral("=CHECKURL("), QStringLiteral("=CHECKURL("),
            QStringLiteral("Finish CHECKURL before running"), QStringLiteral("Edit") },
        { "header of a lookup renames it", 1, ownerName, QStringLiteral("Owner's name"), QStringLiteral("Owner's name"),
            QStringLiteral("Edited J1"), QStringLiteral("Edit") },
        { "header of a number field takes text", 1, amount, QStringLiteral("Qty abc"), QStringLiteral("Qty abc"),
            QStringLiteral("Edited B1"), QStringLiteral("Edit") },
    };
    // URL checks stay out: the run starts, no request leaves the machine.
    const auto checker = std::make_shared<HeldCheckURLPerformer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt for each case, so that the undo stack, the dirty set and the select options of
        // one case cannot leak into the next.
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .cellRuns([checker](StoreContext& context) {
                        // The checker is replaced but no model is given, which is why the complete
                        // AI prompt case ends with the text that asks for the set-up.
                        return std::make_unique<StoreCellRuns>(context, StoreCellRuns::Overrides { checker, {} });
                    })
                    .build();
        const QUuid projectID = createProject();
        open(projectID);
        // Puts the typed text in the formula bar as if the user had entered it there. Without this
        // the later check that a refusal brings back "Name", the text of A1, would also pass if
        // the refusal left the bar alone.
        store->gridSession().setFormulaText(c.typed);
        // Read before the edit, since a refused edit must leave exactly this: typing "1,5" into
        // Amount still shows 3.
        const QString before = store->workbook().activeSheet().displayValue(c.row, c.column);

        store->editing().setCellValue(c.typed, ViewCell(c.row, c.column));

        // Used twice below, for the store and for the reopened file, so both are held to the same
        // text.
        const QString shown = c.undo.isEmpty() ? before : c.shown;
        EXPECT_EQ(store->statusText(), c.status);
        EXPECT_EQ(store->workbook().activeSheet().displayValue(c.row, c.column), shown);
        if (c.undo.isEmpty()) {
            // Nothing changed but the status and the formula bar, which shows the selection again.
            EXPECT_TRUE(store->undoStack().isEmpty());
            EXPECT_TRUE(store->projectDirtySet().isEmpty());
            EXPECT_FALSE(store->isDirty());
            EXPECT_EQ(store->gridSession().formulaText(), QStringLiteral("Name"));
        } else {
            // Exactly one step per edit, also for "Ana, Bo", which creates a record in People as
            // well as setting the links. The assertion stops here on an empty stack, where last()
            // may not be called.
            ASSERT_EQ(store->undoStack().size(), 1);
            EXPECT_EQ(store->undoStack().last().actionName, c.undo);
        }
        // Refused cases are saved too, so the save must report back even when nothing is dirty,
        // and the file must still hold the old value.
        save();
        const Workbook stored = reopened(projectID);
        EXPECT_EQ(tableNamed(stored, QStringLiteral("Tasks")).displayValue(c.row, c.column), shown);
    }
}

// Covers the two edits that change more than their own cell: a new select label extends the
// field's options, and an unknown name in a link field adds a record to another table.
TEST_F(CellEdit, NewOptionsAndLinkedRecordsAreSavedWithTheEdit)
{
    const QUuid projectID = createProject();
    open(projectID);
    store->editing().setCellValue(QStringLiteral("Blocked"), ViewCell(2, status));
    // Row 3 has no link yet and Bo is not in People, so this one edit has to create the record and
    // link to it.
    store->editing().setCellValue(QStringLiteral("Bo"), ViewCell(3, owner));
    save();

    const Workbook stored = reopened(projectID);
    const SpreadsheetSheet& tasks = tableNamed(stored, QStringLiteral("Tasks"));
    QStringList labels;
    const FieldOptions options = tasks.fieldOptions().value(status);
    // The options are optional per field type, so their presence is asserted before they are read.
    ASSERT_TRUE(options.select.has_value());
    for (const SelectOption& option : options.select->options)
        labels.append(option.label);
    // The new label goes to the end; Open and Done keep their places.
    EXPECT_EQ(labels, (QStringList { QStringLiteral("Open"), QStringLiteral("Done"), QStringLiteral("Blocked") }));
    const SpreadsheetSheet& people = tableNamed(stored, QStringLiteral("People"));
    // Bo lands directly below Ana, whose record is row 2 of People.
    EXPECT_EQ(people.rawValue(3, 1), QStringLiteral("Bo"));
    EXPECT_EQ(tasks.displayValue(3, owner), QStringLiteral("Bo"));
    // Nothing was typed into the lookup: it gets Bo through the link, which shows that the saved
    // link and the saved record fit together.
    EXPECT_EQ(tasks.displayValue(3, ownerName), QStringLiteral("Bo"));
}

// A value written into an empty row also fills the fields that the view's filter demands, so the
// new row matches the filter; both writes must come back in one undo step.
TEST_F(CellEdit, UndoRemovesTheCellAndTheViewFilterDefaultsTogether)
{
    const QUuid projectID = createProject();
    open(projectID);
    Workbook workbook = store->workbook();
    SpreadsheetSheet tasks = workbook.activeSheet();
    SheetView view = tasks.activeView();
    // The spaces around Open are there to show that the default is trimmed before it is written:
    // the cell is expected to hold "Open".
    view.filters = { ViewFilterRule(QUuid::createUuid(), site, ViewFilterOperation::equals, QStringLiteral(" Open ")) };
    tasks.mutableViews() = { view };
    tasks.setActiveViewID(view.id);
    workbook.setActiveSheet(tasks);
    // The store hands out values, so the changes above were made to copies: the sheet has to go
    // back into the workbook and the workbook into the store, or the filter would not exist for
    // the edit.
    storeContext(*store).setWorkbook(workbook);

    // Row 5 is still empty, which is the condition for taking the defaults.
    store->editing().setCellValue(QStringLiteral("Cup"), ViewCell(5, name));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(5, site), QStringLiteral("Open"));
    // Writing row 5 leaves 20 spare rows below it, 5 + 20 = 25, the same margin that
    // WritingPastTheTableGrowsItAndItsIdentifiers expects; here it is a lower bound.
    EXPECT_GE(store->workbook().activeSheet().rowCountHint(), 25);
    // A row that already holds data takes no defaults.
    store->editing().setCellValue(QStringLiteral("Mug"), ViewCell(2, name));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, site), QString());

    // Two edits were made, so two steps must bring everything back, newest first: Mug in row 2,
    // then Cup in row 5 together with its default. A default recorded as a step of its own would
    // need a third.
    for (int step = 0; step < 2; ++step) {
        const SheetCommand last = store->undoStack().last(); // the stack changes under the replay
        ASSERT_TRUE(storeAreas(*store).undoHistory().undo(last));
    }
    EXPECT_EQ(store->workbook().activeSheet().rawValue(5, name), QString());
    // The default goes with the cell that caused it, though the user did not type it.
    EXPECT_EQ(store->workbook().activeSheet().rawValue(5, site), QString());
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, name), QStringLiteral("Pen"));
}

// Separates three records of an edit that could be mistaken for one: the set of changed cells, the
// dirty flag and the undo stack.
TEST_F(CellEdit, RetypingTheSameTextMarksNothingAndAnEditWithoutUndoRecordsNone)
{
    const QUuid projectID = createProject();
    open(projectID);
    store->editing().setCellValue(QStringLiteral("Pen"), ViewCell(2, name));
    // The cell already holds Pen, so no cell counts as changed, yet the edit still sets the dirty
    // flag, the status and an undo step.
    EXPECT_TRUE(store->projectDirtySet().isEmpty());
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Edited A2"));
    EXPECT_EQ(store->undoStack().size(), 1);

    // Skipping the undo record must not skip the change itself: the stack stays at the one step
    // from above, while the cell enters the dirty set.
    store->editing().setCellValue(QStringLiteral("Cup"), ViewCell(2, name), UndoRecording::skip);
    EXPECT_EQ(store->undoStack().size(), 1);
    EXPECT_TRUE(store->projectDirtySet().changedCells.contains(CellAddress(2, name)));
}

// Run states belong to a cell's former content, so an edit must clear them for that cell in both
// run models and leave its neighbours alone.
TEST_F(CellEdit, RewritingACellDropsItsOwnRunStatesOnly)
{
    const QUuid projectID = createProject();
    open(projectID);
    const SpreadsheetSheet tasks = store->workbook().activeSheet();
    // States are keyed by record and field identifiers, not by row and column. The two keys share
    // the field and differ in the record, so clearing by field alone would be caught.
    const TableCellKey edited { *tasks.recordID(2), *tasks.fieldID(prompt) };
    const TableCellKey other { *tasks.recordID(3), *tasks.fieldID(prompt) };
    const AICellRunState done { CellRunPhase::done, {} };
    store->aiRun().setAICellRunStatesByCell({ { edited, done }, { other, done } });
    store->checkURLRun().setCheckURLCellRunStatesByCell(
        { { edited, CheckURLCellRunState { CellRunPhase::queued, {} } } });

    // Plain text starts no run of its own, so no fresh state can take the place of the removed
    // one.
    store->editing().setCellValue(QStringLiteral("plain"), ViewCell(2, prompt));

    EXPECT_EQ(store->aiRun().aiCellRunStatesByCell(), (AIRunModel::States { { other, done } }));
    EXPECT_TRUE(store->checkURLRun().checkURLCellRunStatesByCell().isEmpty());
}

// Row 1 holds the field's name, so it does not count as a number cell even in a number column;
// that is why the header case "Qty abc" is accepted in EveryFieldTypeStoresOrRefusesWithItsText.
TEST_F(CellEdit, NumberFieldTestCountsRecordRowsOnly)
{
    const QUuid projectID = createProject();
    open(projectID);
    EXPECT_TRUE(store->editing().isNumberField(ViewCell(2, amount)));
    EXPECT_FALSE(store->editing().isNumberField(ViewCell(1, amount)));
    EXPECT_FALSE(store->editing().isNumberField(ViewCell(2, name)));
}

TEST_F(CellEdit, WritingPastTheTableGrowsItAndItsIdentifiers)
{
    const QUuid projectID = createProject();
    open(projectID);
    const qint64 rows = store->workbook().activeSheet().rowCountHint();
    // Beyond the table both ways: five rows below the last one and in column 20, where the fields
    // end at 17.
    store->editing().setCellValue(QStringLiteral("far"), ViewCell(rows + 5, 20));
    const SpreadsheetSheet table = store->workbook().activeSheet();
    // Rows grow to the written row plus 20, so (rows + 5) + 20; columns grow just as far as
    // needed. With 10 rows, writing row 15 gives 35.
    EXPECT_EQ(table.rowCountHint(), rows + 25);
    EXPECT_EQ(table.columnCountHint(), 20);
    // The skipped columns 18 and 19 get identifiers as well, though they hold nothing.
    EXPECT_EQ(table.fieldIDs().size(), 20);
    // One less than the row count, because the header row is not a record.
    EXPECT_EQ(table.recordIDs().size(), rows + 24);
    EXPECT_EQ(store->statusText(), QStringLiteral("Edited T%1").arg(rows + 5));
    save();
    EXPECT_EQ(tableNamed(reopened(projectID), QStringLiteral("Tasks")).rawValue(rows + 5, 20), QStringLiteral("far"));
}

TEST_F(CellEdit, AnEditWhileTheWorkbookLoadsWaitsAndIsKept)
{
    // Shared because the semaphores cannot be copied: the callable given to the builder and the
    // test must hold the same gate.
    auto load = std::make_shared<GatedLoad>();
    store = builder()
                .autosave(StoreBuilder::Autosave::longWaits)
                .loadWorkbook([load](const QString& path, const QUuid& id) { return (*load)(path, id); })
                .build();
    const QUuid projectID = createProject();
    // The helper open() cannot be used here, since it waits for the end of the load that the gate
    // is holding back.
    store->openProject(projectID, QStringLiteral("Opened"));
    ASSERT_TRUE(waitUntil([&] { return store->isFullWorkbookLoading(); }));

    // Made against a workbook that is not there yet, so it is put aside; the empty undo stack
    // shows that it has not been applied.
    store->editing().setCellValue(QStringLiteral("Cup"), ViewCell(2, name));
    EXPECT_TRUE(store->undoStack().isEmpty());
    QStringList statuses;
    // Connected after the edit and before the gate opens, so the list starts with the first status
    // set from here on.
    QObject::connect(
        store.get(), &SpreadsheetStore::statusTextChanged, store.get(), [&] { statuses.append(store->statusText()); });
    load->gate.release();
    // The workbook arrives before the event loop turns again: whatever the opening started
    // meanwhile (the first scheduler tick) meets the loaded project and its waiting edit.
    load->read.acquire();
    ASSERT_TRUE(waitUntil([&] { return !store->isFullWorkbookLoading(); }, 30000));

    // The waiting edit is laid over the loaded workbook, not put in its place: the name is the new
    // one and the amount next to it still comes from the file.
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, name), QStringLiteral("Cup"));
    EXPECT_EQ(store->workbook().activeSheet().rawValue(2, amount), QStringLiteral("3"));
    // The edit reports first; the scheduler's first tick, right after the load, then saves the
    // project and says so.
    EXPECT_EQ(statuses.value(0), QStringLiteral("Edited A2")) << statuses.join(u'|').toStdString();
    save();
    EXPECT_EQ(tableNamed(reopened(projectID), QStringLiteral("Tasks")).rawValue(2, name), QStringLiteral("Cup"));
}

// What the store hands out is a value of its own: bound the way call sites bind it and read
// after an edit replaced the workbook and the loaded page, it still holds what was taken.
TEST_F(CellEdit, WhatWasTakenFromTheStoreStaysReadableAfterAnEditReplacesTheWorkbook)
{
    // These fail at compile time if one of the accessors goes back to returning a reference. The
    // last two ask about a temporary Workbook, which is what store->workbook().activeSheet() is
    // called on.
    static_assert(!std::is_reference_v<decltype(std::declval<const SpreadsheetStore&>().workbook())>);
    static_assert(!std::is_reference_v<decltype(std::declval<const SpreadsheetStore&>().activeTableDataWindow())>);
    static_assert(!std::is_reference_v<decltype(std::declval<Workbook>().activeSheet())>);
    static_assert(!std::is_reference_v<decltype(std::declval<Workbook>().sheets())>);

    const QUuid projectID = createProject();
    open(projectID);
    // The page arrives separately from the workbook that open() waits for, and it is dereferenced
    // below.
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    // Binding a returned value to a const reference extends its life to the end of the test. Were
    // a reference returned from the temporary workbook, it would dangle after this line.
    const SpreadsheetSheet& taken = store->workbook().activeSheet();
    const QList<SpreadsheetSheet>& tables = store->workbook().sheets();
    const std::optional<TableDataWindow>& page = store->activeTableDataWindow();
    const QString before = taken.rawValue(2, name);
    const qsizetype pageRows = page->rows.size();
    // If the cell already held Cup, an unchanged value at the end would prove less.
    ASSERT_NE(before, QStringLiteral("Cup"));

    for (const QString& text : { QStringLiteral("Cup"), QStringLiteral("Mug"), QStringLiteral("Jar") })
        store->editing().setCellValue(text, ViewCell(2, name));
    // Shows that the edits took effect in the store; otherwise the old values found below would
    // mean nothing.
    ASSERT_EQ(store->workbook().activeSheet().rawValue(2, name), QStringLiteral("Jar"));

    EXPECT_EQ(taken.rawValue(2, name), before);
    EXPECT_EQ(taken.id(), tasksID);
    ASSERT_EQ(tables.size(), store->workbook().sheets().size());
    // Wrapped in a workbook because tableNamed searches one.
    EXPECT_EQ(tableNamed(Workbook(1, QString(), tables, 0, {}, {}), QStringLiteral("Tasks")).rawValue(2, name), before);
    EXPECT_EQ(page->rows.size(), pageRows);
    EXPECT_EQ(page->tableID, tasksID);
}

TEST_F(CellEdit, LoadedRowsShowTheEditWithTheUpdatedTimeStamped)
{
    const QUuid projectID = createProject();
    open(projectID);
    // open() does not wait for the page, and without it there would be no loaded rows to show the
    // edit.
    ASSERT_TRUE(waitUntil([&] { return store->activeTableDataWindow().has_value(); }, 30000));
    const SpreadsheetSheet tasks = store->workbook().activeSheet(); // the edit replaces the workbook
    // Rows of the page are found by record identifier, since their order is the view's and not the
    // table's.
    const QUuid record = *tasks.recordID(2);

    store->editing().setCellValue(QStringLiteral("Cup"), ViewCell(2, name));

    // Read straight after the edit with no wait in between: the loaded page must already show the
    // edit before anything is saved.
    const TableDataWindow window = *store->activeTableDataWindow();
    const auto row = std::find_if(
        window.rows.cbegin(), window.rows.cend(), [&](const TableDataRow& shown) { return shown.id == record; });
    ASSERT_NE(row, window.rows.cend());
    EXPECT_EQ(row->cellsByFieldID.value(*tasks.fieldID(name)).rawValue, QStringLiteral("Cup"));
    const Cell stamp = row->cellsByFieldID.value(*tasks.fieldID(updated));
    // Time in UTC to the second with a closing Z, for example 2025-01-31T09:15:00Z; the value
    // itself depends on the clock, so its form is what can be checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(stamp.rawValue)
                    .hasMatch())
        << stamp.rawValue.toString().toStdString();
    EXPECT_EQ(stamp.computedValue(), stamp.rawValue);
    // The data source keeps the edit over the windows it reads until the save lands.
    const auto source = StoreContextAccess::tableDataSource(*store, tasksID);
    EXPECT_TRUE(source->optimisticCells().contains(TableCellKey { record, *tasks.fieldID(name) }));

    // Updates of a table not shown leave the window alone and still reach that table's source.
    const SpreadsheetSheet people = tableNamed(store->workbook(), QStringLiteral("People"));
    const TableDataWindow shownBefore = *store->activeTableDataWindow();
    const TableCellKey person { *people.recordID(2), *people.fieldID(1) };
    // Called directly with the id of People while Tasks is shown, so the window must stay as it
    // was and the update must be found in the People source instead.
    store->editing().applyCellUpdatesToDataWindow(
        { { person, Cell::fromRawValue(QStringLiteral("Bo")) } }, people.id());
    EXPECT_EQ(*store->activeTableDataWindow(), shownBefore);
    const auto peopleSource = StoreContextAccess::tableDataSource(*store, people.id());
    EXPECT_EQ(peopleSource->optimisticCells().value(person), Cell::fromRawValue(QStringLiteral("Bo")));
}

TEST_F(CellEdit, UpdatedTimeStampsEveryTouchedRecordInEveryUpdatedField)
{
    const QUuid projectID = createProject();
    open(projectID);
    Workbook workbook = store->workbook();
    SpreadsheetSheet tasks = workbook.activeSheet();
    // Turns Created into a second updated-at field, so that a stamp put into just the first such
    // field would be noticed.
    tasks.mutableColumnTypes().insert(created, SheetColumnType::updatedAt);
    workbook.setActiveSheet(tasks);
    storeContext(*store).setWorkbook(workbook);
    const QUuid first = *tasks.recordID(2);
    const QUuid second = *tasks.recordID(3);
    // The first record is touched twice, once by clearing a cell, which counts as a touch too; it
    // must still get one stamp per field.
    const CellEditing::CellUpdates updates = {
        { TableCellKey { first, *tasks.fieldID(name) }, Cell::fromRawValue(QStringLiteral("a")) },
        { TableCellKey { first, *tasks.fieldID(amount) }, std::nullopt },
        { TableCellKey { second, *tasks.fieldID(name) }, Cell::fromRawValue(QStringLiteral("b")) },
    };
    // The 450 milliseconds must not appear in the stamp, which is cut to 09:15:00.
    const QDateTime now(QDate(2025, 1, 31), QTime(9, 15, 0, 450), Qt::UTC);
    const CellEditing::CellUpdates stamped = store->editing().stampUpdatedAtFields(updates, tasks.id(), now);
    // The three updates given plus two records times two updated-at fields: 3 + 4 = 7.
    EXPECT_EQ(stamped.size(), 7);
    for (const QUuid& record : { first, second }) {
        for (const qint64 column : { qint64(created), qint64(updated) }) {
            const std::optional<Cell> cell = stamped.value(TableCellKey { record, *tasks.fieldID(column) });
            // A missing key gives an empty optional as well, so this catches a stamp that was left
            // out before it is read.
            ASSERT_TRUE(cell.has_value());
            EXPECT_EQ(cell->rawValue, QStringLiteral("2025-01-31T09:15:00Z"));
        }
    }
    // A table without updated-at fields, and an unknown table, get exactly the updates given.
    EXPECT_EQ(store->editing().stampUpdatedAtFields(updates, QUuid::createUuid(), now), updates);
}

} // namespace
} // namespace zavovoz::testing
