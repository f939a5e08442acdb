// Running a project's automations for one event: which automations an event starts, the stop
// after a step that did not apply, step outputs within one automation, and the chain of
// record-created events that steps raise, cut at depth three.
#include "Automation/AutomationEngine.h"

#include "AutomationEngineFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

// Gives each test two fresh tables and an engine. `first` holds one record in row 2, "Ada" with a
// blank second field, and `second` holds none. Tests build a workbook from copies of both, so
// results have to be read from the workbook; the members keep their starting content but share
// their ids with the copies.
class EngineRuns : public ::testing::Test {
protected:
    EngineRuns()
        : first(makeTable(2, {}, { { QStringLiteral("Ada"), QString() } }, true, 10))
        , second(makeTable(2, {}, {}, true, 10))
    {
    }

    // The tables keep this order, so sheet 0 of the workbook is the copy of `first`.
    Workbook workbookWith(const QList<Automation>& automations) const
    {
        Workbook workbook = makeWorkbook({ first, second });
        workbook.setAutomations(automations);
        return workbook;
    }

    // Creates a record with "made" in the first field of `target`.
    static Automation creating(const SpreadsheetSheet& source, const SpreadsheetSheet& target, qint64 order)
    {
        AutomationAction step = makeStep(AutomationActionKind::createRecord);
        step.targetTableID = target.id();
        step.createRecordMappings.append({ QUuid::createUuid(), target.fieldIDs().at(0), QStringLiteral("made") });
        Automation automation
            = makeAutomation(makeTrigger(AutomationTriggerKind::recordCreated, source.id()), { step });
        automation.order = order;
        return automation;
    }

    // Writes `value` to the second field when a record of `table` is updated. The step names no
    // record, so the write lands on the record of the event.
    static Automation updating(const SpreadsheetSheet& table, const QString& value, qint64 order)
    {
        AutomationAction step = makeStep(AutomationActionKind::updateField);
        step.targetFieldID = table.fieldIDs().at(1);
        step.valueTemplate = value;
        Automation automation = makeAutomation(makeTrigger(AutomationTriggerKind::recordUpdated, table.id()), { step });
        automation.order = order;
        return automation;
    }

    // The event is always about the "Ada" record of `first`. `changed` lists the edited fields and
    // matters to triggers that watch fields.
    AutomationRunTrigger event(AutomationRunEventKind kind, qint64 depth, QList<QUuid> changed = {}) const
    {
        return AutomationRunTrigger::make(
            kind, first.id(), std::nullopt, std::nullopt, changed, first.recordIDs().at(0), depth);
    }

    // Changes `workbook` in place and starts with an empty index on each call, so nothing
    // remembered carries over from one run to the next.
    AutomationRunSummary run(Workbook& workbook, const AutomationRunTrigger& trigger,
        const AutomationEngine::AutomationFilter& isAppRun = {}) const
    {
        AutomationWorkbookIndex index;
        return engine.run(trigger, workbook, {}, {}, isAppRun, index);
    }

    // The callback answers false for each step it is asked about.
    // StepThatDoesNotApplyStopsItsAutomationOnly counts on this engine skipping an HTTP request.
    AutomationEngine engine { {}, {}, {}, [](const AutomationAction&) { return false; } };
    SpreadsheetSheet first, second;
};

// Two automations that create records in each other's table: each created record starts the
// other one, one level deeper, until the record made at depth three starts nothing.
TEST_F(EngineRuns, CreatedRecordsStartAutomationsDownToDepthThreeAndNoFurther)
{
    // From depth 0 the edit creates a record in `second` (event at depth 1), that one a record in
    // `first` (2), then `second` (3) and `first` (4). The event at depth 4 is still listed as
    // generated but starts nothing, so four steps apply. Starting at 3 leaves room for one step,
    // starting at 4 for none.
    const struct {
        const char* name;
        qint64 startDepth;
        QList<qint64> generatedDepths;
        qint64 applied;
    } cases[] = {
        { "an edit", 0, { 1, 2, 3, 4 }, 4 },
        { "an event at depth three", 3, { 4 }, 1 },
        { "an event past the limit", 4, {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook workbook = workbookWith({ creating(first, second, 0), creating(second, first, 1) });
        const AutomationRunSummary summary = run(workbook, event(AutomationRunEventKind::recordCreated, c.startDepth));
        QList<qint64> depths;
        for (const AutomationRunTrigger& generated : summary.generatedTriggers)
            depths.append(generated.depth);
        EXPECT_EQ(depths, c.generatedDepths);
        EXPECT_EQ(summary.appliedCount, c.applied);
        EXPECT_EQ(summary.results.size(), c.applied);
        // Every applied step wrote one record, alternating between the two tables.
        qint64 made = 0;
        for (const SpreadsheetSheet& table : workbook.sheets())
            made += AutomationWorkbookIndex::nonBlankRows(table).size();
        // The 1 is "Ada", which was there before the run. The header cells are blank and add
        // nothing, so starting from depth 0 the total is 5.
        EXPECT_EQ(made, 1 + c.applied);
    }
}

TEST_F(EngineRuns, CreatedRecordRunsTheOtherAutomationBeforeTheCreatorsNextStep)
{
    // Creates in the same table that triggers it, so its own record raises an event it would match
    // too. The expected order below shows that it does not start itself again.
    Automation creator = creating(first, first, 0);
    AutomationAction mark = makeStep(AutomationActionKind::updateField);
    mark.targetFieldID = first.fieldIDs().at(1);
    mark.valueTemplate = QStringLiteral("after");
    creator.actions.append(mark);
    const Automation follower = creating(first, second, 1);
    // Left to the app when a created record starts it, run when the edit itself does.
    Automation appRun = creating(first, second, 2);
    Workbook workbook = workbookWith({ creator, follower, appRun });
    const auto isAppRun = [&appRun](const Automation& automation) { return automation.id == appRun.id; };

    const AutomationRunSummary summary = run(workbook, event(AutomationRunEventKind::recordCreated, 0), isAppRun);

    QList<QUuid> order;
    for (const AutomationRunResult& result : summary.results)
        order.append(result.automationID);
    // The creator's first step raises an event, which runs the follower at once; only then does
    // the creator's second step run. After that the edit itself starts the follower and `appRun`.
    // The filter holds `appRun` back in the nested event, so it appears once, at the end.
    EXPECT_EQ(order, (QList<QUuid> { creator.id, follower.id, creator.id, follower.id, appRun.id }));
    // Stays at three although the follower ran twice.
    EXPECT_EQ(summary.matchedCount, 3);
    // Row 2 is "Ada", the record of the event: the second step writes there and not to the record
    // the first step created.
    EXPECT_EQ(rawAt(workbook.sheets().at(0), 2, 2), QStringLiteral("after"));
}

TEST_F(EngineRuns, StepThatDoesNotApplyStopsItsAutomationOnly)
{
    AutomationAction request = makeStep(AutomationActionKind::httpRequest);
    request.valueTemplate = QStringLiteral("https://example.com/hook");
    Automation outside = updating(first, QStringLiteral("never"), 0);
    // Puts the request ahead of the update in `actions`, so the update can be reached only if the
    // request applies.
    outside.actions.prepend(request);
    const Automation inside = updating(first, QStringLiteral("written"), 1);
    Workbook workbook = workbookWith({ outside, inside });

    const AutomationRunSummary summary
        = run(workbook, event(AutomationRunEventKind::recordUpdated, 0, { first.fieldIDs().at(0) }));

    // Two results for three steps: the update behind the skipped request leaves none. The check
    // also has to stop the test here, since the lines below index into the list.
    ASSERT_EQ(summary.results.size(), 2);
    EXPECT_EQ(summary.results.at(0).status, AutomationRunStatus::skippedInvalid);
    EXPECT_EQ(summary.results.at(0).message, QStringLiteral("HTTP request runs in the app"));
    EXPECT_EQ(summary.results.at(1).status, AutomationRunStatus::applied);
    EXPECT_EQ(rawAt(workbook.sheets().at(0), 2, 2), QStringLiteral("written"));
}

// Asks the matcher directly, without running a step. One changed field among the watched ones is
// enough. A missing watch list accepts the event even with no changed fields, while a list that is
// present needs an overlap and so rejects an empty change list.
TEST_F(EngineRuns, UpdateTriggersMatchTheirWatchedFields)
{
    const QUuid name = first.fieldIDs().at(0);
    const QUuid other = first.fieldIDs().at(1);
    const struct {
        const char* name;
        std::optional<QList<QUuid>> watched;
        QList<QUuid> changed;
        bool matches;
    } cases[] = {
        { "a watched field changed", QList<QUuid> { name, other }, { other }, true },
        { "only other fields changed", QList<QUuid> { name }, { other }, false },
        { "no changed fields", QList<QUuid> { name }, {}, false },
        { "no watched fields, no changed fields", std::nullopt, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Automation automation = updating(first, QStringLiteral("x"), 0);
        automation.trigger.watchedFieldIDs = c.watched;
        const Workbook workbook = workbookWith({ automation });
        EXPECT_EQ(
            AutomationEngine::matches(automation, event(AutomationRunEventKind::recordUpdated, 0, c.changed), workbook),
            c.matches);
    }
}

TEST_F(EngineRuns, StepOutputsStayWithinTheirAutomation)
{
    // The first step's output is a created record's id; a later step of the same automation
    // renders it, another automation's step finds nothing to render.
    Automation producer = creating(first, second, 0);
    // Replaces the record-created trigger so that one update event starts both automations. The
    // record made in `second` raises an event that neither of them listens for.
    producer.trigger = makeTrigger(AutomationTriggerKind::recordUpdated, first.id());
    AutomationAction reader = makeStep(AutomationActionKind::updateField);
    reader.targetFieldID = first.fieldIDs().at(1);
    // The token is built from the step's id, which stays the same when the automation is copied
    // into the workbook.
    reader.valueTemplate = outputToken(producer.actions.at(0).id);
    producer.actions.append(reader);
    // Uses the very same token and runs after the producer, so the output already exists by then
    // and only the border between automations can keep it away.
    Automation stranger = updating(first, outputToken(producer.actions.at(0).id), 1);
    Workbook workbook = workbookWith({ producer, stranger });

    const AutomationRunSummary summary
        = run(workbook, event(AutomationRunEventKind::recordUpdated, 0, { first.fieldIDs().at(0) }));

    // In order: the producer's create, the producer's read of the new id, and the stranger's
    // failed read.
    ASSERT_EQ(summary.results.size(), 3);
    EXPECT_EQ(summary.results.at(1).status, AutomationRunStatus::applied);
    EXPECT_FALSE(summary.results.at(1).renderedValue.value_or(QString()).isEmpty());
    EXPECT_EQ(summary.results.at(2).status, AutomationRunStatus::skippedInvalid);
}

// One index serves every event of a pass, and the step checks it remembers answer only while
// the tables' fields and the checked automation are as they were.
TEST_F(EngineRuns, RememberedStepChecksFollowChangesOfFieldsAndSteps)
{
    struct Case {
        const char* name;
        std::function<void(Workbook&, Automation&)> change;
        const char* message; // none: the step still applies
    };
    const QList<Case> cases {
        { "nothing changed", [](Workbook&, Automation&) {}, nullptr },
        { "target field made a button",
            [](Workbook& workbook, Automation&) {
                // Column types are keyed from 1, so 2 is the field at index 1 of the id list, the
                // one the step targets.
                workbook.mutableSheets()[0].mutableColumnTypes().insert(2, SheetColumnType::button);
            },
            "Target field is not editable" },
        { "target field gone from the table",
            [](Workbook& workbook, Automation&) {
                SpreadsheetSheet& table = workbook.mutableSheets()[0];
                QList<QUuid> fields = table.fieldIDs();
                // Swaps the id instead of removing the entry, so the table keeps its two columns
                // while the step's target id no longer exists in it.
                fields[1] = QUuid::createUuid();
                table.setFieldIDs(fields);
            },
            "Target field was deleted" },
        { "edited copy of the step",
            [](Workbook&, Automation& automation) { automation.actions[0].targetFieldID = QUuid::createUuid(); },
            "Target field was deleted" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Automation automation = updating(first, QStringLiteral("seen"), 0);
        Workbook workbook = workbookWith({ automation });
        // Declared inside the loop so each case begins with nothing remembered, yet shared by both
        // calls below, which is what lets the second call meet the first one's answer.
        AutomationWorkbookIndex index;
        AutomationRunContext context;
        const AutomationRunTrigger trigger = event(AutomationRunEventKind::recordUpdated, 0);
        // Fills the index with a passing check. If this step did not apply, the second call would
        // prove nothing about remembered answers.
        ASSERT_EQ(engine.execute(automation.actions.at(0), automation, trigger, workbook, context, {}, {}, {}, index)
                      .appliedCount,
            1);

        // Has to come between the two calls. The step edit touches only the local automation,
        // while the workbook keeps its copy with the same ids, so an answer remembered by id alone
        // would wrongly still pass.
        c.change(workbook, automation);
        const AutomationRunSummary again
            = engine.execute(automation.actions.at(0), automation, trigger, workbook, context, {}, {}, {}, index);
        ASSERT_EQ(again.results.size(), 1);
        // The unchanged case applies a second time even though the cell already holds "seen".
        if (!c.message) {
            EXPECT_EQ(again.results.at(0).status, AutomationRunStatus::applied);
        } else {
            EXPECT_EQ(again.results.at(0).status, AutomationRunStatus::skippedInvalid);
            EXPECT_EQ(again.results.at(0).message, QString::fromLatin1(c.message));
        }
    }
}

} // namespace
