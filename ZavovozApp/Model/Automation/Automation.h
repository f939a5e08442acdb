#pragma once
// One automation of a project: the trigger that starts it, the steps it runs in order, the
// schedule of a scheduled automation and the sample outputs of step tests. The steps live in
// two fields, the legacy single `action` and the list `actions`; the derived views and
// normalized() keep them consistent. A value; copy freely, any thread.

#include "Model/Automation/AutomationAction.h"
#include "Model/Automation/AutomationActionTestOutput.h"
#include "Model/Automation/AutomationSchedule.h"
#include "Model/Automation/AutomationTrigger.h"
#include "Model/Automation/AutomationUnreadableConfiguration.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct Automation {
    QUuid id;
    QString name;
    bool isEnabled = false;
    AutomationTrigger trigger;
    // The legacy single step; once normalised the first entry of `actions` when there is one.
    AutomationAction action;
    QList<AutomationAction> actions; // the steps in the order they run
    std::optional<AutomationSchedule> schedule; // scheduled automations
    QList<AutomationActionTestOutput> testOutputs;
    QDateTime createdAt;
    QDateTime updatedAt;
    qint64 order = 0; // position in the project's list
    // Set by the project loader when the stored configuration did not read; not in the JSON form.
    std::optional<AutomationUnreadableConfiguration> unreadableConfiguration;

    // Every field; without a step list the list comes from the legacy step by legacyActions.
    static Automation make(const QUuid& id, const QString& name, bool isEnabled, const AutomationTrigger& trigger,
        const AutomationAction& action, const std::optional<QList<AutomationAction>>& actions,
        const std::optional<AutomationSchedule>& schedule, const QList<AutomationActionTestOutput>& testOutputs,
        const QDateTime& createdAt, const QDateTime& updatedAt, qint64 order);

    // The step list of a record that has only the legacy step: that step when it is selected
    // or configured, else none.
    static QList<AutomationAction> legacyActions(const AutomationAction& action);

    // The steps that count for running, validation, storage and display: `actions` when not
    // empty, else the legacy step when it is selected or configured.
    QList<AutomationAction> resolvedActions() const;
    // The first resolved step, else the legacy step.
    AutomationAction primaryAction() const;
    // The canonical copy: steps that write no table lose their targets, the legacy step is the
    // first of the list, and test outputs of steps no longer resolved are dropped. Idempotent.
    Automation normalized() const;

    // True when this automation sorts before the other in a project's list: by order, then
    // creation time, then the upper-case text of the identifier.
    bool precedes(const Automation& other) const;

    // Every key, but "schedule" only when there is one.
    QJsonObject toJson() const;
    // Every key may be missing or null and takes its default ("New automation", disabled, a
    // button trigger, a default step, now, order 0); a missing "actions" follows the legacy
    // rule. A present value of the wrong type or form fails the whole record.
    static Automation fromJson(const QJsonValue& json);

    friend bool operator==(const Automation&, const Automation&) = default;
};

} // namespace zavovoz
