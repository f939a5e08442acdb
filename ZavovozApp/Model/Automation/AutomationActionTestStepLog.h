#pragma once
// The log of one step of a step test: which step, how it went, what it rendered, returned and
// acted on. In memory only. A value; any thread.

#include "Model/Automation/AutomationActionKind.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

enum class AutomationActionTestStatus { succeeded, failed };

struct AutomationActionTestStepLog {
    QUuid id; // new for every entry
    QUuid actionID;
    qint64 actionIndex = 1; // counted from 1
    AutomationActionKind actionKind = AutomationActionKind::updateField;
    QString title; // the title of the step's kind
    AutomationActionTestStatus status = AutomationActionTestStatus::succeeded;
    QString message;
    std::optional<QString> renderedInput; // e.g. the request or prompt it would send
    std::optional<QString> output;
    std::optional<QString> targetDescription; // what the step acted on

    friend bool operator==(const AutomationActionTestStepLog&, const AutomationActionTestStepLog&) = default;
};

} // namespace zavovoz
