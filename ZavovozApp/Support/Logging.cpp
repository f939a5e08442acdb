#include "Support/Logging.h"

#include "Support/LoggableURL.h"

#include <QMutex>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace zavovoz {

namespace {

constexpr char categoryPrefix[] = "zavovoz.";

QtMessageHandler previousHandler = nullptr;

void writeVerbatim(const QString& line)
{
    // Written with fputs, never as a format, so text from data cannot act as directives.
    static QMutex mutex;
    const QByteArray bytes = line.toUtf8();
    QMutexLocker lock(&mutex);
    std::fputs(bytes.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::strncmp(context.category, categoryPrefix, sizeof categoryPrefix - 1) == 0) {
        writeVerbatim(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
    else
        writeVerbatim(qFormatLogMessage(type, context, message));
}

QtMsgType messageType(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QtDebugMsg;
    case LogLevel::Info:
        return QtInfoMsg;
    case LogLevel::Warning:
        return QtWarningMsg;
    case LogLevel::Error:
        break;
    }
    return QtCriticalMsg;
}

} // namespace

QString Logging::prefixed(const char* component, const QString& line)
{
    return QStringLiteral("[Zavovoz][") + QString::fromUtf8(component) + QStringLiteral("] ") + line;
}

const QLoggingCategory& Logging::category(const char* component)
{
    // A category keeps a pointer to its name and stays registered for the logging rules, so
    // both live until the process ends; the map is never destroyed for the same reason.
    struct Entry {
        QByteArray name;
        std::unique_ptr<QLoggingCategory> category;
    };
    static QMutex mutex;
    static auto* const entries = new std::map<QByteArray, Entry>();
    const QByteArray key(component);
    QMutexLocker lock(&mutex);
    auto found = entries->find(key);
    if (found == entries->end()) {
        Entry entry { categoryPrefix + QString::fromUtf8(key).toLower().toUtf8(), nullptr };
        const QtMsgType lowest = qEnvironmentVariableIsEmpty("ZAVOVOZ_DEBUG_LOG") ? QtInfoMsg : QtDebugMsg;
        found = entries->emplace(key, std::move(entry)).first;
        found->second.category = std::make_unique<QLoggingCategory>(found->second.name.constData(), lowest);
    }
    return *found->second.category;
}

void Logging::write(LogLevel level, const char* component, const QString& line)
{
    const QLoggingCategory& lineCategory = category(component);
    const QtMsgType type = messageType(level);
    // The line is built only when the category lets it through.
    if (!lineCategory.isEnabled(type))
        return;
    const QMessageLogContext context(nullptr, 0, nullptr, lineCategory.categoryName());
    // Whatever a caller quoted, no line leaves with a URL's credentials in it.
    qt_message_output(type, context, prefixed(component, LoggableURL::throughout(line)));
}

void Logging::installLineHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(writeLine); });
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
