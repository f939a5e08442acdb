#pragma once
// Console lines carry the "[Zavovoz][Component] " prefix. Lines are written verbatim
// (never used as a format string). Thread-safe.

#include <QLoggingCategory>
#include <QString>

namespace zavovoz {

enum class LogLevel { Debug, Info, Warning, Error };

class Logging {
public:
    // "[Zavovoz][component] " + line
    static QString prefixed(const char* component, const QString& line);
    static void write(LogLevel level, const char* component, const QString& line);
    static void info(const char* component, const QString& line) { write(LogLevel::Info, component, line); }
    static void warning(const char* component, const QString& line) { write(LogLevel::Warning, component, line); }
    static void error(const char* component, const QString& line) { write(LogLevel::Error, component, line); }

    // A header value is masked when its name holds a credential word.
    static bool isCredentialName(const QString& headerName);
    static QString maskedHeaderValue(const QString& headerName, const QString& value);
};

} // namespace zavovoz
