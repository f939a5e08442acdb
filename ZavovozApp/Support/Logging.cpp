#include "Support/Logging.h"

#include <QMutex>
#include <cstdio>

namespace zavovoz {

QString Logging::prefixed(const char* component, const QString& line)
{
    return QStringLiteral("[Zavovoz][") + QString::fromUtf8(component) + QStringLiteral("] ") + line;
}

void Logging::write(LogLevel level, const char* component, const QString& line)
{
    // Written with fputs, never as a format, so text from data cannot act as directives.
    static QMutex mutex;
    const QByteArray bytes = prefixed(component, line).toUtf8();
    if (level == LogLevel::Debug && qEnvironmentVariableIsEmpty("ZAVOVOZ_DEBUG_LOG"))
        return;
    QMutexLocker lock(&mutex);
    std::fputs(bytes.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool Logging::isCredentialName(const QString& headerName)
{
    static const char* const words[]
        = { "authorization", "token", "secret", "password", "key", "cookie", "credential", "session" };
    const QString lower = headerName.toLower();
    for (const char* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString Logging::maskedHeaderValue(const QString& headerName, const QString& value)
{
    return isCredentialName(headerName) ? QStringLiteral("<redacted>") : value;
}

} // namespace zavovoz
