#include "Templates/TemplateAISteps.h"

#include "Templates/TemplateAutomationParts.h"

namespace zavovoz {

QList<AutomationAction> makeTemplateAISteps(const QString& prompt, const QUuid& tableID, const QUuid& targetFieldID)
{
    // The answer reaches the field through the output token of the asking step.
    const AutomationAction ask = makeTemplateStep(AutomationActionKind::useAI, std::nullopt, std::nullopt, prompt);
    const AutomationAction write
        = makeTemplateStep(AutomationActionKind::updateField, tableID, targetFieldID, templateOutputToken(ask.id));
    return { ask, write };
}

} // namespace zavovoz
