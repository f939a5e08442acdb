#include "Support/SelfCheckLaunch.h"

#include <QCoreApplication>

namespace zavovoz {

bool isMockedSelfCheckLaunch(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--repository-smoke-test"))
        || arguments.contains(QStringLiteral("--repository-smoke-check"))
        || arguments.contains(QStringLiteral("--automation-ai-smoke-test"));
}

bool isMockedSelfCheckLaunch()
{
    return QCoreApplication::instance() && isMockedSelfCheckLaunch(QCoreApplication::arguments());
}

} // namespace zavovoz
