// The builder's draft, its save through the store, and the step tests and step edits on it.
#include "AutomationsWorkspace/AutomationBuilderState.h"

#include "Automation/AutomationScheduleCalculator.h"
#include "Model/Workbook.h"
#include "Store/AutomationManagement/StoreActionTests.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Support/TimeStamps.h"

#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>

namespace zavovoz {

namespace {

bool holdsStep(const Automation& automation, const QUuid& actionID)
{
    const QList<AutomationAction> steps = automation.resolvedActions();
    return std::any_of(steps.begin(), steps.end(), [&](const AutomationAction& step) { return step.id == actionID; });
}

} // namespace

AutomationEditableConfiguration::AutomationEditableConfiguration(const Automation& automation)
    : trigger(automation.trigger)
    , schedule(automation.trigger.kind == AutomationTriggerKind::scheduledTime ? automation.schedule : std::nullopt)
{
    for (const AutomationAction& step : automation.resolvedActions())
        actions.append(step.normalized());
}

AutomationBuilderState::AutomationBuilderState(SpreadsheetStore& store, const Automation& automation, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_automation(automation)
{
    connect(&store, &SpreadsheetStore::workbookChanged, this, [this] {
        // An update writes the workbook more than once; the builder looks once it is done.
        if (m_followPending)
            return;
        m_followPending = true;
        QTimer::singleShot(0, this, &AutomationBuilderState::followStore);
    });
}

void AutomationBuilderState::followStore()
{
    m_followPending = false;
    for (const Automation& stored : m_store.workbook().automations()) {
        if (stored.id == m_automation.id) {
            if (!(stored == m_automation))
                setAutomation(stored);
            return;
        }
    }
}

void AutomationBuilderState::setAutomation(const Automation& automation)
{
    if (automation.id != m_automation.id) {
        m_automation = automation;
        resetBuilderState();
        return;
    }
    const bool stamped = automation.updatedAt != m_automation.updatedAt;
    m_automation = automation;
    if (stamped && !hasUnsavedChanges())
        syncDraftFromAutomation();
    emit draftChanged();
}

// --- state ---

Automation AutomationBuilderState::workingAutomation() const { return m_draft ? *m_draft : m_automation.normalized(); }

bool AutomationBuilderState::hasUnsavedChanges() const
{
    const AutomationEditableConfiguration edited(m_draft ? *m_draft : m_automation.normalized());
    const AutomationEditableConfiguration saved(m_baseline ? *m_baseline : m_automation);
    return !(edited == saved);
}

void AutomationBuilderState::setStep(AutomationBuilderStep step, const std::optional<QUuid>& editingActionID)
{
    writeStep(step, editingActionID);
}

void AutomationBuilderState::writeStep(AutomationBuilderStep step, const std::optional<QUuid>& editingActionID)
{
    if (m_step == step && m_editingActionID == editingActionID)
        return;
    m_editingActionID = editingActionID;
    m_step = step;
    emit stepChanged();
}

void AutomationBuilderState::setDraft(const Automation& draft)
{
    m_draft = draft;
    emit draftChanged();
}

// --- lifecycle, discard and save ---

void AutomationBuilderState::syncDraftFromAutomation()
{
    const Automation normalized = m_automation.normalized();
    m_baseline = normalized;
    m_draft = normalized;
    emit draftChanged();
}

void AutomationBuilderState::resetBuilderState()
{
    m_saveRefusal.reset();
    m_runningActionTestID.reset();
    m_actionTestReports.clear();
    syncDraftFromAutomation();
    writeStep(AutomationBuilderStep::overview, std::nullopt);
}

void AutomationBuilderState::applyTriggerDraft(
    const AutomationTrigger& trigger, const std::optional<AutomationSchedule>& schedule)
{
    const Automation working = workingAutomation();
    Automation copy = working;
    copy.trigger = trigger;
    copy.schedule = trigger.kind == AutomationTriggerKind::scheduledTime ? schedule : std::nullopt;
    for (AutomationAction& step : copy.actions) {
        if (!step.targetTableID)
            step.targetTableID = trigger.tableID;
    }
    if (!copy.actions.isEmpty()) {
        copy.action = copy.actions.constFirst();
    } else {
        const bool blank = !copy.action.isSelected && !copy.action.hasConfiguration();
        if (blank || !copy.action.targetTableID)
            copy.action.targetTableID = trigger.tableID;
    }
    copy = copy.normalized();
    // The trigger editor publishes again and again; an unchanged trigger leaves the draft be.
    if (AutomationEditableConfiguration(copy) == AutomationEditableConfiguration(working))
        return;
    setDraft(copy);
}

void AutomationBuilderState::discardDraft()
{
    m_draft = m_baseline ? *m_baseline : m_automation.normalized();
    m_actionTestReports.clear();
    // A running test goes on; its report still arrives under its step.
    m_runningActionTestID.reset();
    m_saveRefusal.reset();
    ++m_discardGeneration;
    emit draftChanged();
    if (m_editingActionID && !holdsStep(*m_draft, *m_editingActionID))
        closeEditor();
}

void AutomationBuilderState::flushPendingEdits()
{
    if (m_flushPendingEdits)
        m_flushPendingEdits();
}

void AutomationBuilderState::saveDraft()
{
    flushPendingEdits();
    if (!hasUnsavedChanges())
        return;
    const Automation working = workingAutomation();
    if (!m_store.automationOptions().automationValidation(working).isRunnable)
        return;
    const Automation saved = normalizedScheduleForSave(working.normalized(), TimeStamps::now());
    const QList<Automation> stored = m_store.workbook().automations();
    const bool exists = std::any_of(stored.begin(), stored.end(),
        [this](const Automation& automation) { return automation.id == m_automation.id; });
    const bool applied = m_store.automationEditing().updateAutomation(m_automation.id, updatedStatus(),
        [&saved](Automation& automation) { StoreAutomationEditing::applyAutomationDraft(automation, saved); });
    if (!applied) {
        // The draft and the banner stay, so nothing the person built is lost.
        m_saveRefusal = exists ? m_store.statusText() : missingAutomationMessage();
        emit draftChanged();
        return;
    }
    m_saveRefusal.reset();
    m_baseline = saved;
    m_draft = saved;
    emit draftChanged();
    if (m_step == AutomationBuilderStep::editTrigger && saved.resolvedActions().isEmpty())
        advanceAfterTriggerSave();
}

Automation AutomationBuilderState::normalizedScheduleForSave(const Automation& automation, const QDateTime& savedAt)
{
    if (automation.trigger.kind != AutomationTriggerKind::scheduledTime || !automation.schedule)
        return automation;
    Automation result = automation;
    AutomationSchedule& schedule = *result.schedule;
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    schedule.setInterval(1);
    schedule.setTimeZoneIdentifier(zone);
    schedule.setStartsAt(savedAt);
    schedule.setNextRunAt(AutomationScheduleCalculator::nextRunDate(savedAt, schedule.frequency(), 1, zone, savedAt));
    schedule.setMissedRunPolicy(AutomationScheduleMissedRunPolicy::runOnce);
    schedule.setUpdatedAt(savedAt);
    return result;
}

void AutomationBuilderState::advanceAfterTriggerSave()
{
    const bool hasSteps = !workingAutomation().resolvedActions().isEmpty();
    writeStep(hasSteps ? AutomationBuilderStep::overview : AutomationBuilderStep::editAction, std::nullopt);
}

void AutomationBuilderState::closeEditor()
{
    flushPendingEdits();
    writeStep(AutomationBuilderStep::overview, std::nullopt);
}

// --- step tests and step edits ---

bool AutomationBuilderState::canTestAction(const AutomationAction& action) const
{
    if (m_runningActionTestID)
        return false;
    const Automation working = workingAutomation();
    if (working.trigger.kind == AutomationTriggerKind::webhookReceived) {
        if (action.kind != AutomationActionKind::useAI && action.kind != AutomationActionKind::showNotification)
            return false;
        const auto& webhooks = m_store.cloudSession().automationWebhooks();
        const auto webhook = webhooks.constFind(working.id);
        if (webhook == webhooks.constEnd() || !webhook->samplePayloadJSON
            || webhook->samplePayloadJSON->trimmed().isEmpty())
            return false;
    }
    // A new step the form has not handed over yet cannot be tested.
    return holdsStep(working, action.id);
}

void AutomationBuilderState::testAction(const AutomationAction& action)
{
    if (m_runningActionTestID || !canTestAction(action))
        return;
    const Automation working = workingAutomation();
    if (!m_store.automationOptions().automationValidation(working, action).isRunnable)
        return;
    focusTestedAction(action.id);
    m_actionTestReports.remove(action.id);
    m_runningActionTestID = action.id;
    emit draftChanged();
    // Not cancelled by a reset, a discard or a deletion: its report is kept when it comes.
    m_store.actionTests().testAutomationAction(m_automation.id, action.id, action, working,
        [self = QPointer<AutomationBuilderState>(this), action](const AutomationActionTestReport& report) {
            if (self)
                self->recordTestReport(report, action);
        });
}

void AutomationBuilderState::recordTestReport(const AutomationActionTestReport& report, const AutomationAction& action)
{
    m_actionTestReports.insert(action.id, report);
    if (m_runningActionTestID == action.id)
        m_runningActionTestID.reset();
    if (report.testOutput)
        recordTestOutput(*report.testOutput);
    else
        emit draftChanged();
}

void AutomationBuilderState::recordTestOutput(const AutomationActionTestOutput& output)
{
    Automation draft = workingAutomation().normalized();
    draft.testOutputs.removeIf([&output](const AutomationActionTestOutput& kept) {
        return kept.actionID == output.actionID && kept.tableID == output.tableID && kept.recordID == output.recordID;
    });
    draft.testOutputs.append(output);
    setDraft(draft);
}

void AutomationBuilderState::focusTestedAction(const QUuid& actionID)
{
    writeStep(AutomationBuilderStep::editAction, actionID);
}

void AutomationBuilderState::applyActionDraft(const AutomationAction& action)
{
    Automation draft = workingAutomation().normalized();
    const auto found = std::find_if(draft.actions.begin(), draft.actions.end(),
        [&action](const AutomationAction& step) { return step.id == action.id; });
    if (found != draft.actions.end())
        *found = action;
    else
        draft.actions.append(action);
    draft.action = draft.actions.constFirst();
    setDraft(draft.normalized());
}

void AutomationBuilderState::deleteAction(const QUuid& actionID)
{
    Automation draft = workingAutomation().normalized();
    draft.actions.removeIf([&actionID](const AutomationAction& step) { return step.id == actionID; });
    draft.action = draft.actions.isEmpty() ? blankAction(draft.trigger.tableID) : draft.actions.constFirst();
    m_draft = draft.normalized();
    m_actionTestReports.remove(actionID);
    // The test goes on; its report is still kept under the deleted step.
    if (m_runningActionTestID == actionID)
        m_runningActionTestID.reset();
    emit draftChanged();
    if (m_editingActionID == actionID)
        closeEditor();
}

AutomationAction AutomationBuilderState::blankAction(const std::optional<QUuid>& targetTableID)
{
    AutomationAction step = StoreAutomationEditing::blankStep();
    step.targetTableID = targetTableID;
    return step;
}

// --- the editor sidebar ---

QString AutomationBuilderState::editorTitle(
    AutomationBuilderStep step, const std::optional<QUuid>& editingActionID, const Automation& automation)
{
    switch (step) {
    case AutomationBuilderStep::overview:
        return {};
    case AutomationBuilderStep::editTrigger:
        return QStringLiteral("Trigger");
    case AutomationBuilderStep::editAction:
        break;
    }
    if (editingActionID) {
        const QList<AutomationAction> steps = automation.resolvedActions();
        for (qsizetype index = 0; index < steps.size(); ++index) {
            if (steps.at(index).id == *editingActionID)
                return QStringLiteral("Action ") + QString::number(index + 1);
        }
    }
    return QStringLiteral("Add action");
}

QString AutomationBuilderState::editorContentID(
    AutomationBuilderStep step, const std::optional<QUuid>& editingActionID, const Automation& automation)
{
    const auto upper = [](const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); };
    switch (step) {
    case AutomationBuilderStep::overview:
        return QStringLiteral("overview");
    case AutomationBuilderStep::editTrigger:
        return QStringLiteral("trigger-") + upper(automation.id);
    case AutomationBuilderStep::editAction:
        break;
    }
    return editingActionID ? upper(*editingActionID) : QStringLiteral("new-action-") + upper(automation.id);
}

} // namespace zavovoz
