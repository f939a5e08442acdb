#pragma once
// The language model of an AI step, stored by raw text; the single case is the local model.
// Pure, any thread.

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

enum class AutomationAIModel { localGemma };

inline constexpr AutomationRawText<AutomationAIModel> kAutomationAIModelTexts[] = {
    { AutomationAIModel::localGemma, u"local-gemma" },
};

inline QString rawValue(AutomationAIModel model) { return AutomationJson::rawText(kAutomationAIModelTexts, model); }

// Exact, case-sensitive; none for any other text.
inline std::optional<AutomationAIModel> automationAIModelFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kAutomationAIModelTexts, raw);
}

inline QString title(AutomationAIModel) { return QStringLiteral("Local Gemma"); }
inline QString subtitle(AutomationAIModel) { return QStringLiteral("Runs privately on this computer"); }

} // namespace zavovoz
