#pragma once
// The output key of a step (a step has at most this one output) and the source of a trigger
// output (the payload of the webhook that started a run). Stored by raw text. Pure, any thread.

#include "Model/Automation/AutomationJson.h"

#include <QHashFunctions>

namespace zavovoz {

enum class AutomationStepOutputKey { response };

inline constexpr AutomationRawText<AutomationStepOutputKey> kAutomationStepOutputKeyTexts[] = {
    { AutomationStepOutputKey::response, u"response" },
};

inline QString rawValue(AutomationStepOutputKey key)
{
    return AutomationJson::rawText(kAutomationStepOutputKeyTexts, key);
}
inline std::optional<AutomationStepOutputKey> automationStepOutputKeyFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kAutomationStepOutputKeyTexts, raw);
}
inline QString title(AutomationStepOutputKey) { return QStringLiteral("Response"); }
inline size_t qHash(AutomationStepOutputKey key, size_t seed = 0) noexcept { return ::qHash(int(key), seed); }

enum class AutomationTriggerOutputSource { webhookPayload };

inline constexpr AutomationRawText<AutomationTriggerOutputSource> kAutomationTriggerOutputSourceTexts[] = {
    { AutomationTriggerOutputSource::webhookPayload, u"webhookPayload" },
};

inline QString rawValue(AutomationTriggerOutputSource source)
{
    return AutomationJson::rawText(kAutomationTriggerOutputSourceTexts, source);
}
inline std::optional<AutomationTriggerOutputSource> automationTriggerOutputSourceFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kAutomationTriggerOutputSourceTexts, raw);
}
inline QString title(AutomationTriggerOutputSource) { return QStringLiteral("Webhook payload"); }
inline QString systemImage(AutomationTriggerOutputSource) { return QStringLiteral("curlybraces"); }
inline size_t qHash(AutomationTriggerOutputSource source, size_t seed = 0) noexcept
{
    return ::qHash(int(source), seed);
}

} // namespace zavovoz
