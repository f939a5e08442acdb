// Button fields on a real project file: a press runs the automation of that button once, on
// that record, and a press on an empty row or a button no automation listens to does what the
// person is told; a button whose automation reaches outside the workbook shows as queued and
// refuses a second press; a column submit counts what it submitted and skipped; a project
// that may not be edited runs nothing.
#include "StoreFixture.h"

#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreButtonRuns.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

// Each test opens a project whose single table has two button columns, one with an automation and
// one without, then presses buttons through StoreButtonRuns and reads the outcome from the
// workbook, the status line, the run states and the run queue. The step handed to openProject
// decides the path: a field update takes effect within the press, a notification waits in the
// queue.
class AutomationButtonRuns : public StoreFixture {
protected:
    // These are sheet column numbers counted from 1, so Press is 3 and Idle is 4. They have to
    // follow the order in which openProject lists the columns.
    enum Column { nameColumn = 1, statusColumn, pressColumn, idleColumn };

    void SetUp() override
    {
        // Set before the store is built, and removed in TearDown so that it does not reach other
        // tests in the same process.
        qputenv("ZAVOVOZ_NOTIFICATIONS_USE_MOCK", "1");
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }
    void TearDown() override { qunsetenv("ZAVOVOZ_NOTIFICATIONS_USE_MOCK"); }

    // Tasks with Name, Status and two button fields, Press and Idle; `names` fill the records
    // from row 2 and one empty record follows. `press` is the step of the automation on Press.
    void openProject(const QStringList& names, AutomationAction press)
    {
        SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text },
                { QStringLiteral("Press"), SheetColumnType::button },
                { QStringLiteral("Idle"), SheetColumnType::button } });
        // Row 1 is the header, so the first name, at index 0, goes to row 2.
        for (qsizetype i = 0; i < names.size(); ++i)
            tasks.mutableCells().insert(CellAddress(i + 2, nameColumn), Cell::fromRawValue(names.at(i)));
        // Counts the header, the named records and one empty record. Two names give 4 rows:
        // header, rows 2 and 3, and the empty row 4.
        tasks.setRowCountHint(names.size() + 2);
        // The identifiers have to exist before the trigger below copies the table's and the
        // field's id, as the trigger finds its button by them.
        tasks.ensureStableIdentifiers();
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = QStringLiteral("On press");
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::buttonClick;
        automation.trigger.tableID = tasks.id();
        automation.trigger.fieldID = tasks.fieldID(pressColumn);
        automation.trigger.isSelected = true;
        press.isSelected = true;
        // The step is stored twice, in the list and as the primary action, and both have to
        // describe the same step.
        automation.actions = { press };
        automation.action = press;
        automationID = automation.id;
        openLoaded(repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { automation }, {})));
    }

    // Used where a press should leave a run waiting, because a notification step goes through the
    // app's queue.
    static AutomationAction notify()
    {
        AutomationAction step = StoreAutomationEditing::blankStep();
        step.kind = AutomationActionKind::showNotification;
        step.valueTemplate = QStringLiteral("Pressed");
        return step;
    }
    // The update step needs the Status field's id, known once the table is made.
    void openWithStatusStep(const QStringList& names)
    {
        // The kind is left as blankStep gives it, which is a field update.
        AutomationAction step = StoreAutomationEditing::blankStep();
        step.valueTemplate = QStringLiteral("pressed");
        openProject(names, step);
        // This is a copy. Changes to it reach the store only with setWorkbook at the end.
        Workbook workbook = store->workbook();
        Automation automation = workbook.automations().constFirst();
        automation.actions[0].targetFieldID = workbook.activeSheet().fieldID(statusColumn);
        // Copied from the list again, so that the primary action gets the target field too.
        automation.action = automation.actions[0];
        workbook.setAutomations({ automation });
        storeContext(*store).setWorkbook(workbook);
    }

    QString status(qint64 row) const { return store->workbook().activeSheet().rawValue(row, statusColumn); }
    StoreButtonRuns& buttons() { return store->buttonRuns(); }
    void markBusy(qint64 row)
    {
        // Takes the whole map, adds one entry and puts it back, which keeps the states of other
        // buttons. The button then counts as running although no run exists. The cell has to be a
        // button of the open project, since its key is dereferenced.
        QHash<AutomationButtonRunKey, AutomationButtonRunState> states
            = store->automationRuntime().automationButtonRunStates();
        states.insert(
            *buttons().buttonRunKey(TableCell(TableRow(row), pressColumn)), AutomationButtonRunState::running);
        store->automationRuntime().setAutomationButtonRunStates(states);
    }

    QUuid automationID;
};

TEST_F(AutomationButtonRuns, APressRunsItsAutomationOnceOnThatRecord)
{
    openWithStatusStep({ QStringLiteral("Ada"), QStringLiteral("Bob") });
    // Row 1 is the header, so even the button column has no button there.
    EXPECT_FALSE(buttons().isButtonCell(TableCell(TableRow(1), pressColumn)));
    EXPECT_TRUE(buttons().isButtonCell(TableCell(TableRow(2), pressColumn)));
    EXPECT_FALSE(buttons().isButtonCell(TableCell(TableRow(2), statusColumn)));
    EXPECT_EQ(buttons().buttonLabel(pressColumn), "Run");
    // Taken before the press, to show that the whole run adds a single undo step.
    const qsizetype undoSteps = store->undoStack().size();

    // Row 3 is Bob. The result is checked straight after the call, so a run that stays inside the
    // workbook has to finish within the press, and Ada's row 2 has to stay empty.
    buttons().pressButton(TableCell(TableRow(3), pressColumn));
    EXPECT_EQ(status(3), "pressed");
    EXPECT_EQ(status(2), QString());
    EXPECT_EQ(store->undoStack().size(), undoSteps + 1);
    save();
    EXPECT_EQ(store->automations().automationRunLog(automationID, 10).size(), 1);

    // The empty record's button does not react; a button no automation listens to says so.
    store->setStatusText(QStringLiteral("Before"));
    // Row 4 is the empty record after Ada in row 2 and Bob in row 3.
    buttons().pressButton(TableCell(TableRow(4), pressColumn));
    EXPECT_EQ(store->statusText(), "Before");
    EXPECT_EQ(status(4), QString());
    buttons().pressButton(TableCell(TableRow(2), idleColumn));
    EXPECT_EQ(store->statusText(), "No automation configured for this button");
    EXPECT_EQ(store->alertMessage(), StoreButtonRuns::noAutomationAlert());
    // Still the one entry from Bob's press: neither of the two later presses was logged as a run.
    EXPECT_EQ(store->automations().automationRunLog(automationID, 10).size(), 1);
}

TEST_F(AutomationButtonRuns, AButtonWhoseAutomationIsQueuedShowsItAndRefusesASecondPress)
{
    openProject({ QStringLiteral("Ada") }, notify());
    buttons().pressButton(TableCell(TableRow(2), pressColumn));
    const std::optional<AutomationButtonRunKey> key = buttons().buttonRunKey(TableCell(TableRow(2), pressColumn));
    ASSERT_TRUE(key);
    // The key holds ids and not a column position, so it names the button by its table and field.
    EXPECT_EQ(key->tableID, store->workbook().activeSheet().id());
    EXPECT_EQ(key->buttonFieldID, store->workbook().activeSheet().fieldID(pressColumn));
    EXPECT_EQ(store->automationRuntime().automationButtonRunStates().value(*key), AutomationButtonRunState::queued);
    // A queued run already counts as running. This is what makes the second press below be refused
    // before the first run has started.
    EXPECT_TRUE(buttons().isButtonRunning(TableCell(TableRow(2), pressColumn)));
    EXPECT_EQ(store->automations().appAutomationRunQueue().size(), 1);

    buttons().pressButton(TableCell(TableRow(2), pressColumn));
    EXPECT_EQ(store->statusText(), "Automation is already running");
    EXPECT_EQ(store->automations().appAutomationRunQueue().size(), 1);
}

TEST_F(AutomationButtonRuns, AColumnSubmitCountsTheButtonsItSubmittedAndSkipped)
{
    openProject({ QStringLiteral("Ada"), QStringLiteral("Bob"), QStringLiteral("Cy") }, notify());
    // The empty record in row 5 is left out, so it is neither submitted nor counted as skipped.
    EXPECT_EQ(buttons().buttonCellsInColumn(pressColumn), QList<TableRow>({ TableRow(2), TableRow(3), TableRow(4) }));
    EXPECT_TRUE(buttons().buttonCellsInColumn(statusColumn).isEmpty());
    // With row 3 busy, three buttons split into two submitted and one skipped.
    markBusy(3);
    const std::optional<AutomationRunSummary> summary = buttons().submitButtonColumn(pressColumn);
    ASSERT_TRUE(summary);
    EXPECT_EQ(store->statusText(), "Submitted 2 buttons, skipped 1 already running");
    const QList<AppAutomationRunRequest> queued = store->automations().appAutomationRunQueue();
    ASSERT_EQ(queued.size(), 2);
    // Both requests carry the same start time, as they come from one submit. They keep the row
    // order, 2 and then 4, with the busy row 3 missing.
    EXPECT_EQ(queued.at(0).startedAt, queued.at(1).startedAt);
    EXPECT_EQ(queued.at(0).trigger.recordID, store->workbook().activeSheet().recordID(2));
    EXPECT_EQ(queued.at(1).trigger.recordID, store->workbook().activeSheet().recordID(4));

    store->setStatusText(QString());
    // Rows 2 and 4 are queued by now and row 3 is still marked as running, so nothing is left to
    // submit and no summary is returned.
    EXPECT_FALSE(buttons().submitButtonColumn(pressColumn));
    EXPECT_EQ(store->statusText(), "All visible buttons are already running");
    EXPECT_FALSE(buttons().submitButtonColumn(idleColumn));
    EXPECT_EQ(store->statusText(), "No automation configured for this button column");
}

TEST_F(AutomationButtonRuns, TheLastBusyButtonOfAColumnAndAnEmptyColumnAreToldApart)
{
    openProject({ QStringLiteral("Ada") }, notify());
    markBusy(2);
    EXPECT_FALSE(buttons().submitButtonColumn(pressColumn));
    // With a single button, and that one busy, the text is the one a press gives, not the one
    // about all visible buttons.
    EXPECT_EQ(store->statusText(), "Automation is already running");

    // Without names the table has just the empty record, which does not count as a record to
    // submit.
    openProject({}, notify());
    EXPECT_FALSE(buttons().submitButtonColumn(pressColumn));
    EXPECT_EQ(store->statusText(), "No visible records to submit");
}

TEST_F(AutomationButtonRuns, AProjectThatMayNotBeEditedRunsNoButton)
{
    openWithStatusStep({ QStringLiteral("Ada") });
    openCloudProject(false);
    buttons().pressButton(TableCell(TableRow(2), pressColumn));
    // A press and a column submit word their refusal differently, so each text is checked right
    // after its own call, before the next one replaces it.
    EXPECT_EQ(store->statusText(), "This cloud project is read only");
    EXPECT_FALSE(buttons().submitButtonColumn(pressColumn));
    EXPECT_EQ(store->statusText(), "This shared sheet is read only");
    EXPECT_EQ(status(2), QString());
    EXPECT_TRUE(store->automations().appAutomationRunQueue().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
