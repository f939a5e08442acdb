#include "Model/Automation/AutomationScheduleMissedRunPolicy.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

constexpr AutomationRawText<AutomationScheduleMissedRunPolicy> kTexts[] = {
    { AutomationScheduleMissedRunPolicy::runOnce, u"runOnce" },
    { AutomationScheduleMissedRunPolicy::skip, u"skip" },
};

} // namespace

QString rawValue(AutomationScheduleMissedRunPolicy policy) { return AutomationJson::rawText(kTexts, policy); }

std::optional<AutomationScheduleMissedRunPolicy> automationScheduleMissedRunPolicyFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kTexts, raw);
}

QString title(AutomationScheduleMissedRunPolicy policy)
{
    return policy == AutomationScheduleMissedRunPolicy::runOnce ? QStringLiteral("Run one catch-up")
                                                                : QStringLiteral("Skip missed times");
}

const QList<AutomationScheduleMissedRunPolicy>& allAutomationScheduleMissedRunPolicies()
{
    static const QList<AutomationScheduleMissedRunPolicy> all
        = { AutomationScheduleMissedRunPolicy::runOnce, AutomationScheduleMissedRunPolicy::skip };
    return all;
}

} // namespace zavovoz
