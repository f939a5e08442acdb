#pragma once
// Adding automations to the open project (blank, from the three starter templates, from the
// assistant's chat), selecting one, saving an edited draft over the stored one, turning one on
// (after validation) or off, and deleting one; a webhook-triggered automation of a cloud
// project is deleted only once the hosted service has stopped its webhook. Every change goes
// through the edit gate, marks a full save and says what it did in the status line. New and
// edited automations are stored disabled. Reached as `store.automationEditing()`; owned by its
// store; main thread only.

#include "Model/Automation/Automation.h"
#include "Store/Models/ZavovozCloudActiveProject.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

namespace cloud {
class ZavovozCloudClient;
}

class StoreAutomationOptions;
class StoreContext;

enum class AutomationStarterTemplate { notifyOnNewRecord, updateFieldOnChange, dailyConditionCheck };

class StoreAutomationEditing {
public:
    // Without a cloud client a webhook stop fails as not connected.
    StoreAutomationEditing(StoreContext& store, StoreAutomationOptions& options,
        std::shared_ptr<const cloud::ZavovozCloudClient> cloudClient);

    static QString updatedStatus() { return QStringLiteral("Updated automation"); }

    // --- creating ---
    // The new automation's id; none when the edit gate refused (its reason is in the status).
    std::optional<QUuid> createAutomation();
    std::optional<QUuid> createAutomationFromTemplate(AutomationStarterTemplate starter);
    // The chat's automation keeps what it was built with, but is stored disabled and the list
    // renumbered; the workspace switches to the automations section.
    std::optional<QUuid> addZadAutomation(const Automation& automation);
    // "Automation 1", else "Automation 2", 3, … : the first no automation bears exactly.
    QString nextAutomationName() const;
    // The base itself, else "base 2", "base 3", … .
    QString uniqueAutomationName(const QString& base) const;
    // None clears the selection; an id that names no automation changes nothing.
    void selectAutomation(const std::optional<QUuid>& automationID);
    // The selected automation of the automations workspace, as stored.
    std::optional<Automation> selectedAutomation() const;
    // The blank step of a new automation.
    static AutomationAction blankStep();

    // --- changing ---
    // Behind the edit gate: `edit` changes the stored automation in place, then its update
    // time moves, the list is renumbered and the status says `statusText`. Nothing for an id
    // that names no automation. False when nothing changed (a refusal's reason is then in the
    // status line), so an editor can keep what the person typed.
    bool updateAutomation(const QUuid& id, const QString& statusText, const std::function<void(Automation&)>& edit);
    // The draft's trigger, schedule (only for a scheduled trigger), steps and those steps' test
    // outputs over the stored automation, which is left disabled.
    static void applyAutomationDraft(Automation& stored, const Automation& draft);
    // Enabling validates first and refuses with the validation's sentence.
    void setAutomationEnabled(const QUuid& id, bool enabled);
    void writeAutomationEnabled(const QUuid& id, const QString& statusText, bool enabled);
    // The stored name: the given one, "Untitled automation" when empty.
    static void assignDisplayName(Automation& automation, const QString& name);

    // --- deleting ---
    void deleteAutomation(const QUuid& id);
    // Removes it at once and keeps a selection in place: the automation that moved into the
    // removed one's position, else the new last one, else none.
    void removeAutomation(const QUuid& id);

private:
    // Appends, selects it where the workspace is and marks the save.
    QUuid commitNewAutomation(Automation automation, const QString& statusText);
    QSet<QString> automationNames() const;
    // Selects the automation; `automations` also switches the workspace to the automations.
    enum class Section { kept, automations };
    void navigate(Section section, const std::optional<QUuid>& automationID);
    void finishAutomationWebhookStop(const QUuid& id, const QUuid& cloudProjectID);
    void failAutomationWebhookStop(const QUuid& id, const QUuid& cloudProjectID);
    bool isOpenCloudProject(const QUuid& cloudProjectID) const;

    StoreContext& m_store;
    StoreAutomationOptions& m_options;
    std::shared_ptr<const cloud::ZavovozCloudClient> m_cloudClient;
    // Webhook stops report back in its context and are dropped with it.
    QObject m_context;
};

} // namespace zavovoz
