#pragma once
// The form that edits what starts an automation, drawn from its TriggerFormModel: the kind
// list until a kind is chosen, then "Trigger details" (the kind dropdown), "Configuration"
// (table, button field or watched fields; the webhook set-up for a webhook), "Schedule" and
// "Conditions" as the kind needs them, with a summary card when framed as a section. The host
// gives it the automation (its working copy) and a store, and receives the trigger and schedule
// through draftChanged(), 90 ms after the last change; before it reads the draft (a save) it
// calls flush(). The form is rebuilt when the kind, table, button field or frequency change or
// the store's lists do; the watched fields and conditions edit in place. Owned by its Qt
// parent; main thread.

#include "AutomationEditor/AutomationSectionChrome.h"
#include "AutomationEditor/TriggerFormModel.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zavovoz {

class AutomationDialogSummaryCard;
class AutomationWebhookTriggerSetupView;

class AutomationTriggerFormSection : public QWidget {
    Q_OBJECT
public:
    AutomationTriggerFormSection(TriggerFormStore& store, const Automation& automation, AutomationSectionChrome chrome,
        QWidget* parent = nullptr, TriggerDraftTimer timer = {});

    TriggerFormModel& model() const { return *m_model; }
    // The host's newer copy of the automation; what was edited stays.
    void setAutomation(const Automation& automation);
    // Hands over at once the draft still waiting to be published.
    void flush() { m_model->flush(); }

signals:
    void draftChanged(
        const zavovoz::AutomationTrigger& trigger, const std::optional<zavovoz::AutomationSchedule>& schedule);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a rebuild depends on: the state without what edits in place, and the store's lists.
    struct Shown {
        TriggerFormState state;
        QList<LinkedRecordTableOption> tables;
        QList<LinkedRecordFieldOption> fields;
        QList<LinkedRecordFieldOption> buttons;
        QList<AutomationTriggerKind> kinds;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown shown() const;
    void scheduleRebuild();
    void rebuild();
    void refreshSummary();
    QWidget* sections();
    QWidget* kindChooser();
    QWidget* kindDropdown();
    QWidget* configuration();
    QWidget* frequencyControl();
    QWidget* conditions();

    TriggerFormModel* m_model;
    const bool m_showsSectionChrome;
    QVBoxLayout* m_stack;
    QWidget* m_content = nullptr;
    QPointer<AutomationDialogSummaryCard> m_summaryCard;
    QPointer<AutomationWebhookTriggerSetupView> m_webhook;
    std::optional<Shown> m_built;
    bool m_rebuildPending = false;
};

} // namespace zavovoz
