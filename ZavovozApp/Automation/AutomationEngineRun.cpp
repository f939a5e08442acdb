/*
 * Runs automations for an event: picks the enabled ones whose trigger fits, performs their steps
 * in order and collects a result per attempted step. Each step is validated before it touches the
 * workbook, and a step that does not apply ends its automation. Events produced by an applied step
 * start further automations at once, through a recursion between execute and runStartedAutomations
 * that the trigger depth bounds. The workbook, its index and the summary are passed along by
 * reference, so a later step sees what earlier ones changed.
 */
#include "Automation/AutomationEngine.h"

#include "Model/Automation/AutomationTriggerKind.h"

#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

// An unset filter accepts every automation.
bool runEngineAccepts(const AutomationEngine::AutomationFilter& filter, const Automation& automation)
{
    return !filter || filter(automation);
}

// Keeps an automation out of the chosen list when the filter rejects all its steps, so it does not
// count as matched.
bool runEngineHasAcceptedStep(const Automation& automation, const AutomationEngine::ActionKindFilter& filter)
{
    const QList<AutomationAction> steps = automation.resolvedActions();
    return std::any_of(
        steps.cbegin(), steps.cend(), [&filter](const AutomationAction& step) { return !filter || filter(step.kind); });
}

// Takes the part's lists whole into an empty summary and moves their items otherwise: a pass
// appends a result for every step of thousands of events.
void runEngineAppend(AutomationRunSummary& into, AutomationRunSummary&& part)
{
    // matchedCount is deliberately not added up here: run sets it to the number of chosen
    // automations, execute to the number of results.
    into.appliedCount += part.appliedCount;
    if (into.results.isEmpty())
        into.results = std::move(part.results);
    else
        into.results.append(std::move(part.results));
    if (into.generatedTriggers.isEmpty())
        into.generatedTriggers = std::move(part.generatedTriggers);
    else
        into.generatedTriggers.append(std::move(part.generatedTriggers));
}

// The row of the event's record in its table and the table itself; none when either is gone.
struct RunEngineRecordPlace {
    // Borrowed from the workbook's sheet list, so use it before the workbook is changed again.
    const SpreadsheetSheet* table = nullptr;
    qint64 row = 0;
};

// With an index the place comes from its lookups; without one the record list is searched from the
// start.
std::optional<RunEngineRecordPlace> runEngineRecordPlace(
    const AutomationRunTrigger& trigger, const Workbook& workbook, AutomationWorkbookIndex* index)
{
    if (index) {
        const std::optional<qsizetype> sheet = index->sheetIndex(trigger.tableID, workbook);
        const std::optional<qint64> row = index->recordRow(trigger.recordID, trigger.tableID, workbook);
        if (!sheet || !row)
            return std::nullopt;
        return RunEngineRecordPlace { &workbook.sheets().at(*sheet), *row };
    }
    const std::optional<qsizetype> sheet = workbook.indexOfSheet(trigger.tableID);
    if (!sheet)
        return std::nullopt;
    const SpreadsheetSheet& table = workbook.sheets().at(*sheet);
    const qsizetype position = table.recordIDs().indexOf(trigger.recordID);
    if (position < 0)
        return std::nullopt;
    // Positions count from 0 and rows from 1, with a header row taking row 1: the first record
    // sits in row 2 under a header, otherwise in row 1.
    return RunEngineRecordPlace { &table, position + 1 + (table.usesHeaderRow() ? 1 : 0) };
}

// Holds when every condition does for the event's record. An automation without conditions, an
// unset or different table, a vanished record and a missing field all give false, so an incomplete
// setup does not fire.
bool runEngineConditionsHold(const Automation& automation, const AutomationRunTrigger& trigger,
    const Workbook& workbook, AutomationWorkbookIndex* index)
{
    const AutomationTrigger& settings = automation.trigger;
    if (settings.conditions.isEmpty() || settings.tableID != trigger.tableID)
        return false;
    const std::optional<RunEngineRecordPlace> place = runEngineRecordPlace(trigger, workbook, index);
    if (!place)
        return false;
    for (const AutomationConditionRule& condition : settings.conditions) {
        if (!condition.fieldID)
            return false;
        const qsizetype position = place->table->fieldIDs().indexOf(*condition.fieldID);
        if (position < 0)
            return false;
        if (!AutomationEngine::conditionMatches(condition, place->row, position + 1, *place->table))
            return false;
    }
    return true;
}

// A pass checks the same few steps for thousands of records; the checks of the kinds that read
// no cells, records or app connections are remembered by the index for the run.
AutomationValidation runEngineCheckedStep(const AutomationAction& action, const Automation& automation,
    const Workbook& workbook, const AutomationEngine::AppConnectionPredicate& hasSavedAppConnection,
    AutomationWorkbookIndex& index)
{
    const bool remembered
        = action.kind == AutomationActionKind::updateField || action.kind == AutomationActionKind::createRecord;
    if (!remembered)
        return AutomationEngine::validateAction(action, automation, workbook, hasSavedAppConnection);
    // Ask the index first and store below under the same automation, action and workbook, or the
    // remembered check would not be found by the next record.
    if (std::optional<AutomationValidation> known = index.rememberedStepCheck(automation, action, workbook))
        return std::move(*known);
    AutomationValidation validation
        = AutomationEngine::validateAction(action, automation, workbook, hasSavedAppConnection);
    index.rememberStepCheck(automation, action, workbook, validation);
    return validation;
}

} // namespace

QList<Automation> AutomationEngine::automationsInRunOrder(const Workbook& workbook)
{
    QList<Automation> automations = workbook.automations();
    const auto inOrder = [](const Automation& a, const Automation& b) { return a.precedes(b); };
    // Kept in run order, the list is shared as it is rather than copied for every event.
    if (std::is_sorted(automations.cbegin(), automations.cend(), inOrder))
        return automations;
    // Stable, so automations that do not precede one another keep their stored order. The
    // non-const begin() detaches the shared list, which is why the sorted case returns earlier.
    std::stable_sort(automations.begin(), automations.end(), inOrder);
    return automations;
}

// Tells whether the event starts this automation, by trigger kind. The index may be null;
// conditions then search the workbook directly. Enabled state and filters are not looked at here,
// so callers check them too.
bool AutomationEngine::matches(const Automation& automation, const AutomationRunTrigger& trigger,
    const Workbook& workbook, AutomationWorkbookIndex* index)
{
    const AutomationTrigger& settings = automation.trigger;
    if (!settings.isSelected || !isAvailable(settings.kind))
        return false;
    // An event caused by an automation does not start that same automation again. This stops
    // direct loops; longer ones through other automations are bounded by the depth limit.
    if (trigger.sourceAutomationID && *trigger.sourceAutomationID == automation.id)
        return false;
    // An unset table matches no event, even one whose table id is null.
    const auto sameTable = [&] { return settings.tableID && *settings.tableID == trigger.tableID; };
    switch (settings.kind) {
    // The one kind that also reacts to records created by automations; the recordCreated kind
    // below ignores them.
    case AutomationTriggerKind::recordMatchesConditions:
        return (trigger.eventKind == AutomationRunEventKind::createdByAutomation
                   || trigger.eventKind == AutomationRunEventKind::recordCreated
                   || trigger.eventKind == AutomationRunEventKind::recordUpdated)
            && runEngineConditionsHold(automation, trigger, workbook, index);
    case AutomationTriggerKind::recordCreated:
        return trigger.eventKind == AutomationRunEventKind::recordCreated && sameTable();
    case AutomationTriggerKind::recordUpdated: {
        if (trigger.eventKind != AutomationRunEventKind::recordUpdated || !sameTable())
            return false;
        // Without watched fields any update counts; with them, one changed field among the watched
        // is enough.
        if (!settings.watchedFieldIDs || settings.watchedFieldIDs->isEmpty())
            return true;
        return std::any_of(trigger.changedFieldIDs.cbegin(), trigger.changedFieldIDs.cend(),
            [&settings](const QUuid& field) { return settings.watchedFieldIDs->contains(field); });
    }
    case AutomationTriggerKind::scheduledTime: {
        // Compared as optionals: equal when both hold the same id or both are unset, unequal when
        // just one is set.
        const std::optional<QUuid> scheduleID
            = automation.schedule ? std::optional<QUuid>(automation.schedule->id()) : std::nullopt;
        return trigger.eventKind == AutomationRunEventKind::scheduledTime && scheduleID == trigger.scheduleID
            && runEngineConditionsHold(automation, trigger, workbook, index);
    }
    case AutomationTriggerKind::webhookReceived:
        return trigger.eventKind == AutomationRunEventKind::webhookReceived;
    case AutomationTriggerKind::buttonClick:
        return trigger.eventKind == AutomationRunEventKind::buttonClick && sameTable()
            && settings.fieldID == trigger.buttonFieldID;
    default:
        return false;
    }
}

// Entry point for one event. matchedCount in the result counts the automations chosen here, while
// appliedCount and results also include the steps of automations started along the way.
AutomationRunSummary AutomationEngine::run(const AutomationRunTrigger& trigger, Workbook& workbook,
    const ActionKindFilter& actionKindFilter, const AutomationFilter& automationFilter,
    const AutomationFilter& isAppRunAutomation, AutomationWorkbookIndex& index) const
{
    AutomationRunSummary summary;
    if (trigger.depth > maxTriggerDepth)
        return summary;
    // Every automation is chosen against the workbook as the run found it; the ordered list is
    // held here, so the chosen ones are not copied.
    const QList<Automation> ordered = automationsInRunOrder(workbook);
    // Points into ordered, which must stay alive and unmodified until the loop below ends. Steps
    // may change the workbook's own list meanwhile without touching this one.
    QVarLengthArray<const Automation*, 8> chosen;
    for (const Automation& automation : ordered) {
        if (automation.isEnabled && runEngineAccepts(automationFilter, automation)
            && matches(automation, trigger, workbook, &index) && runEngineHasAcceptedStep(automation, actionKindFilter))
            chosen.append(&automation);
    }
    summary.matchedCount = chosen.size();
    for (const Automation* chosenAutomation : std::as_const(chosen)) {
        const Automation& automation = *chosenAutomation;
        // Held const: walking the returned list itself would copy every step of it.
        const QList<AutomationAction> steps = automation.resolvedActions();
        // One context per automation: its steps share outputs with each other, but not with the
        // next automation.
        AutomationRunContext context;
        // Only a later step reads a step's output: one step alone keeps none, and a pass's
        // thousands of events make and free no table of outputs each.
        context.keepsStepOutputs = steps.size() > 1;
        if (trigger.webhookPayloadJSON)
            context.setTriggerOutput(*trigger.webhookPayloadJSON, AutomationTriggerOutputSource::webhookPayload);
        for (const AutomationAction& step : steps) {
            // A filtered step is passed over and the following ones still run, unlike a step that
            // fails to apply, which ends the automation.
            if (actionKindFilter && !actionKindFilter(step.kind))
                continue;
            AutomationRunSummary part = execute(step, automation, trigger, workbook, context, actionKindFilter,
                automationFilter, isAppRunAutomation, index);
            // Read before part is moved away. The count may exceed 1 because it includes nested
            // steps, but it is 0 when the step itself did not apply, as nested automations start
            // only after that.
            const bool applied = part.appliedCount >= 1;
            runEngineAppend(summary, std::move(part));
            // With three steps of which the second is invalid, the summary holds two results and
            // the third step is not attempted.
            if (!applied)
                break;
        }
    }
    return summary;
}

// Performs one step and then whatever its events start. An empty summary means the step was
// refused by depth or filter; otherwise the first result belongs to this step, and the nested
// results follow it.
AutomationRunSummary AutomationEngine::execute(const AutomationAction& action, const Automation& automation,
    const AutomationRunTrigger& trigger, Workbook& workbook, AutomationRunContext& context,
    const ActionKindFilter& actionKindFilter, const AutomationFilter& automationFilter,
    const AutomationFilter& isAppRunAutomation, AutomationWorkbookIndex& index) const
{
    AutomationRunSummary summary;
    if (trigger.depth > maxTriggerDepth)
        return summary;
    if ((actionKindFilter && !actionKindFilter(action.kind)) || !runEngineAccepts(automationFilter, automation))
        return summary;
    AutomationRunResult result;
    result.automationID = automation.id;
    result.automationName = automation.name;
    result.action = action;
    // The starting status, kept both when validation fails and when the action reports that it did
    // not apply. Only the message then tells the two apart.
    result.status = AutomationRunStatus::skippedInvalid;
    result.trigger = trigger;
    summary.matchedCount = 1;
    const AutomationValidation validation
        = runEngineCheckedStep(action, automation, workbook, hasSavedAppConnection, index);
    if (!validation.isRunnable) {
        result.message = validation.message;
        summary.results.append(std::move(result));
        return summary;
    }
    // An automation of this one step is its own single-step copy.
    const bool singleStep
        = automation.actions.size() == 1 && automation.actions.constFirst() == action && automation.action == action;
    // performAction takes a whole automation, so one step out of several is handed over as a
    // single-step copy; the copy is spared when it would equal the original.
    const AutomationActionExecutionResult outcome = singleStep
        ? performAction(automation, trigger, workbook, context, index)
        : performAction(singleStepCopy(automation, action), trigger, workbook, context, index);
    result.message = outcome.message;
    if (!outcome.applied) {
        summary.results.append(std::move(result));
        return summary;
    }
    // Recorded after success only, so later steps cannot read output from a step that did not
    // apply.
    if (outcome.actionOutput)
        context.record(*outcome.actionOutput);
    result.status = AutomationRunStatus::applied;
    result.targetRecordID = outcome.targetRecordID;
    result.createdRecordID = outcome.createdRecordID;
    result.renderedValue = outcome.renderedValue;
    result.actionOutput = outcome.actionOutput;
    summary.results.append(std::move(result));
    summary.appliedCount = 1;
    // Set before the nested runs, which append to the same list: this step's events come first,
    // then those of the automations they start.
    summary.generatedTriggers = outcome.triggeredEvents;
    // At the last permitted depth the events are still reported in generatedTriggers, but no
    // automation is started from them here.
    if (trigger.depth == maxTriggerDepth)
        return summary;

    // The records this step created start their automations now, before the next step; the
    // app's automations stay with the caller, which finds the events in generatedTriggers.
    runStartedAutomations(
        outcome.triggeredEvents, workbook, actionKindFilter, automationFilter, isAppRunAutomation, index, summary);
    // Replaces the 1 set above by the count of all results: a step that starts one automation with
    // two attempted steps ends with 3.
    summary.matchedCount = summary.results.size();
    return summary;
}

// Starts automations for events a step produced, appending to the caller's summary. It calls
// execute, which may come back here; the recursion ends when steps produce no events or the depth
// limit is reached.
void AutomationEngine::runStartedAutomations(const QList<AutomationRunTrigger>& events, Workbook& workbook,
    const ActionKindFilter& actionKindFilter, const AutomationFilter& automationFilter,
    const AutomationFilter& isAppRunAutomation, AutomationWorkbookIndex& index, AutomationRunSummary& summary) const
{
    // Handed down to execute so that the app's own automations stay excluded at deeper levels as
    // well. It captures by reference, which holds because the nested calls finish before this
    // method returns.
    const AutomationFilter nestedFilter = [&automationFilter, &isAppRunAutomation](const Automation& candidate) {
        return runEngineAccepts(automationFilter, candidate) && !(isAppRunAutomation && isAppRunAutomation(candidate));
    };
    for (const AutomationRunTrigger& event : events) {
        if (event.depth > maxTriggerDepth)
            continue;
        // Read again for each event, since steps run for the previous one may have changed the
        // workbook. Automations are thus chosen against the state those steps left.
        const QList<Automation> ordered = automationsInRunOrder(workbook);
        // As in run, these pointers rely on ordered keeping the list alive while the steps change
        // the workbook.
        QVarLengthArray<const Automation*, 8> chosen;
        for (const Automation& candidate : ordered) {
            if (candidate.isEnabled && runEngineAccepts(automationFilter, candidate)
                && !(isAppRunAutomation && isAppRunAutomation(candidate)) && matches(candidate, event, workbook, &index)
                && runEngineHasAcceptedStep(candidate, actionKindFilter))
                chosen.append(&candidate);
        }
        for (const Automation* chosenCandidate : std::as_const(chosen)) {
            const Automation& candidate = *chosenCandidate;
            const QList<AutomationAction> steps = candidate.resolvedActions();
            // A started automation begins with no outputs: neither the starting step's results nor
            // a webhook payload is carried into it.
            AutomationRunContext nestedContext;
            nestedContext.keepsStepOutputs = steps.size() > 1;
            for (const AutomationAction& step : steps) {
                if (actionKindFilter && !actionKindFilter(step.kind))
                    continue;
                // Passes the event, not the trigger that began the run, so the step acts on the
                // event's record and the depth check uses the event's depth.
                AutomationRunSummary part = execute(step, candidate, event, workbook, nestedContext, actionKindFilter,
                    nestedFilter, isAppRunAutomation, index);
                const bool applied = part.appliedCount >= 1;
                runEngineAppend(summary, std::move(part));
                // Ends this candidate only; the other chosen automations and the remaining events
                // still run.
                if (!applied)
                    break;
            }
        }
    }
}

} // namespace zavovoz
