#pragma once
// Whether local model work runs on the mock backend: ZAVOVOZ_LOCAL_AI_USE_MOCK is exactly "1",
// or a self-check launch argument is given. Read on every call; main thread.

#include <QCoreApplication>
#include <QStringList>

namespace zavovoz {

inline bool usesMockLocalAIBackend()
{
    if (qEnvironmentVariable("ZAVOVOZ_LOCAL_AI_USE_MOCK") == u"1")
        return true;
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.contains(QStringLiteral("--repository-smoke-test"))
        || arguments.contains(QStringLiteral("--repository-smoke-check"))
        || arguments.contains(QStringLiteral("--automation-ai-smoke-test"));
}

} // namespace zavovoz
