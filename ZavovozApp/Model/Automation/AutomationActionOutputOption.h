#pragma once
// A value picker's entry for the output of an earlier step, with a sample value where a
// test saved one. A value; any thread.

#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationStepOutputKey.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationActionOutputOption {
    QUuid actionID;
    AutomationStepOutputKey key = AutomationStepOutputKey::response;
    qint64 actionIndex = 0; // the step's position as the picker numbers it
    AutomationActionKind actionKind = AutomationActionKind::updateField;
    QString actionTitle;
    QString systemImage;
    std::optional<QString> sampleValue; // a saved test output of the step
    std::optional<QString> appID;
    std::optional<QString> appActionID;

    // The step's upper-case identifier, ":" and "response".
    QString id() const;
    // By kind, e.g. "HTTP response".
    QString outputTitle() const { return outputTitle(actionKind); }
    static QString outputTitle(AutomationActionKind kind);
    // "Action 2: HTTP response".
    QString displayTitle() const;

    friend bool operator==(const AutomationActionOutputOption&, const AutomationActionOutputOption&) = default;
};

} // namespace zavovoz
