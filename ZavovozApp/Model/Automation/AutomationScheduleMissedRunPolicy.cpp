#include "Model/Automation/AutomationScheduleMissedRunPolicy.h"

namespace zavovoz {

QString rawValue(AutomationScheduleMissedRunPolicy policy)
{
    return policy == AutomationScheduleMissedRunPolicy::runOnce ? QStringLiteral("runOnce") : QStringLiteral("skip");
}

std::optional<AutomationScheduleMissedRunPolicy> automationScheduleMissedRunPolicyFromRawValue(QStringView raw)
{
    if (raw == u"runOnce")
        return AutomationScheduleMissedRunPolicy::runOnce;
    if (raw == u"skip")
        return AutomationScheduleMissedRunPolicy::skip;
    return std::nullopt;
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
