#pragma once
// The trigger form without its drawing: it copies an automation's trigger into its form state
// once, applies the form's choices (kind, table, button field, watched fields, conditions,
// frequency) with the rules that keep them consistent, builds the trigger and schedule they
// describe, and hands that draft to its host 90 ms after the last change, when it differs from
// the draft handed over last. A host that is about to read the draft (a save) calls flush()
// first, so that a change still waiting is not missed. Nothing is handed over before a kind is
// chosen, nor after the model is gone. It never writes to the project.
// Owned by its view; main thread.

#include "AutomationEditor/AutomationWatchedFields.h"
#include "AutomationEditor/TriggerFormStore.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationScheduleFrequency.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

namespace zavovoz {

struct TriggerFormState {
    AutomationTriggerKind kind = AutomationTriggerKind::buttonClick;
    std::optional<QUuid> tableID;
    std::optional<QUuid> fieldID; // the button field
    WatchedFieldIDs watchedFieldIDs;
    QList<AutomationConditionRule> conditions;
    AutomationScheduleFrequency scheduleFrequency = AutomationScheduleFrequency::hourly;
    QUuid scheduleDraftID; // the id of a schedule the automation does not have yet
    QDateTime scheduleDefaultStartsAt; // the start of a new or re-timed schedule
    bool hasChosenKind = false;

    friend bool operator==(const TriggerFormState&, const TriggerFormState&) = default;
};

struct AutomationTriggerDraft {
    AutomationTrigger trigger;
    std::optional<AutomationSchedule> schedule; // present exactly for a scheduled trigger

    friend bool operator==(const AutomationTriggerDraft&, const AutomationTriggerDraft&) = default;
};

// Runs `fire` once, `milliseconds` from now on the main thread, unless `context` has gone.
using TriggerDraftTimer = std::function<void(QObject* context, int milliseconds, std::function<void()> fire)>;

class TriggerFormModel : public QObject {
    Q_OBJECT
public:
    using DraftHandler = std::function<void(const AutomationTrigger&, const std::optional<AutomationSchedule>&)>;

    static constexpr int publishDelayMilliseconds = 90;
    // A single-shot QTimer.
    static TriggerDraftTimer realTimer();

    // The state is seeded from the automation's trigger and schedule; nothing is published yet.
    TriggerFormModel(TriggerFormStore& store, const Automation& automation, DraftHandler onDraftChange,
        TriggerDraftTimer timer = {}, QObject* parent = nullptr);

    TriggerFormStore& store() const { return m_store; }
    const Automation& automation() const { return m_automation; }
    // The host's newer copy of the automation; the state is not seeded again.
    void setAutomation(const Automation& automation) { m_automation = automation; }
    const TriggerFormState& state() const { return m_state; }

    // --- the form's choices; each schedules a publish when it changed the state ---
    // A row of the kind list: the kind counts as chosen from now on.
    void chooseTriggerKind(AutomationTriggerKind kind);
    // The kind dropdown: what the kind does not use is cleared, a table filled in.
    void selectTriggerKind(AutomationTriggerKind kind);
    // The table dropdown: the button field, watched fields and condition fields the table
    // lacks are dropped.
    void selectTable(const std::optional<QUuid>& tableID);
    void setFieldID(const std::optional<QUuid>& fieldID);
    void setWatchedFieldIDs(const WatchedFieldIDs& ids);
    void setConditions(const QList<AutomationConditionRule>& conditions);
    void setScheduleFrequency(AutomationScheduleFrequency frequency);

    // --- the draft ---
    AutomationTrigger draftTrigger() const;
    std::optional<AutomationSchedule> draftSchedule() const;
    AutomationTriggerDraft draft() const { return { draftTrigger(), draftSchedule() }; }
    // The form appeared: a chosen kind's draft is scheduled.
    void appear() { scheduleDraftPublish(); }
    void scheduleDraftPublish();
    void publishDraftIfChanged(const AutomationTriggerDraft& draft);
    // Hands over the draft still waiting for its 90 ms at once; nothing when none waits.
    void flush();
    bool hasPendingPublish() const { return m_pendingDraft.has_value(); }
    const std::optional<AutomationTriggerDraft>& lastPublishedDraft() const { return m_lastPublishedDraft; }

    // --- what the sections show ---
    // Button, created, updated, matches conditions, scheduled; the webhook with a cloud project
    // or while it is the kind; then the kind itself when still missing.
    QList<AutomationTriggerKind> availableTriggerKinds() const;
    QList<LinkedRecordTableOption> tableOptions() const { return m_store.automationTableOptions(); }
    QList<LinkedRecordFieldOption> buttonFieldOptions() const;
    QList<LinkedRecordFieldOption> tableFieldOptions() const;
    qsizetype configuredConditionCount() const;
    QString triggerSummary() const;
    // The table and what of it a record-updated trigger watches, e.g. "Orders - 3 fields".
    QString watchedFieldsSummary(const QString& tableName) const;
    static QString detailsHelpText(AutomationTriggerKind kind);
    static QString configurationHelpText(AutomationTriggerKind kind);
    // The row subtitles of the kind list.
    static QString choiceSubtitle(AutomationTriggerKind kind);
    static AutomationConditionRule blankCondition();

signals:
    // Any change of the state.
    void stateChanged();

private:
    // A change of the state: a publish scheduled and observers told when it changed anything.
    void update(const std::function<void(TriggerFormState&)>& change);
    QUuid fallbackTableID() const;

    TriggerFormStore& m_store;
    Automation m_automation;
    const DraftHandler m_onDraftChange;
    const TriggerDraftTimer m_timer;
    TriggerFormState m_state;
    quint64 m_draftPublishGeneration = 0;
    std::optional<AutomationTriggerDraft> m_lastPublishedDraft;
    std::optional<AutomationTriggerDraft> m_pendingDraft;
};

} // namespace zavovoz
