#pragma once
// The method of an HTTP request step, stored by its upper-case raw text. Pure, any thread.

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

enum class AutomationHTTPMethod { get, post };

inline constexpr AutomationRawText<AutomationHTTPMethod> kAutomationHTTPMethodTexts[] = {
    { AutomationHTTPMethod::get, u"GET" },
    { AutomationHTTPMethod::post, u"POST" },
};

inline QString rawValue(AutomationHTTPMethod method)
{
    return AutomationJson::rawText(kAutomationHTTPMethodTexts, method);
}

// "GET" or "POST" exactly; the lower-case texts give none.
inline std::optional<AutomationHTTPMethod> automationHTTPMethodFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kAutomationHTTPMethodTexts, raw);
}

} // namespace zavovoz
