#include "Automation/AutomationHTTPPerforming.h"

#include "Automation/MockAutomationHTTPPerformer.h"
#include "Automation/NetworkAutomationHTTPPerformer.h"

namespace zavovoz {

std::unique_ptr<AutomationHTTPPerforming> AutomationHTTPPerforming::selected(const QStringList& arguments)
{
    const bool selfCheck = arguments.contains(QStringLiteral("--repository-smoke-test"))
        || arguments.contains(QStringLiteral("--repository-smoke-check"))
        || arguments.contains(QStringLiteral("--automation-ai-smoke-test"));
    if (qEnvironmentVariable(mockVariable) == QStringLiteral("1") || selfCheck)
        return std::make_unique<MockAutomationHTTPPerformer>();
    return std::make_unique<NetworkAutomationHTTPPerformer>(defaultTimeoutSeconds);
}

} // namespace zavovoz
