// The details of a run's steps: applied update-field and create-record steps replayed on a
// running copy of the workbook, the target record rule (hint, trigger record, one linked
// record), the other steps read from the running and the after-run workbooks, and the
// automation of a result whose automation is gone. Link lookups read a real project file.

#include "AutomationRunFixture.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Persistence/Repository/AutomationRunReplay.h"

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

using Details = AutomationRunDetails;

// Details without computed values (no target cell here holds a formula).
Details shown(std::optional<qint64> rowOffset, std::optional<QUuid> table, std::optional<QUuid> record,
    std::optional<QUuid> field, std::optional<QString> rendered = {}, std::optional<QString> oldRaw = {},
    std::optional<QString> newRaw = {})
{
    // The tests compare whole details, so an argument left out is a check too: that value has to
    // be absent from the result.
    Details details;
    details.rowOffset = rowOffset;
    details.targetTableID = table;
    details.targetRecordID = record;
    details.targetFieldID = field;
    details.renderedValue = rendered;
    details.oldRawValue = oldRaw;
    details.newRawValue = newRaw;
    return details;
}

// Runs results against up to three workbooks: `before` from the fixture, in which automations are
// looked up, `running`, which replayed steps change, and `after`, which is only read.
class AutomationRunDetailsTest : public AutomationRunFixture {
protected:
    // Each call makes a new replay object, so between two steps only the running workbook passed
    // by the caller carries changes on.
    AutomationRunReplay replay() const { return AutomationRunReplay(repository, project); }

    AutomationRunReplay::ResultDetails details(const AutomationRunResult& result, Workbook& running,
        const Workbook& after, const AutomationRunContext& context = {}) const
    {
        // The automation has to be found first, because the action is then chosen from it. For a
        // result whose automation is not in `before`, this call gives one made from the result.
        const Automation automation = AutomationRunReplay::automationForRunResult(result, before);
        return replay().resultRunDetails(
            result, automation, AutomationRunReplay::actionForRunResult(result, automation), context, running, after);
    }

    // People is the first sheet. Its row 1 is the header, so person record n stands in row n + 2,
    // with Ada as record 0 in row 2 and the age in column 2.
    static const SpreadsheetSheet& people(const Workbook& workbook) { return workbook.sheets()[0]; }
};

TEST_F(AutomationRunDetailsTest, updateStepsReplayOnTheRunningCopyOneAfterAnother)
{
    // Each step begins with what the one before it left, so the old value of a step is the new
    // value of its predecessor: 36 to 40, 40 to 41, then 41 to no cell. The first step has no
    // rendered value and takes 40 from the action itself.
    const struct {
        std::optional<QString> rendered;
        Details expected;
        const char* doubled; // the formula =B2*2 after the step
    } steps[] = {
        { std::nullopt, shown(0, peopleID(), ada(), age(), "40", "36", "40"), "80" },
        { "41", shown(0, peopleID(), ada(), age(), "41", "40", "41"), "82" },
        // An empty value removes the cell.
        { "", shown(0, peopleID(), ada(), age(), "", "41"), "0" },
    };
    // The copy is made once, outside the loop. A new copy for each step would show 36 as the old
    // value every time.
    Workbook running = before;
    for (const auto& step : steps) {
        AutomationRunResult applied = result(setAge, AutomationRunStatus::applied, "Updated");
        applied.renderedValue = step.rendered;
        // `before` is also passed as the after-run workbook and still holds 36 there, so an
        // expected new value of 40 can only come from the replay.
        const AutomationRunReplay::ResultDetails made = details(applied, running, before);
        EXPECT_EQ(made.details, step.expected);
        EXPECT_EQ(made.statusText, "succeeded");
        EXPECT_FALSE(made.errorText);
        // The formula cell shows that the running copy is calculated anew after each write, down
        // to 0 once the age cell is gone.
        EXPECT_EQ(people(running).displayValue(2, 9), step.doubled);
    }
    // The cell itself must be missing. A cell kept with empty text would read the same through
    // rawValue.
    EXPECT_FALSE(people(running).cells().contains(CellAddress(2, 2)));
    EXPECT_EQ(people(before).rawValue(2, 2), "36"); // the run's own workbooks stay as they were
}

TEST_F(AutomationRunDetailsTest, theTargetRecordIsTheHintTheTriggerRecordOrTheOneLinkedRecord)
{
    // The two actions differ only in the link field, which leads from a project to people. Both
    // write the age, so a found target is in column 2.
    AutomationAction linked = step(AutomationActionKind::updateField, "9", age(), peopleID());
    linked.targetRecordLinkFieldID = ProjectContentFixture::projectsField(2);
    AutomationAction unlinked = step(AutomationActionKind::updateField, "9", age(), peopleID());
    // Project 1 links one person, which gives row 3. Project 0 links two, so there is no single
    // target unless a hint names one, as person 2 in row 4. A hint that is no record of the table
    // is passed over, and the link decides again. When `target` is empty, `row` is not looked at.
    const struct {
        const char* name;
        AutomationAction action;
        QUuid triggerTable;
        QUuid triggerRecord;
        std::optional<QUuid> hint;
        std::optional<QUuid> target;
        qint64 row;
    } cases[] = {
        { "one linked record", linked, projectsID(), ProjectContentFixture::projectRecord(1), std::nullopt,
            ProjectContentFixture::personRecord(1), 3 },
        { "two linked records", linked, projectsID(), ProjectContentFixture::projectRecord(0), std::nullopt,
            std::nullopt, 0 },
        { "the hint", linked, projectsID(), ProjectContentFixture::projectRecord(0),
            ProjectContentFixture::personRecord(2), ProjectContentFixture::personRecord(2), 4 },
        { "a hint outside the table", linked, projectsID(), ProjectContentFixture::projectRecord(1),
            QUuid::createUuid(), ProjectContentFixture::personRecord(1), 3 },
        { "no link field", unlinked, projectsID(), ProjectContentFixture::projectRecord(1), std::nullopt, std::nullopt,
            0 },
        { "the trigger record", linked, peopleID(), ada(), std::nullopt, ada(), 2 },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        // The variable has the same name as the fixture's method and hides it within its own
        // initializer, so the call needs the class name.
        Automation automation = AutomationRunFixture::automation("Linked", { check.action });
        // The automation's trigger and the run's trigger have to name the same table, because the
        // target depends on where the trigger record lives.
        automation.trigger.tableID = check.triggerTable;
        const AutomationRunTrigger trigger = AutomationRunTrigger::make(AutomationRunEventKind::recordUpdated,
            check.triggerTable, std::nullopt, std::nullopt, std::nullopt, check.triggerRecord, 0);
        // The target is asked for directly and also read from the finished details. Both ways must
        // agree, or the details would describe another record than the one a replay writes to.
        const std::optional<AutomationRunReplay::UpdateFieldTarget> target
            = replay().updateFieldTarget(automation, trigger, check.hint, before);
        const Details shown = replay().runDetails(
            automation, check.action, trigger, before, before, {}, check.hint, std::nullopt, std::nullopt);
        EXPECT_EQ(shown.targetRecordID, check.target);
        ASSERT_EQ(target.has_value(), check.target.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->recordID, *check.target);
        EXPECT_EQ(target->tableIndex, 0);
        EXPECT_EQ(target->row, check.row);
        EXPECT_EQ(target->column, 2);
        // Both workbooks passed to runDetails are `before`, so the old value has to be the age
        // found there in the target's row.
        EXPECT_EQ(shown.oldRawValue, people(before).rawValue(check.row, 2));
    }
}

TEST_F(AutomationRunDetailsTest, aCreatedRecordGoesOnTheFirstEmptyRowWithItsMappedCells)
{
    AutomationAction create = step(AutomationActionKind::createRecord, "", std::nullopt, peopleID());
    // The first template reads the trigger record's name and gives "Ada copy". The second mapping
    // points to a field that the table does not have, and it must be skipped without stopping the
    // third.
    create.createRecordMappings = {
        { QUuid::createUuid(), ProjectContentFixture::peopleField(1),
            AutomationTemplateRenderer::fieldToken(ProjectContentFixture::peopleField(1)) + " copy" },
        { QUuid::createUuid(), QUuid::createUuid(), "field deleted since" },
        { QUuid::createUuid(), age(), "7" },
    };
    const Automation copier = automation("Copy", { create });
    // Rows 2 to 4 hold records and the table ends there.
    QList<SpreadsheetSheet> sheets = before.sheets();
    // With the last row filled, there is no empty row inside the table, so the new record has to
    // extend it from 4 rows to 5.
    sheets[0].setRowCountHint(4);
    sheets[0].ensureStableIdentifiers();
    before.setSheets(sheets);
    // The lookup by automation id goes through `before`, so the automation has to be put there
    // before a result refers to it.
    before.setAutomations({ copier });

    const QUuid created = QUuid::createUuid();
    // A result may carry the id of the record it created or not. With an id the new row takes it
    // over, and without one the details must still name the id that the new row has.
    for (const std::optional<QUuid>& given : { std::optional<QUuid>(created), std::optional<QUuid>() }) {
        // Each pass starts from a new copy, so both write to row 5 and not one below the other.
        Workbook running = before;
        AutomationRunResult applied = result(copier, AutomationRunStatus::applied, "Created");
        applied.createdRecordID = given;
        const Details made = details(applied, running, before).details;
        const SpreadsheetSheet& table = people(running);
        EXPECT_EQ(table.rowCountHint(), 5);
        EXPECT_EQ(table.rawValue(5, 1), "Ada copy");
        EXPECT_EQ(table.rawValue(5, 2), "7");
        // Three mappings add only two cells, since the one with the unknown field writes nothing.
        EXPECT_EQ(table.cells().size(), people(before).cells().size() + 2);
        // Record ids are counted from 0 without the header, so row 5 has index 3. The step fills
        // several fields, so the details name no single field and no old or new value.
        EXPECT_EQ(made, shown(0, peopleID(), table.recordIDs().value(3), std::nullopt));
        if (given) {
            EXPECT_EQ(table.recordIDs().value(3), created);
        }
    }
}

TEST_F(AutomationRunDetailsTest, stepsThatLeaveTheRunningWorkbookReadItAsItStands)
{
    // The workbooks differ only in Ada's age, 36 before and 99 after the run. The new value in the
    // details therefore tells which workbook it was read from.
    Workbook after = before;
    QList<SpreadsheetSheet> sheets = after.sheets();
    sheets[0].mutableCells().insert(CellAddress(2, 2), Cell::fromRawValue("99"));
    after.setSheets(sheets);
    // The rejected value is still shown as rendered, though old and new value both stay 36.
    // `failed` below has no rendered value, so its details show the action's own 40.
    AutomationRunResult skipped = result(setAge, AutomationRunStatus::skippedInvalid, "Not a number");
    skipped.renderedValue = "forty";
    AutomationRunResult failed = result(setAge, AutomationRunStatus::failed, "Field gone");
    const Automation asker = automation("Ask", { step(AutomationActionKind::useAI, "Guess", age()) });
    // setAutomations replaces the whole list, so the fixture's two automations are given again
    // next to the new one.
    before.setAutomations({ setAge, notify, asker });
    AutomationRunResult asked = result(asker, AutomationRunStatus::applied, "Asked");
    asked.targetRecordID = ada();
    AutomationRunResult told = result(notify, AutomationRunStatus::applied, "Told");
    // A value stored in the result wins over the action's template: "Sent" is shown in place of
    // "Hello Ada".
    AutomationRunResult toldWithValue = told;
    toldWithValue.renderedValue = "Sent";
    // The result's message becomes the error text only for skipped and failed results. For applied
    // ones such as "Asked" it is left out.
    const struct {
        const char* name;
        AutomationRunResult result;
        Details expected;
        const char* status;
        std::optional<QString> error;
    } cases[] = {
        { "skipped", skipped, shown(0, peopleID(), ada(), age(), "forty", "36", "36"), "skipped", "Not a number" },
        { "failed", failed, shown(0, peopleID(), ada(), age(), "40", "36", "36"), "failed", "Field gone" },
        { "outside the workbook", asked, shown(0, peopleID(), ada(), age(), "Guess", "36", "99"), "succeeded",
            std::nullopt },
        { "notification", told, shown(0, peopleID(), std::nullopt, std::nullopt, "Hello Ada"), "succeeded",
            std::nullopt },
        { "notification with its value", toldWithValue, shown(0, peopleID(), std::nullopt, std::nullopt, "Sent"),
            "succeeded", std::nullopt },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        Workbook running = before;
        const AutomationRunReplay::ResultDetails made = details(check.result, running, after);
        EXPECT_EQ(made.details, check.expected);
        EXPECT_EQ(made.statusText, check.status);
        EXPECT_EQ(made.errorText, check.error);
        // This holds for the AI step too: its 99 is reported from the after-run workbook but not
        // written into the running one.
        EXPECT_EQ(people(running).rawValue(2, 2), "36");
    }
}

TEST_F(AutomationRunDetailsTest, aTriggerRecordNoLongerInItsTableGivesNoDetailsButForCreatedRecords)
{
    const AutomationAction create = step(AutomationActionKind::createRecord, "", std::nullopt, peopleID());
    const Automation copier = automation("Copy", { create });
    before.setAutomations({ setAge, notify, copier });
    const QUuid missing = QUuid::createUuid();
    const QUuid created = QUuid::createUuid();
    // Even the notification, which otherwise names its table, gives empty details once the trigger
    // record cannot be found.
    for (const Automation& automation : { setAge, notify }) {
        Workbook running = before;
        EXPECT_EQ(details(result(automation, AutomationRunStatus::applied, "Done", missing), running, before).details,
            Details {});
    }
    Workbook running = before;
    AutomationRunResult applied = result(copier, AutomationRunStatus::applied, "Created", missing);
    applied.createdRecordID = created;
    // The table comes from the action and the record from the result, so both are known without
    // the trigger record. The row offset is absent.
    EXPECT_EQ(details(applied, running, before).details, shown(std::nullopt, peopleID(), created, std::nullopt));
    // Whole sheets are compared, so an added row would show as well as a changed cell.
    EXPECT_EQ(people(running), people(before)); // nothing was written
}

TEST_F(AutomationRunDetailsTest, aResultWhoseAutomationIsGoneGetsOneMadeFromTheResult)
{
    using E = AutomationRunEventKind;
    using T = AutomationTriggerKind;
    const QUuid button = QUuid::createUuid();
    const QUuid field = QUuid::createUuid();
    // Most events have a trigger kind of the same name. Two share one: createdByAutomation becomes
    // recordCreated, and manualRun becomes recordUpdated.
    const struct {
        E event;
        T trigger;
        std::optional<QUuid> field;
    } cases[] = {
        { E::buttonClick, T::buttonClick, button },
        { E::createdByAutomation, T::recordCreated, std::nullopt },
        { E::recordCreated, T::recordCreated, std::nullopt },
        { E::recordUpdated, T::recordUpdated, std::nullopt },
        { E::fieldChanged, T::fieldChanged, field },
        { E::manualRun, T::recordUpdated, std::nullopt },
        { E::scheduledTime, T::scheduledTime, std::nullopt },
        { E::webhookReceived, T::webhookReceived, std::nullopt },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(rawValue(check.event).toStdString());
        AutomationRunResult orphan;
        orphan.automationID = QUuid::createUuid();
        orphan.automationName = "Deleted one";
        // The button id is handed to every event, but only the click may turn it into the
        // trigger's field. The other expected fields would differ if it were taken over regardless
        // of the event.
        orphan.trigger = AutomationRunTrigger::make(check.event, peopleID(), button,
            check.event == E::fieldChanged ? std::optional<QUuid>(field) : std::nullopt, std::nullopt, ada(), 0);
        const Automation made = AutomationRunReplay::automationForRunResult(orphan, before);
        EXPECT_EQ(made.id, orphan.automationID);
        EXPECT_EQ(made.name, "Deleted one");
        EXPECT_FALSE(made.isEnabled);
        EXPECT_EQ(made.trigger.kind, check.trigger);
        EXPECT_EQ(made.trigger.tableID, peopleID());
        EXPECT_EQ(made.trigger.fieldID, check.field);
        EXPECT_TRUE(made.trigger.isSelected);
        EXPECT_EQ(made.action.kind, AutomationActionKind::updateField);
        EXPECT_TRUE(made.actions.isEmpty()); // the made step is neither selected nor configured
    }
    // This result carries the step it ran, so the made automation takes its actions from there
    // instead of staying without any.
    AutomationRunResult withStep = result(setAge, AutomationRunStatus::applied, "Done");
    withStep.automationID = QUuid::createUuid();
    EXPECT_EQ(AutomationRunReplay::automationForRunResult(withStep, before).actions, setAge.actions);
}

TEST(FirstEmptyDataRow, isTheFirstBlankRecordRowElseTheRowAfterTheTable)
{
    // A row counts as blank when its cells hold nothing but white space, both as raw text and as
    // computed value. An empty raw text with the computed value 5 therefore fills its row: with
    // row 2 filled as well, the answer is 3, the row after the table.
    const struct {
        const char* name;
        bool header;
        qint64 rows;
        // Row, column, raw text and computed value of each cell.
        QList<std::tuple<qint64, qint64, QString, std::optional<QString>>> cells;
        qint64 expected;
    } cases[] = {
        { "filled up to the end", true, 4, { { 2, 1, "a", {} }, { 3, 2, "b", {} }, { 4, 1, "c", {} } }, 5 },
        { "spaces only", true, 4, { { 2, 1, "  ", {} }, { 3, 2, "\n", QString(" ") } }, 2 },
        { "a gap", false, 3, { { 1, 1, "a", {} }, { 3, 1, "c", {} } }, 2 },
        { "a computed value counts", false, 2, { { 1, 2, "", QString("5") }, { 2, 1, "x", {} } }, 3 },
        { "only a header row", true, 1, { { 1, 1, "Name", {} } }, 2 },
        { "no rows at all", false, 0, {}, 1 },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        SpreadsheetSheet table;
        // The header flag decides where the search starts. A table with only a header row gives 2,
        // and one with no header and no rows gives 1.
        table.setUsesHeaderRow(check.header);
        table.setRowCountHint(check.rows);
        table.setColumnCountHint(2);
        for (const auto& [row, column, raw, computed] : check.cells)
            table.mutableCells().insert(CellAddress(row, column), Cell(raw, computed));
        EXPECT_EQ(AutomationRunReplay::firstEmptyDataRow(table), check.expected);
    }
}

} // namespace
