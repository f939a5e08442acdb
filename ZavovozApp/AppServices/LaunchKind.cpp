#include "AppServices/LaunchKind.h"

#include <algorithm>
#include <array>

namespace zavovoz {

namespace {

constexpr std::array selfCheckArguments {
    "--repository-smoke-test",
    "--repository-smoke-check",
    "--batch-bottleneck-benchmark",
    "--google-sheets-import-smoke-test",
    "--automation-ai-smoke-test",
    "--local-ai-smoke-test",
};

bool isSelfCheckArgument(const QString& argument)
{
    return std::any_of(selfCheckArguments.begin(), selfCheckArguments.end(),
        [&](const char* name) { return argument == QLatin1String(name); });
}

} // namespace

bool LaunchKind::isSelfCheckLaunch(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), isSelfCheckArgument);
}

bool LaunchKind::isAutomatedLaunch(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
        return isSelfCheckArgument(argument) || argument == QLatin1String("--cloud-sharing-diagnostics")
            || argument.startsWith(QLatin1String("--zavovoz-verification-"));
    });
}

} // namespace zavovoz
