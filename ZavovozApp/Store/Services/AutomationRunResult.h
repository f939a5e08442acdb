#pragma once
// The outcome of one step of an automation run, as far as the run history records it.
// A value record; copy freely, any thread.

#include "Store/Services/AutomationRunTrigger.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class AutomationRunStatus { applied, skippedInvalid, failed };

struct AutomationRunResult {
    QUuid automationID;
    QString automationName; // the name at run time
    std::optional<QString> actionKind; // the kind of the step that ran, e.g. "updateField"
    AutomationRunStatus status = AutomationRunStatus::applied;
    QString message;
    AutomationRunTrigger trigger;
    std::optional<QUuid> targetRecordID;
    std::optional<QUuid> createdRecordID;
    std::optional<QString> renderedValue;
    std::optional<QString> actionOutput; // the "response" the step produced for later steps

    friend bool operator==(const AutomationRunResult&, const AutomationRunResult&) = default;
};

} // namespace zavovoz
