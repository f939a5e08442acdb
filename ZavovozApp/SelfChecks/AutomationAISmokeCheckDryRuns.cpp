// The step dry runs as the automation builder uses them: a Use AI test whose output a draft
// step reads, validation of an unfinished step, a notification test, nothing written by any of
// them, the tested draft saved, and a table without a usable record.
#include "SelfChecks/AutomationAISmokeCheck.h"

#include "Model/Automation/AutomationValidation.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "SelfChecks/AutomationAISmokeCheckError.h"
#include "SelfChecks/SmokeCheckText.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Selection/StoreSelection.h"

#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

// Gives the report's one step, or null when the run did not succeed or logged none or several, so
// callers can test one pointer. The pointer leads into the report's own list, so the report has to
// stay alive while it is used.
const AutomationActionTestStepLog* onlyStep(const AutomationActionTestReport& report)
{
    return report.status == AutomationActionTestStatus::succeeded && report.steps.size() == 1
        ? &report.steps.constFirst()
        : nullptr;
}

// An absent text mentions nothing, so a missing input or output fails a check instead of being
// dereferenced.
bool mentions(const std::optional<QString>& text, const QString& part) { return text && text->contains(part); }

// Searches the saved automations by id and answers null when none has it. The pointer holds only
// while the workbook lives and its list of automations stays unchanged.
const Automation* automationWithID(const Workbook& workbook, const QUuid& id)
{
    const QList<Automation>& automations = workbook.automations();
    const auto found = std::find_if(
        automations.cbegin(), automations.cend(), [&](const Automation& automation) { return automation.id == id; });
    return found == automations.cend() ? nullptr : &*found;
}
// The answer points into the workbook, so it must outlive the call.
const Automation* automationWithID(Workbook&&, const QUuid&) = delete;

[[noreturn]] void fail(const QString& message) { throw AutomationAISmokeCheckError(message); }

// Ends like fail, with the report's description appended, so that the message shows what the test
// returned.
[[noreturn]] void failWithReport(const QString& message, const AutomationActionTestReport& report)
{
    fail(message + SmokeCheckText::describe(report));
}

// The project of the dry runs and what the checks keep of it.
struct DryRunProject {
    QUuid projectID;
    // Read after the table's identifiers are made stable, since the trigger and the update step
    // refer to the table by it.
    QUuid tableID;
    // The field of column 2, which is left empty in the record so that a write by a dry run would
    // show.
    QUuid aiFieldID;
    AutomationAction useAI;
    // Reads the output of useAI through a token holding that step's id; both belong to
    // aiAutomation in this order.
    AutomationAction update;
    AutomationAction notification;
    Automation aiAutomation;
    Automation notificationAutomation;
};

// Builds one table with its headings in row 1 and a single record in row 2, saves it with both
// automations, and returns copies of the steps and automations for the later checks to compare
// with and build drafts from.
DryRunProject createDryRunProject(ProjectRepository& repository)
{
    using Check = AutomationAISmokeCheck;
    Check::SampleProject sample = Check::starterProject(repository, QStringLiteral("Action dry run"));
    SpreadsheetSheet& table = sample.table;
    DryRunProject project;
    project.projectID = sample.id;
    const auto put
        = [&table](qint64 row, qint64 column, const QString& text) { Check::setCell(table, row, column, text); };
    put(1, 1, QStringLiteral("Query"));
    put(1, 2, QStringLiteral("AI"));
    put(1, 3, QStringLiteral("Run"));
    put(1, 4, QStringLiteral("Marker"));
    put(2, 1, QStringLiteral("Dry Alpha website"));
    put(2, 4, QStringLiteral("Keep row"));
    // Types and options are keyed by column number from 1, while fieldIDs is indexed from 0: the
    // button of column 3 is the field at index 2 below.
    table.mutableColumnTypes().insert(3, SheetColumnType::button);
    table.mutableFieldOptions().insert(3, Check::buttonField(QStringLiteral("Run")));
    // Raises the count to the four columns filled here and leaves a larger one alone.
    table.setColumnCountHint(std::max<qint64>(table.columnCountHint(), 4));
    table.ensureStableIdentifiers();
    project.tableID = table.id();
    const QUuid queryFieldID = table.fieldIDs().at(0);
    project.aiFieldID = table.fieldIDs().at(1);
    const QUuid runFieldID = table.fieldIDs().at(2);

    project.useAI = Check::step(AutomationActionKind::useAI);
    // For the record in row 2 the token stands for "Dry Alpha website", which is why the chained
    // check looks for that text in the rendered input.
    project.useAI.valueTemplate = QStringLiteral("Summarize dry result\n") + Check::fieldToken(queryFieldID);
    project.update = Check::step(AutomationActionKind::updateField);
    project.update.targetTableID = project.tableID;
    project.update.targetFieldID = project.aiFieldID;
    // The token needs the id of the Use AI step, so that step is made first.
    project.update.valueTemplate = Check::outputToken(project.useAI.id);
    project.notification = Check::step(AutomationActionKind::showNotification);
    project.notification.valueTemplate = QStringLiteral("Notify ") + Check::fieldToken(queryFieldID);
    const AutomationTrigger trigger = Check::buttonTrigger(project.tableID, runFieldID);
    project.aiAutomation = Check::automation(QStringLiteral("Dry run AI"), trigger, { project.useAI, project.update });
    project.notificationAutomation
        = Check::automation(QStringLiteral("Dry run notification"), trigger, { project.notification });
    Check::saveSampleProject(repository, sample, { project.aiAutomation, project.notificationAutomation });
    return project;
}

// A project whose only table has no record with a value, and a notification automation on it.
std::pair<QUuid, Automation> createEmptyProject(ProjectRepository& repository)
{
    AutomationAISmokeCheck::SampleProject project
        = AutomationAISmokeCheck::starterProject(repository, QStringLiteral("Action dry run empty"));
    SpreadsheetSheet& table = project.table;
    // Only the heading row gets a text; with nothing below it, a test finds no record to use as
    // its sample.
    AutomationAISmokeCheck::setCell(table, 1, 1, QStringLiteral("Query"));
    table.ensureStableIdentifiers();
    AutomationAction notify = AutomationAISmokeCheck::step(AutomationActionKind::showNotification);
    notify.valueTemplate = QStringLiteral("Nothing to run");
    // The last argument is worked out from the same kind and table as the trigger itself, so the
    // two agree.
    const AutomationTrigger trigger = AutomationTrigger::make(AutomationTriggerKind::recordUpdated, table.id(),
        std::nullopt, std::nullopt, std::nullopt, {},
        AutomationTrigger::isConfigured(AutomationTriggerKind::recordUpdated, table.id(), std::nullopt, {}));
    const Automation automation = AutomationAISmokeCheck::automation(QStringLiteral("No record"), trigger, { notify });
    AutomationAISmokeCheck::saveSampleProject(repository, project, { automation });
    return { project.id, automation };
}

// A Use AI test whose output a changed Update field step of the builder's draft reads; the
// draft and that step, for saving later.
std::pair<Automation, AutomationAction> checkChainedDryRun(
    SpreadsheetStore& store, const DryRunProject& project, const QString& sample)
{
    using Check = AutomationAISmokeCheck;
    const AutomationActionTestReport aiRun = Check::testAction(store, project.aiAutomation.id, project.useAI.id);
    const AutomationActionTestStepLog* aiLog = onlyStep(aiRun);
    // The pointer is tested before its fields are read. The record's text has to appear in the
    // input, in the logged output and in the reusable output, so an answer unrelated to the record
    // does not pass.
    if (!aiLog || aiLog->actionID != project.useAI.id || !mentions(aiLog->renderedInput, sample)
        || !mentions(aiLog->output, sample) || !aiRun.testOutput || !aiRun.testOutput->value.contains(sample))
        failWithReport(QStringLiteral("Use AI dry-run did not produce a reusable result: "), aiRun);

    // The builder's draft: the saved automation carrying that test's output, and a changed
    // Update field step that reads it.
    Automation draft = project.aiAutomation;
    draft.testOutputs = { *aiRun.testOutput };
    AutomationAction draftUpdate = Check::step(AutomationActionKind::updateField);
    // Taking over the saved step's id makes this a changed version of that step;
    // checkTestedDraftSaves later finds the step to replace by the same id.
    draftUpdate.id = project.update.id;
    draftUpdate.targetTableID = project.tableID;
    draftUpdate.targetFieldID = project.aiFieldID;
    // The saved template has no "Draft " in front, so this prefix tells whether the test ran the
    // draft or the saved step.
    draftUpdate.valueTemplate = QStringLiteral("Draft ") + Check::outputToken(project.useAI.id);
    // Passes both the changed step and the draft that carries the earlier output. The report must
    // log the update step alone: a further entry for the Use AI step would make onlyStep answer
    // null.
    const AutomationActionTestReport chained
        = Check::testAction(store, project.aiAutomation.id, project.update.id, draftUpdate, draft);
    const AutomationActionTestStepLog* chainedLog = onlyStep(chained);
    const QString drafted = QStringLiteral("Draft AI:");
    // An answer starting with "AI:" put into the template gives "Draft AI:", which proves both the
    // draft's template and the earlier output were used; the sample in the output ties it to the
    // record.
    if (!chainedLog || chainedLog->actionID != project.update.id || !mentions(chainedLog->renderedInput, drafted)
        || !mentions(chainedLog->output, drafted) || !mentions(chainedLog->output, sample))
        failWithReport(
            QStringLiteral("Action dry-run report did not include chained outputs and draft value: "), chained);
    return { draft, draftUpdate };
}

// An Update field step without its field is not runnable; a notification test shows it.
void checkUnfinishedAndNotificationDryRuns(SpreadsheetStore& store, const DryRunProject& project)
{
    using Check = AutomationAISmokeCheck;
    // Has the saved step's id and a table, but no target field is set, which leaves that gap as
    // the reason to refuse it.
    AutomationAction unfinished = Check::step(AutomationActionKind::updateField);
    unfinished.id = project.update.id;
    unfinished.targetTableID = project.tableID;
    if (store.automationOptions().automationValidation(project.aiAutomation, unfinished).isRunnable)
        fail(QStringLiteral("Action dry-run validation allowed a missing target field"));

    const AutomationActionTestReport notified
        = Check::testAction(store, project.notificationAutomation.id, project.notification.id);
    const AutomationActionTestStepLog* notifiedLog = onlyStep(notified);
    // The message must match exactly, while the output need only begin with the template's fixed
    // word.
    if (!notifiedLog || notifiedLog->message != QLatin1String("Showed notification") || !notifiedLog->output
        || !notifiedLog->output->startsWith(QStringLiteral("Notify")))
        failWithReport(QStringLiteral("Notification dry-run did not show the notification: "), notified);
}

// The dry runs wrote neither the sheet, nor run history, nor the saved automation.
void checkDryRunsWroteNothing(ProjectRepository& repository, SpreadsheetStore& store, const DryRunProject& project,
    const QList<AutomationRunLogItem>& history)
{
    // Row 2, column 2 is the AI field of the only record, the target of the update step. Both the
    // file and the store's workbook are read, because a change in memory need not have been saved
    // yet.
    if (!repository.openProject(project.projectID).activeSheet().rawValue(2, 2).isEmpty()
        || !store.workbook().activeSheet().rawValue(2, 2).isEmpty())
        fail(QStringLiteral("Action dry-run wrote to the sheet"));
    // Uses the same limit of 10 as the list taken before the tests, so the two can be compared
    // whole.
    const QList<AutomationRunLogItem> historyAfter
        = repository.automationRuns().automationRunLog(project.projectID, 10);
    if (historyAfter != history)
        fail(QStringLiteral("Action dry-run wrote automation history: ") + SmokeCheckText::describe(historyAfter));
    // Kept in a named variable because the search answers a pointer into it and refuses a
    // temporary workbook.
    const Workbook savedWorkbook = repository.openProject(project.projectID);
    const Automation* saved = automationWithID(savedWorkbook, project.aiAutomation.id);
    // The chained test was handed a draft with a test output; finding one here would mean that
    // draft had reached the file.
    if (!saved || !saved->testOutputs.isEmpty())
        fail(QStringLiteral("Action dry-run wrote draft step results into saved automation state"));
}

// Saving the tested draft as the builder does: the draft step in its place, the test output
// kept, written at once.
void checkTestedDraftSaves(ProjectRepository& repository, SpreadsheetStore& store, const DryRunProject& project,
    const Automation& draft, const AutomationAction& draftUpdate, const QString& sample)
{
    Automation tested = draft;
    // Of the draft's two steps, the second has this id and is replaced in place, which keeps the
    // order. Without a match the list stays as it is and the check on the reopened project fails.
    const auto replaced = std::find_if(tested.actions.begin(), tested.actions.end(),
        [&](const AutomationAction& action) { return action.id == project.update.id; });
    if (replaced != tested.actions.end())
        *replaced = draftUpdate;
    // The single action field is set to the first of the list, here the Use AI step, so that the
    // two agree.
    if (!tested.actions.isEmpty())
        tested.action = tested.actions.constFirst();
    store.automationEditing().updateAutomation(project.aiAutomation.id, StoreAutomationEditing::updatedStatus(),
        [&](Automation& stored) { StoreAutomationEditing::applyAutomationDraft(stored, tested); });
    // The check below reads the file, so the edit has to be saved before the project is opened
    // again.
    store.closing().saveNow();
    const Workbook reopened = repository.openProject(project.projectID);
    const Automation* persisted = automationWithID(reopened, project.aiAutomation.id);
    // A missing automation gives an empty list, so the searches below fail the check without
    // reading through null.
    const QList<AutomationAction> steps = persisted ? persisted->resolvedActions() : QList<AutomationAction>();
    const bool keptStep = std::any_of(steps.cbegin(), steps.cend(), [&](const AutomationAction& action) {
        return action.id == project.update.id && action.valueTemplate.startsWith(QStringLiteral("Draft "));
    });
    const bool keptOutput = persisted
        && std::any_of(persisted->testOutputs.cbegin(), persisted->testOutputs.cend(),
            [&](const AutomationActionTestOutput& output) {
                return output.actionID == project.useAI.id && output.value.contains(sample);
            });
    if (!keptStep || !keptOutput)
        fail(QStringLiteral("Saving a tested draft did not persist the draft action output"));
}

} // namespace

// The order counts: the history is read before the first test, the chained test supplies the
// draft, and the check that nothing was written comes before the draft is saved, since that save
// does write the step and its output.
void AutomationAISmokeCheck::checkActionDryRuns(ProjectRepository& repository)
{
    const DryRunProject project = createDryRunProject(repository);
    {
        // The block ends this store's use before the second project is created and opened in
        // another one.
        const CheckStore check = prepareCheckStore(repository, project.projectID);
        SpreadsheetStore& store = *check.store;
        store.selection().setSelectedCell(ViewCell(2, 1));
        const QList<AutomationRunLogItem> history = repository.automationRuns().automationRunLog(project.projectID, 10);
        const QString sample = QStringLiteral("Dry Alpha website");
        const auto [draft, draftUpdate] = checkChainedDryRun(store, project, sample);
        checkUnfinishedAndNotificationDryRuns(store, project);
        checkDryRunsWroteNothing(repository, store, project, history);
        checkTestedDraftSaves(repository, store, project, draft, draftUpdate, sample);
    }

    const auto [emptyProjectID, noRecord] = createEmptyProject(repository);
    const CheckStore emptyCheck = prepareCheckStore(repository, emptyProjectID);
    const AutomationActionTestReport empty
        = testAction(*emptyCheck.store, noRecord.id, noRecord.resolvedActions().constFirst().id);
    // All three signs are required: a failed status, no logged step and the expected sentence. A
    // success without steps, or a failure for another reason, does not pass.
    if (empty.status != AutomationActionTestStatus::failed || !empty.steps.isEmpty()
        || !empty.message.contains(QStringLiteral("No sample record found")))
        failWithReport(QStringLiteral("Action dry-run did not fail cleanly without a usable record: "), empty);
}

} // namespace zavovoz
