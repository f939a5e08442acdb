/*
 * Chooses between the mock and the network performer and hands ownership to the caller; the
 * environment variable is read on each call, and only its exact text "1" counts.
 */
#include "Automation/AutomationHTTPPerforming.h"

#include "Automation/MockAutomationHTTPPerformer.h"
#include "Automation/NetworkAutomationHTTPPerformer.h"
#include "Support/SelfCheckLaunch.h"

namespace zavovoz {

std::unique_ptr<AutomationHTTPPerforming> AutomationHTTPPerforming::selected(const QStringList& arguments)
{
    if (qEnvironmentVariable(mockVariable) == QStringLiteral("1") || isMockedSelfCheckLaunch(arguments))
        return std::make_unique<MockAutomationHTTPPerformer>();
    return std::make_unique<NetworkAutomationHTTPPerformer>(defaultTimeoutSeconds);
}

} // namespace zavovoz
