#pragma once
// What the builder's flow shows, without its drawing: which rows it lists, whether the trigger
// is complete enough to run, the one-line summary of the trigger and of each step, and the
// state and help of a step's test button. Everything is read from the store's option lists,
// validations and cloud session at the moment of asking, so a renamed or removed table or
// field shows at once. Main thread.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationValidation.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

// The rows of the flow after the trigger's row.
enum class AutomationOverviewStepRows {
    none, // an unfinished trigger and no steps
    selectAction, // a finished trigger and no steps: "Select action"
    cards, // one card per step, then "Add action"
};

struct AutomationOverviewTestState {
    bool isTesting = false;
    bool isTestDisabled = false;
    QString help;
    friend bool operator==(const AutomationOverviewTestState&, const AutomationOverviewTestState&) = default;
};

class AutomationOverviewRules {
public:
    AutomationOverviewRules() = delete;

    static AutomationOverviewStepRows stepRows(SpreadsheetStore& store, const Automation& automation);
    static bool isTriggerConfigured(SpreadsheetStore& store, const Automation& automation);
    // The trigger card's symbol and title: the kind's, or a warning for a retired kind.
    static QString triggerSymbol(const Automation& automation);
    static QString triggerTitle(const Automation& automation);
    static QString triggerSummary(SpreadsheetStore& store, const Automation& automation);
    static QString actionSummary(SpreadsheetStore& store, const Automation& automation, const AutomationAction& action);
    // `canTest` is the builder's answer for the step.
    static AutomationOverviewTestState actionTestState(SpreadsheetStore& store, const Automation& automation,
        const AutomationAction& action, bool canTest, const std::optional<QUuid>& runningActionTestID);
    static QString actionTestHelp(AutomationTriggerKind triggerKind, bool canTest,
        const std::optional<AutomationValidation>& validation, const std::optional<QUuid>& runningActionTestID);
};

} // namespace zavovoz
