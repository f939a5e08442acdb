// The builder's draft on a real project file: what counts as an unsaved change, trigger drafts,
// discard, saves that restart a schedule and leave the automation off, a save the project
// refuses, following the store, step edits, the one step test that may run, and the sidebar's
// title and identity.
#include "AutomationsFixture.h"
#include "TestSupport/FakeHttpServer.h"

#include "AutomationsWorkspace/AutomationBuilderState.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Models/CloudSessionModel.h"
#include "Support/TimeStamps.h"

#include <QSignalSpy>
#include <QTimeZone>

namespace zavovoz::testing {
namespace {

using Kind = AutomationTriggerKind;
using Step = AutomationBuilderStep;

class AutomationBuilderStateTest : public AutomationsFixture {
protected:
    std::unique_ptr<AutomationBuilderState> builderOn(const Automation& automation)
    {
        auto made = std::make_unique<AutomationBuilderState>(*store, stored(automation.id));
        made->resetBuilderState();
        return made;
    }
    // The builder picks the store's changes up one turn later.
    void settle() { runEventLoop(5); }

    static AutomationSchedule daily(const Automation& automation, qint64 interval)
    {
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'600'000'000, QTimeZone::utc());
        return AutomationSchedule(QUuid::createUuid(), automation.id, AutomationScheduleFrequency::daily, interval,
            QStringLiteral("UTC"), start, start.addDays(interval), std::nullopt,
            AutomationScheduleMissedRunPolicy::skip, start, start);
    }
};

TEST_F(AutomationBuilderStateTest, OnlyTheTriggerTheScheduleAndTheStepsAreUnsavedChanges)
{
    Automation ai = automation(
        QStringLiteral("Summarise"), trigger(Kind::recordCreated), { step(AutomationActionKind::useAI), statusStep() });
    open({ ai });
    auto builder = builderOn(ai);
    EXPECT_FALSE(builder->hasUnsavedChanges());

    // Renaming, switching on and a recorded test output change nothing that is saved here.
    store->automations().renameAutomation(ai.id, QStringLiteral("Renamed"), QStringLiteral("Renamed automation"));
    store->automationEditing().writeAutomationEnabled(ai.id, QStringLiteral("Enabled automation"), true);
    settle();
    EXPECT_EQ(builder->automation().name, QStringLiteral("Renamed"));
    AutomationActionTestOutput output;
    output.actionID = ai.actions.first().id;
    output.value = QStringLiteral("A summary");
    builder->recordTestOutput(output);
    EXPECT_FALSE(builder->hasUnsavedChanges());
    EXPECT_EQ(builder->workingAutomation().testOutputs.size(), 1);

    // A step that writes no table compares without its target table.
    AutomationAction withTable = ai.actions.first();
    withTable.targetTableID = tasks.id();
    builder->applyActionDraft(withTable);
    EXPECT_FALSE(builder->hasUnsavedChanges());

    AutomationAction edited = ai.actions.last();
    edited.valueTemplate = QStringLiteral("done");
    builder->applyActionDraft(edited);
    EXPECT_TRUE(builder->hasUnsavedChanges());
}

TEST_F(AutomationBuilderStateTest, TriggerDraftsKeepTheScheduleOfScheduledTriggersOnlyAndRepeatsChangeNothing)
{
    Automation scheduled = automation(QStringLiteral("Daily"), trigger(Kind::scheduledTime), { statusStep() });
    scheduled.schedule = daily(scheduled, 1);
    open({ scheduled });
    auto builder = builderOn(scheduled);
    QSignalSpy drafts(builder.get(), &AutomationBuilderState::draftChanged);

    builder->applyTriggerDraft(builder->workingAutomation().trigger, builder->workingAutomation().schedule);
    EXPECT_EQ(drafts.count(), 0);

    builder->applyTriggerDraft(trigger(Kind::recordCreated), daily(scheduled, 2));
    EXPECT_EQ(drafts.count(), 1);
    EXPECT_FALSE(builder->workingAutomation().schedule.has_value());
    EXPECT_TRUE(builder->hasUnsavedChanges());
    builder->applyTriggerDraft(trigger(Kind::recordCreated), daily(scheduled, 2));
    EXPECT_EQ(drafts.count(), 1);

    builder->saveDraft();
    settle();
    EXPECT_EQ(stored(scheduled.id).trigger.kind, Kind::recordCreated);
    EXPECT_FALSE(stored(scheduled.id).schedule.has_value());
    EXPECT_FALSE(builder->hasUnsavedChanges());

    // A step without a table of its own takes the trigger's; one with a table keeps it.
    AutomationAction loose = statusStep();
    loose.targetTableID.reset();
    builder->applyActionDraft(loose);
    AutomationTrigger onLog = trigger(Kind::recordCreated);
    onLog.tableID = log.id();
    builder->applyTriggerDraft(onLog, std::nullopt);
    const QList<AutomationAction> steps = builder->workingAutomation().resolvedActions();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.at(0).targetTableID, tasks.id());
    EXPECT_EQ(steps.at(1).targetTableID, log.id());
}

TEST_F(AutomationBuilderStateTest, DiscardRestoresTheBaselineAndRebuildsTheOpenEditor)
{
    const AutomationAction kept = statusStep();
    Automation saved = automation(QStringLiteral("Keep"), trigger(Kind::recordCreated), { kept });
    open({ saved });
    auto builder = builderOn(saved);

    // An editor of a step that exists only in the draft closes on discard.
    const AutomationAction added = step(AutomationActionKind::showNotification);
    builder->applyActionDraft(added);
    builder->setStep(Step::editAction, added.id);
    AutomationActionTestReport report;
    report.actionID = added.id;
    builder->recordTestReport(report, added);
    builder->discardDraft();
    EXPECT_FALSE(builder->hasUnsavedChanges());
    EXPECT_EQ(builder->workingAutomation().resolvedActions().size(), 1);
    EXPECT_TRUE(builder->actionTestReports().isEmpty());
    EXPECT_EQ(builder->step(), Step::overview);

    // The editor of a surviving step stays open, and is built anew from the restored step.
    builder->setStep(Step::editAction, kept.id);
    AutomationAction changed = kept;
    changed.valueTemplate = QStringLiteral("changed");
    builder->applyActionDraft(changed);
    const int generation = builder->discardGeneration();
    builder->discardDraft();
    EXPECT_EQ(builder->step(), Step::editAction);
    EXPECT_EQ(builder->editingActionID(), kept.id);
    EXPECT_EQ(builder->discardGeneration(), generation + 1);
    EXPECT_EQ(builder->workingAutomation().resolvedActions().first().valueTemplate, QStringLiteral("seen"));
}

TEST_F(AutomationBuilderStateTest, SavingRestartsTheScheduleFromNowAndLeavesTheAutomationOff)
{
    Automation scheduled = automation(QStringLiteral("Daily"), trigger(Kind::scheduledTime), { statusStep() });
    scheduled.trigger.conditions
        = { AutomationConditionRule { QUuid::createUuid(), name(), ViewFilterOperation::isNotEmpty, {} } };
    scheduled.schedule = daily(scheduled, 3);
    scheduled.isEnabled = true;
    open({ scheduled });
    auto builder = builderOn(scheduled);

    // Nothing to save: no status line.
    store->setStatusText(QStringLiteral("Before"));
    builder->saveDraft();
    EXPECT_EQ(store->statusText(), QStringLiteral("Before"));

    builder->applyActionDraft(statusStep(QStringLiteral("checked")));
    const QDateTime before = TimeStamps::now();
    builder->saveDraft();
    const QDateTime after = TimeStamps::now();
    settle();
    EXPECT_EQ(store->statusText(), AutomationBuilderState::updatedStatus());
    const Automation saved = stored(scheduled.id);
    EXPECT_FALSE(saved.isEnabled);
    ASSERT_TRUE(saved.schedule.has_value());
    const AutomationSchedule& schedule = *saved.schedule;
    EXPECT_EQ(schedule.interval(), 1);
    EXPECT_EQ(schedule.timeZoneIdentifier(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_GE(schedule.startsAt(), before);
    EXPECT_LE(schedule.startsAt(), after);
    EXPECT_GT(schedule.nextRunAt(), schedule.startsAt());
    EXPECT_EQ(schedule.missedRunPolicy(), AutomationScheduleMissedRunPolicy::runOnce);
    EXPECT_EQ(saved.resolvedActions().size(), 2);
    EXPECT_FALSE(builder->hasUnsavedChanges());

    // The file has it too.
    save();
    const Workbook reopened = reopenedProject(projectID);
    ASSERT_EQ(reopened.automations().size(), 1);
    EXPECT_EQ(reopened.automations().first().schedule->interval(), 1);
    EXPECT_FALSE(reopened.automations().first().isEnabled);
}

TEST_F(AutomationBuilderStateTest, AfterATriggerSaveTheNewStepEditorOpensOnlyWithoutSteps)
{
    Automation full = automation(
        QStringLiteral("Full"), trigger(Kind::recordCreated), { step(AutomationActionKind::showNotification) });
    Automation empty = automation(QStringLiteral("Empty"), trigger(Kind::recordCreated), {}, 1);
    open({ full, empty });
    auto builder = builderOn(full);
    builder->setStep(Step::editTrigger, std::nullopt);
    AutomationTrigger onLog = trigger(Kind::recordCreated);
    onLog.tableID = log.id();
    builder->applyTriggerDraft(onLog, std::nullopt);
    builder->saveDraft();
    EXPECT_FALSE(builder->hasUnsavedChanges());
    EXPECT_EQ(builder->step(), Step::editTrigger);

    auto bare = builderOn(empty);
    bare->setStep(Step::editTrigger, std::nullopt);
    bare->advanceAfterTriggerSave();
    EXPECT_EQ(bare->step(), Step::editAction);
    EXPECT_FALSE(bare->editingActionID().has_value());
    builder->advanceAfterTriggerSave();
    EXPECT_EQ(builder->step(), Step::overview);
}

TEST_F(AutomationBuilderStateTest, ARefusedSaveKeepsTheDraftAndTheBannerAndSaysWhy)
{
    Automation saved = automation(QStringLiteral("Locked"), trigger(Kind::recordCreated), { statusStep() });
    open({ saved });
    auto builder = builderOn(saved);
    AutomationAction changed = saved.actions.first();
    changed.valueTemplate = QStringLiteral("changed");
    builder->applyActionDraft(changed);
    const Automation draft = *builder->draftAutomation();

    openCloudProject(false);
    builder->saveDraft();
    settle();
    EXPECT_TRUE(builder->hasUnsavedChanges());
    EXPECT_EQ(*builder->draftAutomation(), draft);
    EXPECT_EQ(builder->saveRefusal(), QStringLiteral("This cloud project is read only"));
    EXPECT_EQ(stored(saved.id).resolvedActions().first().valueTemplate, QStringLiteral("seen"));

    // Allowed again, the same draft saves and the reason goes.
    openCloudProject(true);
    builder->saveDraft();
    settle();
    EXPECT_FALSE(builder->saveRefusal().has_value());
    EXPECT_FALSE(builder->hasUnsavedChanges());
    EXPECT_EQ(stored(saved.id).resolvedActions().first().valueTemplate, QStringLiteral("changed"));

    // A draft of an automation deleted meanwhile says so and stays.
    changed.valueTemplate = QStringLiteral("again");
    builder->applyActionDraft(changed);
    store->automationEditing().removeAutomation(saved.id);
    builder->saveDraft();
    EXPECT_EQ(builder->saveRefusal(), AutomationBuilderState::missingAutomationMessage());
    EXPECT_TRUE(builder->hasUnsavedChanges());
}

TEST_F(AutomationBuilderStateTest, StoreUpdatesReplaceTheDraftOnlyWithoutUnsavedEdits)
{
    Automation saved = automation(QStringLiteral("Follow"), trigger(Kind::recordCreated), { statusStep() });
    open({ saved });
    auto builder = builderOn(saved);
    const auto writeStored = [&](const QString& value) {
        store->automationEditing().updateAutomation(saved.id, QStringLiteral("Updated elsewhere"),
            [&](Automation& automation) { automation.actions.first().valueTemplate = value; });
        settle();
    };
    writeStored(QStringLiteral("from elsewhere"));
    EXPECT_EQ(builder->workingAutomation().resolvedActions().first().valueTemplate, QStringLiteral("from elsewhere"));
    EXPECT_FALSE(builder->hasUnsavedChanges());

    builder->applyActionDraft(statusStep(QStringLiteral("mine")));
    writeStored(QStringLiteral("later"));
    EXPECT_EQ(builder->workingAutomation().resolvedActions().last().valueTemplate, QStringLiteral("mine"));
    EXPECT_TRUE(builder->hasUnsavedChanges());
}

TEST_F(AutomationBuilderStateTest, StepDraftsAppendOrReplaceAndDeletingTheLastLeavesABlankStep)
{
    const AutomationAction first = statusStep();
    Automation saved = automation(QStringLiteral("Steps"), trigger(Kind::recordCreated), { first });
    open({ saved });
    auto builder = builderOn(saved);

    const AutomationAction added = step(AutomationActionKind::showNotification);
    builder->applyActionDraft(added);
    AutomationAction again = added;
    again.valueTemplate = QStringLiteral("Again");
    builder->applyActionDraft(again);
    QList<AutomationAction> steps = builder->workingAutomation().resolvedActions();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.last().valueTemplate, QStringLiteral("Again"));

    // Deleting the open step closes its editor; deleting another leaves it open.
    builder->setStep(Step::editAction, first.id);
    builder->deleteAction(added.id);
    EXPECT_EQ(builder->step(), Step::editAction);
    builder->deleteAction(first.id);
    EXPECT_EQ(builder->step(), Step::overview);
    const Automation working = builder->workingAutomation();
    EXPECT_TRUE(working.resolvedActions().isEmpty());
    EXPECT_EQ(working.action.kind, AutomationActionKind::updateField);
    EXPECT_EQ(working.action.targetTableID, tasks.id());
    EXPECT_EQ(working.action.aiModelID, QStringLiteral("local-gemma"));
    EXPECT_FALSE(working.action.isSelected);

    builder->discardDraft();
    EXPECT_EQ(builder->workingAutomation().resolvedActions().size(), 1);
}

TEST_F(AutomationBuilderStateTest, OneStepTestRunsAtATimeAndItsReportAndOutputAreKept)
{
    // The request is answered a little later, so the test is seen running.
    FakeHttpServer http;
    http.answer("GET", QStringLiteral("/slow"), { 200, {}, R"({"ok":true})", 300 });
    const AutomationAction request
        = step(AutomationActionKind::httpRequest, http.baseURL().toString() + QStringLiteral("/slow"));
    const AutomationAction notify = step(AutomationActionKind::showNotification);
    Automation onTable = automation(QStringLiteral("Test"), trigger(Kind::recordCreated), { request, notify });
    Automation onWebhook = automation(QStringLiteral("Hook"), trigger(Kind::webhookReceived),
        { notify, request, step(AutomationActionKind::useAI) }, 1);
    open({ onTable, onWebhook });

    // A webhook automation tests only notification and AI steps, once a sample arrived.
    auto hook = builderOn(onWebhook);
    EXPECT_FALSE(hook->canTestAction(onWebhook.actions.at(0)));
    ZavovozCloudAutomationWebhook webhook;
    webhook.automationId = onWebhook.id;
    webhook.samplePayloadJSON = QStringLiteral(" \n ");
    store->cloudSession().setAutomationWebhooks({ { onWebhook.id, webhook } });
    EXPECT_FALSE(hook->canTestAction(onWebhook.actions.at(0)));
    webhook.samplePayloadJSON = QStringLiteral("{\"name\":\"Ada\"}");
    store->cloudSession().setAutomationWebhooks({ { onWebhook.id, webhook } });
    EXPECT_TRUE(hook->canTestAction(onWebhook.actions.at(0)));
    EXPECT_FALSE(hook->canTestAction(onWebhook.actions.at(1)));
    EXPECT_TRUE(hook->canTestAction(onWebhook.actions.at(2)));

    auto builder = builderOn(onTable);
    // A step the form has not handed over cannot be tested.
    EXPECT_FALSE(builder->canTestAction(step(AutomationActionKind::showNotification)));
    AutomationActionTestReport old;
    old.actionID = request.id;
    builder->recordTestReport(old, request);
    builder->testAction(request);
    EXPECT_EQ(builder->runningActionTestID(), request.id);
    EXPECT_EQ(builder->step(), Step::editAction);
    EXPECT_EQ(builder->editingActionID(), request.id);
    EXPECT_FALSE(builder->actionTestReports().contains(request.id));
    EXPECT_FALSE(builder->canTestAction(request));
    EXPECT_FALSE(builder->canTestAction(notify));
    ASSERT_TRUE(waitUntil([&] { return builder->actionTestReports().contains(request.id); }, 30000));
    EXPECT_FALSE(builder->runningActionTestID().has_value());
    const AutomationActionTestReport report = builder->actionTestReports().value(request.id);
    EXPECT_EQ(report.status, AutomationActionTestStatus::succeeded) << report.message.toStdString();
    // The answer is kept for later steps; a test writes nothing into the project.
    EXPECT_EQ(builder->workingAutomation().testOutputs.size(), 1);
    EXPECT_FALSE(builder->hasUnsavedChanges());

    // A deleted step's test ends its running state; the late report still lands.
    builder->testAction(request);
    ASSERT_EQ(builder->runningActionTestID(), request.id);
    builder->deleteAction(request.id);
    EXPECT_FALSE(builder->runningActionTestID().has_value());
    EXPECT_EQ(builder->step(), Step::overview);
    ASSERT_TRUE(waitUntil([&] { return builder->actionTestReports().contains(request.id); }, 30000));
}

TEST_F(AutomationBuilderStateTest, ANewSampleOutputReplacesTheOneOfTheSameStepTableAndRecord)
{
    const AutomationAction notify = step(AutomationActionKind::showNotification);
    Automation saved = automation(QStringLiteral("Outputs"), trigger(Kind::recordCreated), { notify });
    open({ saved });
    auto builder = builderOn(saved);
    const QUuid ada = QUuid::createUuid();
    const auto output = [&](const QUuid& record, const QString& value) {
        AutomationActionTestOutput made;
        made.actionID = notify.id;
        made.tableID = tasks.id();
        made.recordID = record;
        made.value = value;
        return made;
    };
    builder->recordTestOutput(output(ada, QStringLiteral("one")));
    builder->recordTestOutput(output(QUuid::createUuid(), QStringLiteral("other")));
    builder->recordTestOutput(output(ada, QStringLiteral("two")));
    const QList<AutomationActionTestOutput> outputs = builder->workingAutomation().testOutputs;
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(outputs.at(0).value, QStringLiteral("other"));
    EXPECT_EQ(outputs.at(1).value, QStringLiteral("two"));
}

TEST_F(AutomationBuilderStateTest, TheSidebarTitleAndIdentityFollowTheOpenStep)
{
    Automation three = automation(QStringLiteral("Three"), trigger(Kind::recordCreated),
        { statusStep(), step(AutomationActionKind::showNotification), step(AutomationActionKind::useAI) });
    const QString id = three.id.toString(QUuid::WithoutBraces).toUpper();
    const QUuid third = three.actions.at(2).id;
    Automation legacyOnly = three;
    legacyOnly.actions.clear();
    legacyOnly.action = three.actions.first();
    Automation blankLegacy = legacyOnly;
    blankLegacy.action = StoreAutomationEditing::blankStep();
    struct Case {
        Step step;
        std::optional<QUuid> editing;
        Automation automation;
        QString title;
        QString contentID;
    };
    const QList<Case> cases = {
        { Step::overview, std::nullopt, three, QString(), QStringLiteral("overview") },
        { Step::editTrigger, std::nullopt, three, QStringLiteral("Trigger"), QStringLiteral("trigger-") + id },
        { Step::editAction, std::nullopt, three, QStringLiteral("Add action"), QStringLiteral("new-action-") + id },
        { Step::editAction, third, three, QStringLiteral("Action 3"), third.toString(QUuid::WithoutBraces).toUpper() },
        { Step::editAction, QUuid::createUuid(), three, QStringLiteral("Add action"), QString() },
        { Step::editAction, legacyOnly.action.id, legacyOnly, QStringLiteral("Action 1"), QString() },
        { Step::editAction, blankLegacy.action.id, blankLegacy, QStringLiteral("Add action"), QString() },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutomationBuilderState::editorTitle(c.step, c.editing, c.automation), c.title);
        if (!c.contentID.isEmpty()) {
            EXPECT_EQ(AutomationBuilderState::editorContentID(c.step, c.editing, c.automation), c.contentID);
        }
    }
    Automation two = three;
    two.actions.removeFirst();
    EXPECT_EQ(AutomationBuilderState::editorTitle(Step::editAction, third, two), QStringLiteral("Action 2"));
}

} // namespace
} // namespace zavovoz::testing
