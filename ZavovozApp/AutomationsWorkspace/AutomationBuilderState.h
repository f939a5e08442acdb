#pragma once
// The automation builder without its drawing: a local draft of the automation being built and
// the baseline it was last loaded or saved as, which editor the sidebar shows, and the one step
// test that may run. The trigger and step editors hand whole drafts in; only saveDraft()
// writes to the project, through the store's automation update, which leaves the automation
// off. A save the store refuses keeps the draft and says why; a discard rebuilds every open
// editor from the restored draft. It follows the stored automation when the store changes it
// and nothing is left unsaved. Owned by its view; main thread.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationActionTestReport.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

// What the builder's sidebar shows: nothing, the trigger's editor, or a step's (the step of
// the editing id, a new one without).
enum class AutomationBuilderStep { overview, editTrigger, editAction };

// The part of an automation whose change is an unsaved edit: the trigger, the schedule of a
// scheduled trigger and the resolved steps, those that write no table without their targets.
// Name, switch, test outputs, times and order are not part of it.
struct AutomationEditableConfiguration {
    AutomationTrigger trigger;
    std::optional<AutomationSchedule> schedule;
    QList<AutomationAction> actions;

    explicit AutomationEditableConfiguration(const Automation& automation);
    friend bool operator==(const AutomationEditableConfiguration&, const AutomationEditableConfiguration&) = default;
};

class AutomationBuilderState : public QObject {
    Q_OBJECT
public:
    AutomationBuilderState(SpreadsheetStore& store, const Automation& automation, QObject* parent = nullptr);

    static QString updatedStatus() { return QStringLiteral("Updated automation"); }
    static QString missingAutomationMessage()
    {
        return QStringLiteral("This automation no longer exists, so the changes were not saved.");
    }

    // --- the stored automation ---
    const Automation& automation() const { return m_automation; }
    // The stored automation as it is now. Another automation resets the builder; a new update
    // time of the same one syncs the draft unless edits are unsaved. The builder also picks
    // up the store's changes itself, one turn after they happen.
    void setAutomation(const Automation& automation);

    // --- state ---
    AutomationBuilderStep step() const { return m_step; }
    const std::optional<QUuid>& editingActionID() const { return m_editingActionID; }
    // What the flow's cards write: the editing id, then the step.
    void setStep(AutomationBuilderStep step, const std::optional<QUuid>& editingActionID);
    const std::optional<Automation>& baselineAutomation() const { return m_baseline; }
    const std::optional<Automation>& draftAutomation() const { return m_draft; }
    const std::optional<QUuid>& runningActionTestID() const { return m_runningActionTestID; }
    const QHash<QUuid, AutomationActionTestReport>& actionTestReports() const { return m_actionTestReports; }
    // The draft, else the stored automation normalised.
    Automation workingAutomation() const;
    bool hasUnsavedChanges() const;
    // Why the last save did not reach the project; cleared by a save, a discard or a reset.
    const std::optional<QString>& saveRefusal() const { return m_saveRefusal; }
    // Grows with every discard, so the open editor is built again from the restored draft.
    int discardGeneration() const { return m_discardGeneration; }

    // --- lifecycle, discard and save ---
    // Runs before a save or a closing editor reads the draft, so that an editor which hands
    // its drafts over late (the trigger form waits 90 ms) hands over what is still waiting.
    void setPendingEditsFlush(std::function<void()> flush) { m_flushPendingEdits = std::move(flush); }
    void syncDraftFromAutomation();
    void resetBuilderState();
    void applyTriggerDraft(const AutomationTrigger& trigger, const std::optional<AutomationSchedule>& schedule);
    void discardDraft();
    void saveDraft();
    // A scheduled trigger's schedule restarted at `savedAt`: interval 1, this system's time
    // zone, the next run one unit later, a missed run made up once.
    static Automation normalizedScheduleForSave(const Automation& automation, const QDateTime& savedAt);
    void advanceAfterTriggerSave();
    void closeEditor();

    // --- step tests and step edits ---
    bool canTestAction(const AutomationAction& action) const;
    void testAction(const AutomationAction& action);
    void recordTestReport(const AutomationActionTestReport& report, const AutomationAction& action);
    void recordTestOutput(const AutomationActionTestOutput& output);
    void focusTestedAction(const QUuid& actionID);
    void applyActionDraft(const AutomationAction& action);
    void deleteAction(const QUuid& actionID);
    // The placeholder step of an automation without steps.
    static AutomationAction blankAction(const std::optional<QUuid>& targetTableID);

    // --- the editor sidebar ---
    // "", "Trigger", "Action N" for the N-th resolved step, else "Add action".
    static QString editorTitle(
        AutomationBuilderStep step, const std::optional<QUuid>& editingActionID, const Automation& automation);
    // "overview", "trigger-" and the automation's id, the edited step's id, or "new-action-" and
    // the automation's id (identifiers in upper case).
    static QString editorContentID(
        AutomationBuilderStep step, const std::optional<QUuid>& editingActionID, const Automation& automation);

signals:
    // The draft, the baseline, the test state or the save refusal changed.
    void draftChanged();
    // The step or the editing id changed.
    void stepChanged();

private:
    void setDraft(const Automation& draft);
    void writeStep(AutomationBuilderStep step, const std::optional<QUuid>& editingActionID);
    void followStore();
    void flushPendingEdits();

    SpreadsheetStore& m_store;
    Automation m_automation;
    AutomationBuilderStep m_step = AutomationBuilderStep::overview;
    std::optional<QUuid> m_editingActionID;
    std::optional<Automation> m_baseline;
    std::optional<Automation> m_draft;
    std::optional<QUuid> m_runningActionTestID;
    QHash<QUuid, AutomationActionTestReport> m_actionTestReports;
    std::optional<QString> m_saveRefusal;
    int m_discardGeneration = 0;
    bool m_followPending = false;
    std::function<void()> m_flushPendingEdits;
};

} // namespace zavovoz
