/*
 * Stores and looks up the outputs of one run in two hashes, one keyed by step and output key, the
 * other by trigger source.
 */
#include "Model/Automation/AutomationRunContext.h"

#include <QHashFunctions>

namespace zavovoz {

size_t qHash(const AutomationRunContextKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.actionID, key.key);
}

void AutomationRunContext::record(const AutomationStepOutput& output)
{
    if (!keepsStepOutputs)
        return;
    // An output whose key is response lands in the same slot setOutput writes and output reads.
    outputs.insert({ output.actionID, output.key }, output.value);
}

void AutomationRunContext::setOutput(const QString& output, const QUuid& actionID)
{
    // Unlike record, this stores the text even when keepsStepOutputs is false.
    outputs.insert({ actionID, AutomationStepOutputKey::response }, output);
}

void AutomationRunContext::setTriggerOutput(const QString& output, AutomationTriggerOutputSource source)
{
    triggerOutputs.insert(source, output);
}

std::optional<QString> AutomationRunContext::output(const QUuid& actionID) const
{
    // constFind adds no entry on a miss, and it tells a missing output from an empty one.
    const auto it = outputs.constFind({ actionID, AutomationStepOutputKey::response });
    if (it == outputs.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> AutomationRunContext::triggerOutput(AutomationTriggerOutputSource source) const
{
    const auto it = triggerOutputs.constFind(source);
    if (it == triggerOutputs.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace zavovoz
