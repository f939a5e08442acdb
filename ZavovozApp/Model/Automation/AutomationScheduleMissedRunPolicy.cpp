/*
 * Maps each missed-run choice to its stored text and its display title; the rule itself is not
 * applied here, only named.
 */
#include "Model/Automation/AutomationScheduleMissedRunPolicy.h"

#include "Model/Automation/AutomationJson.h"

namespace zavovoz {

namespace {

// Serves both writing and reading, so a choice without an entry has no text to be stored under.
constexpr AutomationRawText<AutomationScheduleMissedRunPolicy> kMissedRunPolicyTexts[] = {
    { AutomationScheduleMissedRunPolicy::runOnce, u"runOnce" },
    { AutomationScheduleMissedRunPolicy::skip, u"skip" },
};

} // namespace

QString rawValue(AutomationScheduleMissedRunPolicy policy)
{
    return AutomationJson::rawText(kMissedRunPolicyTexts, policy);
}

std::optional<AutomationScheduleMissedRunPolicy> automationScheduleMissedRunPolicyFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kMissedRunPolicyTexts, raw);
}

QString title(AutomationScheduleMissedRunPolicy policy)
{
    // Anything other than runOnce gets the skip title, so a third choice would need its own branch
    // here.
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
