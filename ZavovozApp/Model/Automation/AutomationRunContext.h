#pragma once
// The outputs collected during one automation run: each step's output by (step, key) and the
// trigger's outputs by source, for the renderer to fill the tokens of the next step.
// A value; used by one run at a time.

#include "Model/Automation/AutomationStepOutput.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationRunContextKey {
    QUuid actionID;
    AutomationStepOutputKey key = AutomationStepOutputKey::response;

    friend bool operator==(const AutomationRunContextKey&, const AutomationRunContextKey&) = default;
};

size_t qHash(const AutomationRunContextKey& key, size_t seed = 0) noexcept;

struct AutomationRunContext {
    QHash<AutomationRunContextKey, QString> outputs;
    QHash<AutomationTriggerOutputSource, QString> triggerOutputs;
    // False where no later step can read the steps' outputs: record keeps none then.
    bool keepsStepOutputs = true;

    // Each replaces an earlier value under the same key.
    void record(const AutomationStepOutput& output);
    void setOutput(const QString& output, const QUuid& actionID);
    void setTriggerOutput(const QString& output, AutomationTriggerOutputSource source);

    // The step's response; none when the step has not run.
    std::optional<QString> output(const QUuid& actionID) const;
    std::optional<QString> triggerOutput(AutomationTriggerOutputSource source) const;

    friend bool operator==(const AutomationRunContext&, const AutomationRunContext&) = default;
};

} // namespace zavovoz
