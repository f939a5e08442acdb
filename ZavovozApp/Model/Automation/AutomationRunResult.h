#pragma once
// The outcome of one step of an automation run. A value; any thread.

#include "Model/Automation/AutomationAction.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Automation/AutomationStepOutput.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

// No raw texts of its own; the run history writes "succeeded", "skipped" and "failed".
enum class AutomationRunStatus { applied, skippedInvalid, failed };

struct AutomationRunResult {
    QUuid automationID;
    QString automationName; // the name at run time
    std::optional<AutomationAction> action; // the step that ran
    AutomationRunStatus status = AutomationRunStatus::applied;
    QString message; // the outcome sentence shown to the user
    AutomationRunTrigger trigger;
    std::optional<QUuid> targetRecordID; // the record the step changed
    std::optional<QUuid> createdRecordID; // the record the step created
    std::optional<QString> renderedValue;
    std::optional<AutomationStepOutput> actionOutput; // the output for later steps

    friend bool operator==(const AutomationRunResult&, const AutomationRunResult&) = default;
};

} // namespace zavovoz
